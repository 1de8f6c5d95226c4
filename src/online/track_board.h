#pragma once
// A track's board of verified times as the score server lists it
// (GET /tracks/N/replays?laps=L, best first), and the rival a player races:
// the world record, or the time just above the player's own.
//
// The list is read as the server writes it, and nothing in it is trusted
// beyond what the game shows: a name, two times and the id of a replay that
// is downloaded, re-run by the game's own rules and raced only when it runs
// to the time the board gives. A reply that is not such a list, or breaks a
// limit below, is no board at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The board lists at most 100 players; a reply is read up to this many bytes.
inline constexpr std::size_t MostBoardBytes = 64 * 1024;
inline constexpr std::size_t MostBoardTimes = 100;
// A name longer than this is cut for the screen; the server's own limit is
// far below it.
inline constexpr std::size_t MostBoardNameBytes = 64;

struct TBoardTime {
  std::int32_t Rank = 0;
  // UTF-8, as the server stored it.
  std::string Name;
  std::uint32_t RaceHundredths = 0;
  std::uint32_t BestLapHundredths = 0;
  // The kept replay's id; none when the server did not keep it.
  std::optional<std::int64_t> ReplayId;

  bool operator==(const TBoardTime&) const = default;
};

// The times of the reply, best first as listed; none when the reply is not
// the board's JSON (a missing or mistyped field, a time or id that is not a
// whole number in range, more than MostBoardTimes entries).
std::optional<std::vector<TBoardTime>> parseTrackBoard(std::string_view json);

// "http://server/tracks/N/replays?laps=L", N counted from 1 as the server's
// catalogue does.
std::string trackBoardUrl(const std::string& server, std::int32_t trackNumber, std::int32_t laps);
// "http://server/replays/ID".
std::string boardReplayUrl(const std::string& server, std::int64_t id);

// Which ghost races beside the player, chosen on the choice of track.
enum class TGhostChoice : std::uint8_t {
  YourBest,     // the best lap of the player's own best race, as always
  WorldRecord,  // the board's first time
  NextAbove,    // the time just above the player's own on the board
  None,         // no ghost at all
};

TGhostChoice nextGhostChoice(TGhostChoice choice);
// "Your best", "World record", "Next above", "None".
std::string_view ghostChoiceName(TGhostChoice choice);
// Whether the choice races a time of the board.
bool racesBoardTime(TGhostChoice choice);

// The time the choice races among those with a kept replay: the first for the
// record; for the time above, the slowest that is still faster than
// `yourBest` (hundredths), the record when none is, and the board's slowest
// when the player has no time. None for the other choices or when no time
// has its replay.
std::optional<TBoardTime> boardRival(const std::vector<TBoardTime>& board, TGhostChoice choice,
                                     std::optional<std::uint32_t> yourBest);
