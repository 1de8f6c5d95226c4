#pragma once
// A replay: what a race needs to be run again exactly, as plain data and as
// the bytes of a ".vxr" file.
//
// A race is a function of its inputs: the track file's bytes, the player's
// car, the laps, the number of opponents and the models they may draw from,
// how hard the opponents drive, the random sequence where the race took it
// up, and by frame the keys the player's car reads and the race clock's
// ticks. A replay holds exactly those
// and nothing of the race's state; running it again with the same race code
// gives the same race, every car's position to the last bit.
//
// Byte layout, little-endian, version 1 (a race of one player on Normal),
// version 2 (one player on Easy or Hard) and version 3 (friends racing on one
// machine, at any difficulty):
//   "VXR1"                       magic, 4 bytes
//   u16 format version           ReplayFormatVersion or
//                                DifficultyReplayFormatVersion
//   u8 n, n bytes                the race rules' version (RaceRulesVersion)
//   u8 n, n bytes                the track's game path ("Data\data2.prd")
//   u64 track hash               FNV-1a 64 of the track file's bytes
//   u8 car, u8 laps, u8 opponents, u8 unlocked cars
//   u8 difficulty                version 2: 0 Easy, 2 Hard (TDifficulty);
//                                version 3: 0 Easy, 1 Normal, 2 Hard
//   u8 k, u8 x k                 version 3 only: the players after the first
//                                (1 to 3) and each one's car, by seat
//   u8 x opponents               each opponent's car model, by grid slot
//   u32 random seed, u64 draws   the sequence: seeded, then that many draws
//   u32 frames                   race frames from the first of the lights
//   u8 finished, u32 race time, u32 best lap
//                                the game's own result, in hundredths;
//                                NoTimeHundredths for none
//   k x (u8, u32, u32)           version 3 only: the other players' results,
//                                by seat, the same way
//   u32 record count, u32 record bytes
//   records                      see below
//   "VXRE"                       end marker; the file ends there
//
// Records, in frame order: varint frame delta (from the previous record's
// frame, the first from frame 0), then varint payload. Payload bit 0 = 0: the
// keys the player's car reads, from this frame on, are payload >> 1 (the
// TReplayKeys bits); in version 3 payload >> 1 is keys << 2 | seat, the
// player whose car reads them. Bit 0 = 1: the race clock's lead on the
// nominal clock (NominalClockTicks) from this frame on is
// zigzag(payload >> 1). A frame has at most one keys record for each player,
// by seat, then at most one clock record. A frame without a player's keys
// record starts with that player's keys as the frame before left them (the
// car clears the releases it acts on); one without a clock record gets the
// nominal ticks.
//
// Reading never trusts the file: sizes, counts and values are checked
// against the limits below before anything is used, and a refusal says what
// is wrong in one sentence. Whatever is read is written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "race/difficulty.h"
#include "race/race_rules.h"
#include "race/race_time.h"

// A race on Normal is written in version 1, byte for byte as before there
// were difficulties, so every replay of Normal stays the same file and games
// from before read it; only a race on Easy or Hard takes version 2, with its
// difficulty. A version 2 file that names Normal is refused: it would not be
// written back to the same bytes.
inline constexpr std::uint16_t ReplayFormatVersion = 1;
inline constexpr std::uint16_t DifficultyReplayFormatVersion = 2;
// A race of several players takes version 3, whatever its difficulty; a
// version 3 file of one player is refused for the same reason.
inline constexpr std::uint16_t PlayersReplayFormatVersion = 3;
// The players a replay of several holds: the first and at most three more.
inline constexpr std::size_t MostReplayOtherPlayers = 3;
// The version of the race's rules a new race is recorded under. A change to
// any rule of the race (physics, driving, contacts, laps, the frame's order,
// the random draws) makes a new version (race/race_rules.h); a replay is
// re-run under the rules it names, and one of rules this game does not know
// is refused rather than run to another race.
inline constexpr std::string_view RaceRulesVersion = raceRulesVersion(NewestRaceRules);

