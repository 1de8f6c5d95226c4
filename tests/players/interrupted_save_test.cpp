// A save that is cut off, by a full disk or by the end of the process, must
// leave the last good settings and best-times files readable: every file on
// disk is afterwards either the whole last good one or the whole new one.
//
// Each save runs in a forked child that writes the two files as the game does
// (TForm1::SaveSettingsFile, then SaveBestTimesFile: the text, written through
// platform::writeFileAtomically, a failure reported and the game going on)
// over a good pair. The child is cut off at every byte with RLIMIT_FSIZE, which
// either fails the write that reaches the limit (a full disk) or, with SIGXFSZ
// left at its default, ends the child there; and, traced, it is killed at every
// system call of the save, which includes the moment between the written
// temporary file and its rename. The parent then reads the files with the
// game's readers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files.h"
#include "players/save_files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

struct SavePair {
  TSettingsFile settings;
  TBestTimes times{};
  std::string settingsText;
  std::string timesText;
};

SavePair makePair(bool newer) {
  SavePair pair;
  TSettingsFile& s = pair.settings;
  s.MusicOn = !newer;
  s.PlayerName = newer ? "Bob" : "Ann";
  s.ExtraInfo = newer ? "night laps" : "";
  addProfile(s.Profiles, s.ProfileCount, s.CurrentProfile, "Ann");
  addProfile(s.Profiles, s.ProfileCount, s.CurrentProfile, "Bob");
  if (newer)
    addProfile(s.Profiles, s.ProfileCount, s.CurrentProfile, "Chris");
  s.Profiles[0].Score = newer ? 280 : 120;
  s.HighScores[0] = {"1", newer ? "Bob" : "Ann", newer ? "1540" : "1000"};
  for (TRaceTime& time : pair.times)
    time = NoTime;
  pair.times[0] = newer ? TRaceTime{12, 31, 1} : TRaceTime{40, 35, 1};
  pair.times[3] = newer ? TRaceTime{2, 5, 2} : NoTime;
  pair.times[11] = newer ? TRaceTime{99, 59, 0} : NoTime;
  pair.settingsText = settingsFileText(s);
  pair.timesText = bestTimesFileText(pair.times);
  return pair;
}

bool sameTimes(const TBestTimes& a, const TBestTimes& b) {
  return std::equal(a.begin(), a.end(), b.begin(), [](const TRaceTime& x, const TRaceTime& y) {
    return x.Hundredths == y.Hundredths && x.Seconds == y.Seconds && x.Minutes == y.Minutes;
  });
}

enum class Expect { Old, New };

class InterruptedSave : public ::testing::Test {
 protected:
  InterruptedSave() {
    // The two versions differ in both files, so that each read tells which
    // one is on disk.
    EXPECT_NE(fresh.settingsText, good.settingsText);
    EXPECT_NE(fresh.timesText, good.timesText);
  }

  // The good pair on disk, and no temporary file from an earlier save.
  void putGoodPair() {
    std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << good.settingsText;
    std::ofstream(timesFile, std::ios::binary | std::ios::trunc) << good.timesText;
    fs::remove(temporaryOf(settingsFile));
    fs::remove(temporaryOf(timesFile));
  }

  // The game's save of both files; a file that cannot be written is left to
  // the next save.
  void saveNewPair() const {
    for (const auto& [file, text] :
         {std::pair{settingsFile, fresh.settingsText}, std::pair{timesFile, fresh.timesText}}) {
      try {
        platform::writeFileAtomically(file, text);
      } catch (const std::exception&) {
      }
    }
  }

  static fs::path temporaryOf(const fs::path& file) {
    fs::path temporary = file;
    temporary += ".tmp";
    return temporary;
  }

  // Both files read back with the game's readers: whole, sound, and the
  // expected one of the two versions.
  void expectFiles(Expect settings, Expect times, const std::string& when) const {
    SCOPED_TRACE(when);
    const SavePair& s = settings == Expect::New ? fresh : good;
    const SavePair& t = times == Expect::New ? fresh : good;
    const auto settingsText = platform::readTextFile(settingsFile);
    const auto timesText = platform::readTextFile(timesFile);
    ASSERT_TRUE(settingsText.has_value());
    ASSERT_TRUE(timesText.has_value());
    EXPECT_EQ(*settingsText, s.settingsText);
    EXPECT_EQ(*timesText, t.timesText);
    const TSettingsRead readSettings = parseSettingsFile(*settingsText);
    EXPECT_TRUE(readSettings.Problems.empty());
    EXPECT_EQ(readSettings.Settings, s.settings);
    const TBestTimesRead readTimes = parseBestTimesFile(*timesText, TBestTimes{});
    EXPECT_TRUE(readTimes.Problems.empty());
    EXPECT_TRUE(sameTimes(readTimes.BestTimes, t.times));
  }

