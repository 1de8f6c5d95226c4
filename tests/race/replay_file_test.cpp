// The replay file: its bytes as the format gives them, a replay written and
// read back whole, and the refusals of files that are not a replay a race can
// be run from, each with its reason.
#include "race/replay_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A short race: two opponents, the keys at the start, at the signal and a
// release, and the clock one tick behind from frame 251; raced under the
// first rules, as every replay stored before the second was.
TReplay sampleReplay() {
  // The first rules' name, fifteen bytes long; the writer puts a length byte before it, and the
  // test of the newest rules overwrites exactly these fifteen bytes.
  TReplay replay;
  replay.RulesVersion = "vantorix-race-1";
  replay.TrackName = "Data\\data2.prd";
  // The hash is written as eight little-endian bytes, so its lowest byte, 0x08, comes first in the
  // file.
  replay.TrackHash = 0x0102030405060708ull;
  replay.Car = 1;
  replay.Laps = 2;
  replay.UnlockedCars = 2;
  // Both opponents drive cars below UnlockedCars (2), so the reader's check that every opponent's
  // car is unlocked lets them through.
  replay.OpponentCars = {0, 1};
  replay.RandomSeed = 7;
  replay.RandomDraws = 3;
  replay.Frames = 300;
  // The finish flag takes one byte, and each of the two numbers takes four little-endian bytes,
  // written in this order.
  replay.Result = {true, 4567, 2222};
  // Records go in frame order, at most one of each kind a frame; a release is the key's bit
  // shifted up by ReleasedShift, so it never overlaps a press in the same record.
  replay.Records = {{0, TReplayRecordKind::Keys, replay_keys::Up},
                    {250, TReplayRecordKind::Keys, replay_keys::Up | replay_keys::Right},
                    {251, TReplayRecordKind::Clock, -1},
                    {299, TReplayRecordKind::Keys, replay_keys::Up << replay_keys::ReleasedShift}};
  return replay;
}

