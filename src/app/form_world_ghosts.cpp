// The form's side of the world's ghosts: the boards the choice of track
// shows, the rival the chosen ghost names, and the races the race screen
// draws from them. The fetching and the re-runs are TWorldGhosts', in the
// background; nothing here waits for them.
#include <span>
#include <variant>

#include "app/form.h"
#include "online/online_settings.h"
#include "platform/files.h"
#include "race/replay_file.h"
#include "race/replay_store.h"

namespace {

// Where the player's folder keeps a board's replay: by its server, whose ids
// are its own, and its id. The server's name keeps to letters, digits, dots
// and dashes, which every file system takes.
std::string keptBoardReplayName(const std::string& server, std::int64_t id) {
  std::string folder;
  for (const char c : server) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-';
    folder += plain ? c : '_';
  }
  return "Replays/Board/" + folder + "/replay-" + std::to_string(id) + ".vxr";
}

std::optional<std::uint32_t> bestHundredthsOf(const TTrackInfo& track) {
  if (track.BestTime.Minutes >= NoTimeMinutes)
    return std::nullopt;
  return hundredthsOf(track.BestTime);
}

}  // namespace

TWorldGhosts& TForm1::WorldGhosts() {
  if (worldGhosts_ == nullptr)
    worldGhosts_ = std::make_unique<TWorldGhosts>(GameFolder());
  return *worldGhosts_;
}

void TForm1::AskBoard(std::int32_t track) {
  boardServer_ = loadOnlineSettings(PlayerPath("Online.cfg")).Server;
  const TTrackInfo& info = Tracks[static_cast<std::size_t>(track)];
  WorldGhosts().AskBoard(boardServer_, track + 1, info.Laps);
}

std::optional<TBoardTime> TForm1::Record(std::int32_t track) const {
  if (worldGhosts_ == nullptr)
    return std::nullopt;
  const TTrackInfo& info = Tracks[static_cast<std::size_t>(track)];
  const std::optional<std::vector<TBoardTime>> board = worldGhosts_->Board(track + 1, info.Laps);
  if (!board || board->empty())
    return std::nullopt;
  return board->front();
}

std::optional<TBoardTime> TForm1::chosenBoardTime(std::int32_t track) const {
  if (worldGhosts_ == nullptr || !racesBoardTime(GhostChoice))
    return std::nullopt;
  const TTrackInfo& info = Tracks[static_cast<std::size_t>(track)];
  const std::optional<std::vector<TBoardTime>> board = worldGhosts_->Board(track + 1, info.Laps);
  if (!board)
    return std::nullopt;
  return boardRival(*board, GhostChoice, bestHundredthsOf(info));
}

void TForm1::FollowGhostChoice(std::int32_t track) {
  if (worldGhosts_ == nullptr)
    return;
  if (std::optional<std::string> refusal = worldGhosts_->TakeRefusal())
    ShowError(*refusal);
  const std::optional<TBoardTime> time = chosenBoardTime(track);
  if (!time) {
    // Another track's rival, or none chosen: nothing is raced until this
    // track's board names one.
    if (!racesBoardTime(GhostChoice) || worldGhosts_->RivalId())
      worldGhosts_->DropRival();
    return;
  }
  if (worldGhosts_->RivalId() == time->ReplayId)
    return;
  const TTrackInfo& info = Tracks[static_cast<std::size_t>(track)];
  TRivalAsk ask;
  ask.Server = boardServer_;
  ask.Time = *time;
  ask.Expected = {info.FileName, info.Laps, time->RaceHundredths};
  ask.KeptFile = PlayerPath(keptBoardReplayName(boardServer_, *time->ReplayId));
  worldGhosts_->AskRival(std::move(ask));
}

std::string TForm1::GhostNote(std::int32_t track) const {
  if (!racesBoardTime(GhostChoice))
    return "";
  if (worldGhosts_ == nullptr)
    return "no server";
  const TTrackInfo& info = Tracks[static_cast<std::size_t>(track)];
  const std::optional<TBoardTime> time = chosenBoardTime(track);
  if (!time) {
    if (worldGhosts_->BoardPending(track + 1, info.Laps))
      return "asking the server";
    return worldGhosts_->Board(track + 1, info.Laps) ? "no replay on the board" : "no server";
  }
  const std::string who = time->Name + " " + FormatRaceTime(raceTimeOf(time->RaceHundredths));
  if (worldGhosts_->RivalId() != time->ReplayId)
    return who;
  switch (worldGhosts_->RivalState()) {
    case TRivalState::Fetching:
      return who + " (downloading)";
    case TRivalState::Refused:
      return who + " (refused)";
    case TRivalState::Ready:
    case TRivalState::None:
      break;
  }
  return who;
}

std::shared_ptr<const TRivalRace> TForm1::RivalGhost() {
  const std::optional<TBoardTime> time = chosenBoardTime(CurrentTrack);
  if (!time || worldGhosts_->RivalId() != time->ReplayId)
    return nullptr;
  return worldGhosts_->Rival();
}

std::optional<TRivalRace> TForm1::YourBestRace() {
  // As with the best lap's ghost: a best replay that cannot be read or run
  // gives no split times and no message.
  const platform::FileRead read =
      platform::readFileAtMost(PlayerPath(bestReplayName(CurrentTrack)), MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read)
    return std::nullopt;
  const TTrackInfo& info = Tracks[static_cast<std::size_t>(CurrentTrack)];
  try {
    TRivalRun run = rivalRaceOf(
        ReplayRunner(),
        std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()),
        {info.FileName, info.Laps, std::nullopt}, PlayerName);
    if (auto* race = std::get_if<TRivalRace>(&run))
      return std::move(*race);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}