  // The save in a child whose files cannot grow past `bytes`. Answers the
  // child's wait status.
  int saveWithFileLimit(rlim_t bytes, bool endAtTheLimit) const {
    const pid_t child = fork();
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      const rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, endAtTheLimit ? SIG_DFL : SIG_IGN);
      saveNewPair();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  testing_support::TempFolder folder;
  const fs::path settingsFile = folder.path() / std::string(SettingsFileName);
  const fs::path timesFile = folder.path() / std::string(BestTimesFileName);
  const SavePair good = makePair(false);
  const SavePair fresh = makePair(true);
};

TEST_F(InterruptedSave, AFullDiskAtAnyByteKeepsTheLastGoodFiles) {
  const std::size_t settingsSize = fresh.settingsText.size();
  const std::size_t timesSize = fresh.timesText.size();
  for (std::size_t n = 0; n <= std::max(settingsSize, timesSize) + 1; ++n) {
    putGoodPair();
    const int status = saveWithFileLimit(n, false);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << n;
    // A failed write takes its temporary file away again; the game goes on
    // with the next file.
    expectFiles(n >= settingsSize ? Expect::New : Expect::Old,
                n >= timesSize ? Expect::New : Expect::Old, "limit " + std::to_string(n));
    EXPECT_FALSE(fs::exists(temporaryOf(settingsFile))) << "limit " << n;
    EXPECT_FALSE(fs::exists(temporaryOf(timesFile))) << "limit " << n;
  }
}

TEST_F(InterruptedSave, AnEndAtAnyByteKeepsTheLastGoodFiles) {
  const std::size_t settingsSize = fresh.settingsText.size();
  const std::size_t timesSize = fresh.timesText.size();
  for (std::size_t n = 0; n <= std::max(settingsSize, timesSize) + 1; ++n) {
    putGoodPair();
    const int status = saveWithFileLimit(n, true);
    const bool settingsDone = n >= settingsSize;
    const bool timesDone = settingsDone && n >= timesSize;
    const std::string when = "limit " + std::to_string(n);
    if (timesDone) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << when;
      // The child ended inside the write, with exactly n bytes of the new
      // text in the temporary file.
      const fs::path cut = temporaryOf(settingsDone ? timesFile : settingsFile);
      const std::string& text = settingsDone ? fresh.timesText : fresh.settingsText;
      EXPECT_EQ(platform::readTextFile(cut), std::optional<std::string>(text.substr(0, n))) << when;
    }
    expectFiles(settingsDone ? Expect::New : Expect::Old, timesDone ? Expect::New : Expect::Old,
                when);
  }
}

TEST_F(InterruptedSave, TheNextSaveAfterAnEndedOneWritesTheNewFiles) {
  putGoodPair();
  ASSERT_TRUE(WIFSIGNALED(saveWithFileLimit(fresh.settingsText.size() / 2, true)));
  ASSERT_TRUE(fs::exists(temporaryOf(settingsFile)));
  saveNewPair();
  expectFiles(Expect::New, Expect::New, "the save after");
  EXPECT_FALSE(fs::exists(temporaryOf(settingsFile)));
}

#if defined(__x86_64__)

bool isRename(long long number) {
  return number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
}

TEST_F(InterruptedSave, AKillAtAnySystemCallKeepsWholeFiles) {
  int killsAtARename = 0;
  for (int killAt = 0;; ++killAt) {
    putGoodPair();
    const pid_t child = fork();
    if (child == 0) {
      ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      raise(SIGSTOP);
      saveNewPair();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL),
              0);
    // Stop at every system call; at the entry numbered killAt, kill.
    int entries = 0;
    int renamesDone = 0;
    bool killed = false;
    int signalToPass = 0;
    while (true) {
      ASSERT_EQ(ptrace(PTRACE_SYSCALL, child, nullptr, signalToPass), 0);
      signalToPass = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (WIFEXITED(status) || WIFSIGNALED(status))
        break;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        signalToPass = WSTOPSIG(status);
        continue;
      }
      user_regs_struct regs{};
      ASSERT_EQ(ptrace(PTRACE_GETREGS, child, nullptr, &regs), 0);
      const bool entry = static_cast<long long>(regs.rax) == -ENOSYS;
      if (!entry) {
        if (isRename(static_cast<long long>(regs.orig_rax)) && regs.rax == 0)
          ++renamesDone;
        continue;
      }
      if (entries++ < killAt)
        continue;
      if (isRename(static_cast<long long>(regs.orig_rax))) {
        // Written, not yet renamed: the whole new text waits beside the old
        // file.
        ++killsAtARename;
        const bool second = renamesDone == 1;
        EXPECT_EQ(platform::readTextFile(temporaryOf(second ? timesFile : settingsFile)),
                  std::optional<std::string>(second ? fresh.timesText : fresh.settingsText));
      }
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      killed = true;
      break;
    }
    const std::string when = "killed at system call " + std::to_string(killAt);
    expectFiles(renamesDone >= 1 ? Expect::New : Expect::Old,
                renamesDone >= 2 ? Expect::New : Expect::Old, when);
    if (!killed) {
      // The save ran to its end: every system call of it has been a kill
      // point.
      EXPECT_EQ(renamesDone, 2);
      break;
    }
  }
  EXPECT_EQ(killsAtARename, 2);
}

#endif

}  // namespace