// Appends the characters with no length byte and no terminator; callers push the length byte
// themselves where the format has one.
void appendText(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Writes the lowest count bytes of value, least significant first; for example, 300 with count 4
// gives 0x2C, 0x01, 0x00, 0x00.
void appendLittle(Bytes& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The sample's bytes, spelt out field by field as the format gives them.
const Bytes kBody = {0x00, 0x02, 0xFA, 0x01, 0x12, 0x01, 0x03, 0x30, 0x80, 0x01};
// The header's size traced through sampleBytes: 4 magic + 2 version + 1 + 15 rules + 1 + 14 track
// + 8 hash + 6 one-byte fields + 2×2 opponents... precisely 4, 6, 7, 22, 23, 37, 45, 51, 55, 63,
// 67, 68, 72, 76, 80 and then 84, where the body starts.
constexpr std::size_t kBodyAt = 84;

// The record count and the body are separate parameters, so a test can give a count that disagrees
// with the body while every other byte stays valid.
Bytes sampleBytes(const Bytes& body = kBody, std::uint32_t records = 4) {
  Bytes bytes;
  appendText(bytes, "VXR1");
  // Format version 1 is the two-byte field at offsets 4 and 5; the version-2 and version-3
  // builders change this value.
  appendLittle(bytes, 1, 2);
  bytes.push_back(15);
  appendText(bytes, "vantorix-race-1");
  bytes.push_back(14);
  appendText(bytes, "Data\\data2.prd");
  appendLittle(bytes, 0x0102030405060708ull, 8);
  // Car (offset 45), laps (46), the opponents' count (47), unlocked cars (48) and the two
  // opponents' cars (49 and 50); the refusal cases below change these offsets.
  bytes.insert(bytes.end(), {1, 2, 2, 2, 0, 1});
  appendLittle(bytes, 7, 4);
  appendLittle(bytes, 3, 8);
  appendLittle(bytes, 300, 4);
  bytes.push_back(1);
  appendLittle(bytes, 4567, 4);
  appendLittle(bytes, 2222, 4);
  appendLittle(bytes, records, 4);
  // The body length is taken from the body itself, so a wrong record count is the only mismatch
  // that sampleBytes(kBody, 5) or sampleBytes(kBody, 3) introduces.
  appendLittle(bytes, body.size(), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  // The four-byte end marker; replacing its last byte gives the "no end marker" refusal.
  appendText(bytes, "VXRE");
  return bytes;
}

// An accepted file yields "read", which matches no reason, so a file accepted by mistake fails the
// comparison and shows up in the message.
std::string refusalOf(const Bytes& bytes) {
  const TReplayRead read = readReplay(bytes);
  const auto* refused = std::get_if<TReplayRefusal>(&read);
  return refused != nullptr ? refused->Reason : "read";
}

}  // namespace

TEST(ReplayFile, WritesTheBytesTheFormatGives) {
  const Bytes bytes = writeReplay(sampleReplay());
  EXPECT_EQ(bytes, sampleBytes());
  // 84 header bytes + 10 body bytes + 4 end-marker bytes = 98.
  EXPECT_EQ(kBodyAt + kBody.size() + 4, bytes.size());

  // A race of the newest rules is the same file but for the rules' name.
  TReplay newest = sampleReplay();
  newest.RulesVersion = RaceRulesVersion;
  Bytes newestBytes = sampleBytes();
  // Offset 7 is the first byte of the rules' name, after the 4-byte magic, the 2-byte version and
  // the length byte; the copy leaves the length byte as 15, which the next line checks.
  std::copy(RaceRulesVersion.begin(), RaceRulesVersion.end(), newestBytes.begin() + 7);
  ASSERT_EQ(RaceRulesVersion.size(), 15u);
  EXPECT_EQ(writeReplay(newest), newestBytes);
  const TReplayRead read = readReplay(newestBytes);
  ASSERT_TRUE(std::holds_alternative<TReplay>(read));
  EXPECT_EQ(std::get<TReplay>(read), newest);
}

TEST(ReplayFile, ReadsBackWhatWasWritten) {
  const TReplayRead read = readReplay(sampleBytes());
  // gtest evaluates the streamed message only when the assertion fails, so std::get of the refusal
  // runs only when the variant holds one.
  ASSERT_TRUE(std::holds_alternative<TReplay>(read)) << std::get<TReplayRefusal>(read).Reason;
  EXPECT_EQ(std::get<TReplay>(read), sampleReplay());

  // The far ends of every field.
  TReplay wide = sampleReplay();
  // Each field is set to the largest (or extreme) value the reader accepts, so an encoding that is
  // too narrow or an off-by-one limit fails the round trip.
  wide.TrackName = std::string(MostReplayTextBytes, 'x');
  wide.TrackHash = ~0ull;
  // Seven opponents, all in car 4, which is below UnlockedCars of 5; this is the fullest field a
  // race takes.
  wide.OpponentCars = {4, 4, 4, 4, 4, 4, 4};
  wide.UnlockedCars = 5;
  wide.Car = 4;
  wide.Laps = 99;
  wide.RandomSeed = 0xFFFFFFFFu;
  wide.RandomDraws = MostReplayRandomDraws;
  wide.Frames = MostReplayFrames;
  wide.Result = {false, NoTimeHundredths, NoTimeHundredths};
  wide.Records = {{0, TReplayRecordKind::Keys, replay_keys::All},
                  {0, TReplayRecordKind::Clock, -2 * static_cast<std::int32_t>(MostReplayFrames)},
                  {MostReplayFrames - 1, TReplayRecordKind::Clock,
                   2 * static_cast<std::int32_t>(MostReplayFrames)}};
  const TReplayRead again = readReplay(writeReplay(wide));
  ASSERT_TRUE(std::holds_alternative<TReplay>(again)) << std::get<TReplayRefusal>(again).Reason;
  EXPECT_EQ(std::get<TReplay>(again), wide);
}

TEST(ReplayFile, RefusesWhatIsNotAReplayWithItsReason) {
  const Bytes good = sampleBytes();
  // Copies the good file and changes one byte, so each case breaks exactly one field.
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::string reason;
  };
  Bytes extra = good;
  extra.push_back(0);
  Bytes huge = good;
  // Resizing pads the file with zeros past the limit; the expected reason shows that the size
  // check runs before the length and end-marker checks.
  huge.resize(MostReplayBytes + 1);
  // The empty file gets the magic's refusal rather than the header's refusal, which shows that the
  // magic is checked first.
  const std::vector<Case> cases = {
      {"empty", {}, "The file is not a replay."},
      {"another magic", changed(3, '2'), "The file is not a replay."},
      {"another format", changed(4, 4),
       "The replay is of format version 4, which this game does not read."},
      {"cut in the header", Bytes(good.begin(), good.begin() + 40),
       "The replay ends inside its header."},
      {"cut in the records", Bytes(good.begin(), good.begin() + 90),
       "The replay's length is not the length its header gives."},
      {"a byte after the end", extra, "The replay's length is not the length its header gives."},
      {"larger than the limit", huge, "The file is larger than a replay can be."},
      {"no end marker", changed(good.size() - 1, 'X'), "The replay has no end marker."},
      {"eight opponents", changed(47, 8), "The race has more opponents than a race takes."},
      {"an opponent's car locked", changed(50, 2),
       "An opponent drives a car that is not unlocked."},
      {"the player's car unknown", changed(45, 5),
       "The player's car is not one of the game's cars."},
      {"no laps", changed(46, 0), "The race's laps are out of range."},
      {"random wound too far", changed(58, 1),
       "The random sequence is taken up further than a replay allows."},
      {"finished neither way", changed(67, 2), "The replay's result is neither finished nor not."},
      {"a finish without a time", changed(67, 0),
       "The result gives a race time without a finish, or a finish without a time."},
      {"more records counted", sampleBytes(kBody, 5),
       "A record of the replay is cut off or malformed."},
      {"fewer records counted", sampleBytes(kBody, 3),
       "The replay's records do not fill the length its header gives."},
      {"a varint longer than it needs", sampleBytes({0x00, 0x82, 0x00}, 1),
       "A record of the replay is cut off or malformed."},
      {"two key records in a frame", sampleBytes({0x00, 0x02, 0x00, 0x04}, 2),
       "The records are not in frame order, one of each kind a frame."},
      {"a record after the last frame", sampleBytes({0xAC, 0x02, 0x02}, 1),
       "A record falls after the race's last frame."},
      {"keys the car does not read", sampleBytes({0x00, 0x80, 0x40}, 1),
       "A key record holds keys the car does not read."},
  };
  // The case's name is streamed on failure, so the message says which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(refusalOf(c.bytes), c.reason) << c.what;
}

// The sample as a race at another difficulty: format version 2, and the
// difficulty's byte after the unlocked cars.
Bytes sampleBytesAtDifficulty(std::uint8_t difficulty) {
  // Version 2 is the only change besides the extra byte; the rest of the header shifts by one from
  // offset 49 on.
  Bytes bytes = sampleBytes();
  bytes[4] = 2;
  // Offset 49 follows the unlocked-cars byte at 48, before the opponents' cars.
  bytes.insert(bytes.begin() + 49, difficulty);
  return bytes;
}

// Normal is written as every replay was before the difficulties (the test
// above pins those bytes), so old replays and Normal's new ones are one file;
// Easy and Hard take version 2 and one byte more.
TEST(ReplayFile, EachDifficultyIsWrittenAndReadBack) {
  const struct {
    TDifficulty difficulty;
    Bytes bytes;
  } cases[] = {
      {TDifficulty::Easy, sampleBytesAtDifficulty(0)},
      {TDifficulty::Normal, sampleBytes()},
      {TDifficulty::Hard, sampleBytesAtDifficulty(2)},
  };
  for (const auto& c : cases) {
    // Names the difficulty in any failure inside this loop.
    SCOPED_TRACE(std::string(difficultyName(c.difficulty)));
    TReplay replay = sampleReplay();
    replay.Difficulty = c.difficulty;
    EXPECT_EQ(writeReplay(replay), c.bytes);
    const TReplayRead read = readReplay(c.bytes);
    ASSERT_TRUE(std::holds_alternative<TReplay>(read)) << std::get<TReplayRefusal>(read).Reason;
    EXPECT_EQ(std::get<TReplay>(read), replay);
  }
}

TEST(ReplayFile, RefusesADifficultyItWouldNotWriteSo) {
  Bytes cut = sampleBytesAtDifficulty(2);
  // 49 bytes stop just before the difficulty byte, so a version-2 file cut there ends inside its
  // header.
  cut.resize(49);
  EXPECT_EQ(refusalOf(cut), "The replay ends inside its header.");
  EXPECT_EQ(refusalOf(sampleBytesAtDifficulty(3)),
            "The replay's difficulty is none of the game's.");
  // Normal has exactly one encoding, the version-1 file, so value 1 in a version-2 file is
  // refused.
  EXPECT_EQ(refusalOf(sampleBytesAtDifficulty(1)),
            "The replay names Normal in format version 2, which only Easy and Hard take.");
  TReplay unknown = sampleReplay();
  // A value outside the enumeration is caught by replayWriteProblem before any bytes are written.
  unknown.Difficulty = static_cast<TDifficulty>(7);
  EXPECT_EQ(replayWriteProblem(unknown), "The race's difficulty is none of the game's.");
}

// Two friends racing: the sample with a second player in car 3, who did not
// finish, both players' keys in frame 0 and the clock behind from frame 251.
TReplay samplePlayersReplay() {
  TReplay replay = sampleReplay();
  replay.OtherPlayerCars = {3};
  replay.OtherPlayerResults = {{false, NoTimeHundredths, 3000}};
  // The fourth field is the seat; two key records share frame 0 because each seat may have one.
  replay.Records = {{0, TReplayRecordKind::Keys, replay_keys::Up, 0},
                    {0, TReplayRecordKind::Keys, replay_keys::Down, 1},
                    {251, TReplayRecordKind::Clock, -1}};
  return replay;
}

// Its bytes, field by field: version 3, the difficulty, the second player's
// car, its result after the first's, and keys records that name the seat.
Bytes samplePlayersBytes(std::uint8_t others = 1,
                         const Bytes& body = {0x00, 0x08, 0x00, 0x12, 0xFB, 0x01, 0x03},
                         std::uint32_t records = 3) {
  Bytes bytes;
  appendText(bytes, "VXR1");
  // Version 3 always carries the difficulty byte, so Normal (1) appears here, unlike in version 1.
  appendLittle(bytes, 3, 2);
  bytes.push_back(15);
  appendText(bytes, "vantorix-race-1");
  bytes.push_back(14);
  appendText(bytes, "Data\\data2.prd");
  appendLittle(bytes, 0x0102030405060708ull, 8);
  // After unlocked cars come the difficulty byte (1, Normal) and the other players' count; their
  // cars follow before the opponents' cars.
  bytes.insert(bytes.end(), {1, 2, 2, 2, 1, others});
  for (std::uint8_t i = 0; i < others; ++i)
    bytes.push_back(3);
  bytes.insert(bytes.end(), {0, 1});
  appendLittle(bytes, 7, 4);
  appendLittle(bytes, 3, 8);
  appendLittle(bytes, 300, 4);
  bytes.push_back(1);
  appendLittle(bytes, 4567, 4);
  appendLittle(bytes, 2222, 4);
  // Each other player's result uses the same 1 + 4 + 4 byte layout as the first player's.
  for (std::uint8_t i = 0; i < others; ++i) {
    bytes.push_back(0);
    appendLittle(bytes, NoTimeHundredths, 4);
    appendLittle(bytes, 3000, 4);
  }
  appendLittle(bytes, records, 4);
  appendLittle(bytes, body.size(), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  appendText(bytes, "VXRE");
  return bytes;
}

TEST(ReplayFile, ARaceOfSeveralPlayersIsWrittenAndReadBack) {
  EXPECT_EQ(writeReplay(samplePlayersReplay()), samplePlayersBytes());
  const TReplayRead read = readReplay(samplePlayersBytes());
  ASSERT_TRUE(std::holds_alternative<TReplay>(read)) << std::get<TReplayRefusal>(read).Reason;
  EXPECT_EQ(std::get<TReplay>(read), samplePlayersReplay());
  // Every difficulty, Normal too, and the most players a race seats.
  for (const TDifficulty difficulty : {TDifficulty::Easy, TDifficulty::Normal, TDifficulty::Hard}) {
    TReplay replay = samplePlayersReplay();
    replay.Difficulty = difficulty;
    // Three other players plus the first player make four seats, the most this test uses.
    replay.OtherPlayerCars = {4, 0, 2};
    replay.OtherPlayerResults = {
        {true, 5000, 2000}, {false, NoTimeHundredths, NoTimeHundredths}, {true, 9000, 2500}};
    // Records for seats 1 and 3 in one frame, in seat order, and then one clock record.
    replay.Records.push_back({260, TReplayRecordKind::Keys, replay_keys::All, 1});
    replay.Records.push_back({260, TReplayRecordKind::Keys, 0, 3});
    replay.Records.push_back({260, TReplayRecordKind::Clock, 2});
    const TReplayRead again = readReplay(writeReplay(replay));
    ASSERT_TRUE(std::holds_alternative<TReplay>(again)) << std::get<TReplayRefusal>(again).Reason;
    EXPECT_EQ(std::get<TReplay>(again), replay);
  }
}

TEST(ReplayFile, RefusesARaceOfSeveralPlayersThatIsNotOne) {
  const struct {
    const char* what;
    Bytes bytes;
    std::string reason;
  } cases[] = {
      {"no other player", samplePlayersBytes(0),
       "The replay of several players names none, or more than a race takes."},
      {"four other players", samplePlayersBytes(4),
       "The replay of several players names none, or more than a race takes."},
      {"a seat the race does not have", samplePlayersBytes(1, {0x00, 0x0C}, 1),
       "A record names a player the race does not have."},
      {"the seats' keys out of order", samplePlayersBytes(1, {0x00, 0x0A, 0x00, 0x08}, 2),
       "The records are not in frame order, one of each kind a frame."},
      {"one seat's keys twice in a frame", samplePlayersBytes(1, {0x00, 0x0A, 0x00, 0x12}, 2),
       "The records are not in frame order, one of each kind a frame."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusalOf(c.bytes), c.reason) << c.what;

  // The field holds at most seven cars besides the first player's.
  TReplay crowded = samplePlayersReplay();
  // Seven opponents plus the second player's car make eight cars besides the first player's.
  crowded.OpponentCars = {0, 1, 0, 1, 0, 1, 0};
  EXPECT_EQ(replayWriteProblem(crowded), "The race has more opponents than a race takes.");
  TReplay unresulted = samplePlayersReplay();
  unresulted.OtherPlayerResults.clear();
  EXPECT_EQ(replayWriteProblem(unresulted), "The race gives a result for each player but some.");
  TReplay oneSeat = sampleReplay();
  // A replay of one player has only seat 0, so seat 1 is refused on writing.
  oneSeat.Records[0].Seat = 1;
  EXPECT_EQ(replayWriteProblem(oneSeat), "A record names a player the race does not have.");
}

TEST(ReplayFile, TheNominalClockTicksTenTimesInNineFramesFromTheSignal) {
  // No ticks through frame 250; from there the count is (frame − 250) × 10 / 9 rounded down; for
  // example, 259 gives 9 × 10 / 9 = 10.
  EXPECT_EQ(NominalClockTicks(0), 0);
  EXPECT_EQ(NominalClockTicks(250), 0);
  EXPECT_EQ(NominalClockTicks(251), 1);
  EXPECT_EQ(NominalClockTicks(259), 10);
  // 5400 frames after the signal give 5400 × 10 / 9 = 6000 ticks.
  EXPECT_EQ(NominalClockTicks(250 + 90 * 60), 6000);
}

TEST(ReplayFile, TheTrackHashIsFnv1a64) {
  // Hashing no bytes returns the FNV-1a 64-bit offset basis unchanged.
  EXPECT_EQ(trackHash({}), 0xcbf29ce484222325ull);
  const std::string a = "a";
  EXPECT_EQ(trackHash(std::span(reinterpret_cast<const std::uint8_t*>(a.data()), a.size())),
            0xaf63dc4c8601ec8cull);
}
