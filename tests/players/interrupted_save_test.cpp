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
// game's readers. Each write's temporary file has a name of its own; here
// it is whatever else the folder holds beside the two files.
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
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    for (const fs::path& temporary : temporaries())
      fs::remove(temporary);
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

  // Everything in the folder but the two files, in name order.
  std::vector<fs::path> temporaries() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path() != settingsFile && entry.path() != timesFile)
        found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The one temporary file there is, which must be one of `file`'s.
  std::optional<std::string> textOfTheTemporaryOf(const fs::path& file) const {
    const std::vector<fs::path> found = temporaries();
    EXPECT_EQ(found.size(), 1U);
    if (found.size() != 1)
      return std::nullopt;
    EXPECT_EQ(found[0].filename().string().rfind(file.filename().string() + ".", 0), 0U)
        << found[0] << " is not a temporary file of " << file;
    return platform::readTextFile(found[0]);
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
    EXPECT_TRUE(temporaries().empty()) << "limit " << n;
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
      const std::string& text = settingsDone ? fresh.timesText : fresh.settingsText;
      EXPECT_EQ(textOfTheTemporaryOf(settingsDone ? timesFile : settingsFile),
                std::optional<std::string>(text.substr(0, n)))
          << when;
    }
    expectFiles(settingsDone ? Expect::New : Expect::Old, timesDone ? Expect::New : Expect::Old,
                when);
  }
}

TEST_F(InterruptedSave, TheNextSaveAfterAnEndedOneWritesTheNewFiles) {
  putGoodPair();
  const std::size_t cut = fresh.settingsText.size() / 2;
  ASSERT_TRUE(WIFSIGNALED(saveWithFileLimit(cut, true)));
  const std::vector<fs::path> left = temporaries();
  ASSERT_EQ(left.size(), 1U);
  // The next save neither trips over the cut temporary file nor uses it.
  saveNewPair();
  expectFiles(Expect::New, Expect::New, "the save after");
  EXPECT_EQ(temporaries(), left);
  EXPECT_EQ(platform::readTextFile(left[0]), fresh.settingsText.substr(0, cut));
  // The game's start-up clears what a cut save left.
  platform::removeLeftoverTemporaries(settingsFile);
  platform::removeLeftoverTemporaries(timesFile);
  EXPECT_TRUE(temporaries().empty());
  expectFiles(Expect::New, Expect::New, "after the clearing");
}

#if defined(__x86_64__)

bool isRename(long long number) {
  return number == SYS_rename || number == SYS_renameat || number == SYS_renameat2;
}

// Calls that only manage the child's memory. How many of them a save makes
// depends on the heap the child inherits, which differs from one fork to the
// next (and more so under a sanitizer's allocator); they touch no file, so
// they are neither counted nor used as kill points, which keeps the numbering
// of the save's own calls the same in every run.
bool managesMemoryOnly(long long number) {
  return number == SYS_brk || number == SYS_mmap || number == SYS_munmap || number == SYS_mremap ||
         number == SYS_madvise || number == SYS_mprotect;
}

// The save in a child that the test traces, stopped before the save begins.
pid_t startTracedSave(const std::function<void()>& save) {
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    save();
    _exit(0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL),
            0);
  return child;
}

// Runs the traced child to its next system call entry or exit, handing on
// any signal it gets on the way. False once the child has ended.
bool nextSystemCall(pid_t child, user_regs_struct& regs, bool& entry) {
  int signalToPass = 0;
  while (true) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, signalToPass) != 0) {
      ADD_FAILURE() << "ptrace: " << std::strerror(errno);
      return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status))
      return false;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80))
      break;
    signalToPass = WSTOPSIG(status);
  }
  EXPECT_EQ(ptrace(PTRACE_GETREGS, child, nullptr, &regs), 0);
  entry = static_cast<long long>(regs.rax) == -ENOSYS;
  return true;
}

TEST_F(InterruptedSave, AKillAtAnySystemCallKeepsWholeFiles) {
  // For each kill just before a rename, how many renames were done then.
  std::vector<int> killsAtARename;
  for (int killAt = 0;; ++killAt) {
    putGoodPair();
    const pid_t child = startTracedSave([this] { saveNewPair(); });
    // Stop at every system call; at the entry numbered killAt, kill.
    int entries = 0;
    int renamesDone = 0;
    bool killed = false;
    user_regs_struct regs{};
    bool entry = false;
    while (nextSystemCall(child, regs, entry)) {
      if (!entry) {
        if (isRename(static_cast<long long>(regs.orig_rax)) && regs.rax == 0)
          ++renamesDone;
        continue;
      }
      if (managesMemoryOnly(static_cast<long long>(regs.orig_rax)))
        continue;
      if (entries++ < killAt)
        continue;
      if (isRename(static_cast<long long>(regs.orig_rax))) {
        // Written, not yet renamed: the whole new text waits beside the old
        // file.
        killsAtARename.push_back(renamesDone);
        const bool second = renamesDone == 1;
        EXPECT_EQ(textOfTheTemporaryOf(second ? timesFile : settingsFile),
                  std::optional<std::string>(second ? fresh.timesText : fresh.settingsText));
      }
      kill(child, SIGKILL);
      int status = 0;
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
  // Each of the two renames was a kill point, once.
  EXPECT_EQ(killsAtARename, (std::vector<int>{0, 1}));
}

// A rename is only on the disk once the folder that holds the name is synced:
// each save syncs the folder after its rename, before anything else is
// written.
TEST_F(InterruptedSave, EachRenameIsFollowedByASyncOfTheFolder) {
  putGoodPair();
  const fs::path folderPath = fs::canonical(folder.path());
  const pid_t child = startTracedSave([this] { saveNewPair(); });
  int renames = 0;
  int syncedRenames = 0;
  bool syncDue = false;
  user_regs_struct regs{};
  bool entry = false;
  while (nextSystemCall(child, regs, entry)) {
    const auto number = static_cast<long long>(regs.orig_rax);
    if (!entry && isRename(number) && regs.rax == 0) {
      EXPECT_FALSE(syncDue) << "a rename before the last one was synced";
      syncDue = true;
      ++renames;
    }
    // The descriptor is still open at the call's exit, so it can be looked up.
    if (!entry && (number == SYS_fsync || number == SYS_fdatasync) && regs.rax == 0) {
      std::error_code error;
      const fs::path synced = fs::read_symlink(
          "/proc/" + std::to_string(child) + "/fd/" + std::to_string(regs.rdi), error);
      if (!error && synced == folderPath && syncDue) {
        syncDue = false;
        ++syncedRenames;
      }
    }
  }
  EXPECT_EQ(renames, 2);
  EXPECT_EQ(syncedRenames, 2);
  expectFiles(Expect::New, Expect::New, "the traced save");
}

#endif

}  // namespace