// A replay file is at most this long; a 30-minute race by a restless player
// stays well under it.
inline constexpr std::size_t MostReplayBytes = 256 * 1024;
// Thirty minutes of frames at 90 a second.
inline constexpr std::uint32_t MostReplayFrames = 30 * 60 * 90;
// How far past its seed the random sequence may be taken up: a re-run winds
// the sequence on that far, so this bounds its cost. The game reseeds its
// sequence from itself before a race once it has drawn more.
inline constexpr std::uint64_t MostReplayRandomDraws = std::uint64_t{1} << 24;
inline constexpr std::size_t MostReplayTextBytes = 64;
inline constexpr std::uint32_t NoTimeHundredths = 0xFFFFFFFFu;

// A race time in hundredths, as a replay holds it, NoTimeHundredths for no
// time; and back.
std::uint32_t hundredthsOf(const TRaceTime& time);
TRaceTime raceTimeOf(std::uint32_t hundredths);

// The keys of the player's car, as bits of a key record: the held keys low
// (a record of held keys alone is one byte), the releases not yet seen above.
namespace replay_keys {
inline constexpr std::uint16_t Up = 1u << 0;
inline constexpr std::uint16_t Down = 1u << 1;
inline constexpr std::uint16_t Left = 1u << 2;
inline constexpr std::uint16_t Right = 1u << 3;
inline constexpr std::uint16_t Space = 1u << 4;
inline constexpr std::uint16_t Control = 1u << 5;
// The same six keys' releases are the six bits above.
inline constexpr int ReleasedShift = 6;
inline constexpr std::uint16_t All = (1u << 12) - 1;
}  // namespace replay_keys

enum class TReplayRecordKind : std::uint8_t { Keys, Clock };

struct TReplayRecord {
  std::uint32_t Frame = 0;
  TReplayRecordKind Kind = TReplayRecordKind::Keys;
  // Keys: the replay_keys bits. Clock: the clock's lead on the nominal clock
  // in ticks (negative: behind).
  std::int32_t Value = 0;
  // Keys: whose car reads them, 0 the first player. Clock: 0.
  std::uint8_t Seat = 0;

  bool operator==(const TReplayRecord&) const = default;
};

// The game's own result of the recorded race; a re-run checks it.
struct TReplayResult {
  bool Finished = false;
  std::uint32_t RaceTime = NoTimeHundredths;
  std::uint32_t BestLap = NoTimeHundredths;

  bool operator==(const TReplayResult&) const = default;
};

struct TReplay {
  std::string RulesVersion{RaceRulesVersion};
  std::string TrackName;
  std::uint64_t TrackHash = 0;
  std::uint8_t Car = 0;
  std::uint8_t Laps = 0;
  std::uint8_t UnlockedCars = 1;
  TDifficulty Difficulty = TDifficulty::Normal;
  // One model per opponent; their number is the race's opponents.
  std::vector<std::uint8_t> OpponentCars;
  std::uint32_t RandomSeed = 0;
  std::uint64_t RandomDraws = 0;
  std::uint32_t Frames = 0;
  TReplayResult Result;
  // Friends racing on one machine: the cars and the results of the players
  // after the first, by seat; both empty in a race of one player. Result
  // and Car are the first player's.
  std::vector<std::uint8_t> OtherPlayerCars;
  std::vector<TReplayResult> OtherPlayerResults;
  std::vector<TReplayRecord> Records;

  bool operator==(const TReplay&) const = default;
};

// FNV-1a 64 of a track file's bytes. A replay names its track by it so that a
// re-run on another file is refused; it identifies, it does not protect: a
// re-run always races its own copy of the track, so a file made to collide
// gains a forger nothing.
std::uint64_t trackHash(std::span<const std::uint8_t> bytes);

// The format version the replay is written in: by its players and its
// difficulty.
std::uint16_t replayFormatVersionOf(const TReplay& replay);

// The file's bytes. The replay must keep the limits above (WriteProblem says
// which it breaks); the game's own recordings always do.
std::vector<std::uint8_t> writeReplay(const TReplay& replay);
// Why a replay cannot be written; empty when it can.
std::string replayWriteProblem(const TReplay& replay);

struct TReplayRefusal {
  std::string Reason;
};
using TReplayRead = std::variant<TReplay, TReplayRefusal>;

// Reads a replay file's bytes; a refusal says why in one sentence.
TReplayRead readReplay(std::span<const std::uint8_t> bytes);

// Ticks of the 10 ms race clock before frame `frame` when frames come exactly
// 90 a second: the clock starts in the frame of the start signal.
std::int64_t NominalClockTicks(std::uint32_t frame);
