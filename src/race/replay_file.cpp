/*
 * Turns a replay into bytes and back. writeReplay encodes the records first into a body of
 * varints, each a frame delta and a payload, then writes a header whose layout depends on a format
 * version chosen from the replay's content, followed by the body and an end marker. readReplay
 * walks the same layout through a bounds-checked reader and refuses with a sentence at the first
 * fault. It finally runs replayWriteProblem, so a replay it returns passes the checks a replay
 * must pass before it is written. trackHash and NominalClockTicks give the track's fingerprint and
 * the expected clock count for a frame.
 */
#include "race/replay_file.h"

#include <algorithm>
#include <optional>

#include "race/race_frame.h"

namespace {

// Every replay starts with these bytes; readReplay refuses a file that does not.
constexpr std::string_view kMagic = "VXR1";
// Follows the record bytes and must be the last bytes of the file.
constexpr std::string_view kEndMarker = "VXRE";
// The opponents of a race, and the car models.
constexpr std::uint8_t kMostOpponents = 7;
// Car models are numbered below this, for the player, other players and the unlocked count.
constexpr std::uint8_t kCarModels = 5;
constexpr std::uint8_t kMostLaps = 99;
// A varint of a 32-bit value takes at most five bytes.
constexpr int kVarintBytes = 5;

// Appends values to a growing byte vector, multi-byte integers low byte first.
class ByteWriter {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  void u16(std::uint16_t value) { little(value, 2); }
  void u32(std::uint32_t value) { little(value, 4); }
  void u64(std::uint64_t value) { little(value, 8); }
  // One length byte, then the bytes themselves.
  void text(std::string_view value) {
    u8(static_cast<std::uint8_t>(value.size()));
    raw(value);
  }
  void raw(std::string_view value) { bytes_.insert(bytes_.end(), value.begin(), value.end()); }
  // Seven bits at a time, low bits first, with the top bit set on all but the last byte: 300
  // becomes 0xAC, 0x02.
  void varint(std::uint32_t value) {
    while (value >= 0x80) {
      u8(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    u8(static_cast<std::uint8_t>(value));
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  // A u16 of 0x1234 is written as 0x34, 0x12.
  void little(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
      u8(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// Reads from the front of the bytes; every read checks that the bytes hold it.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - at_; }
  std::size_t at() const { return at_; }
  // Bytes 0x34, 0x12 are folded from the last one back and give 0x1234.
  std::optional<std::uint64_t> little(int count) {
    if (left() < static_cast<std::size_t>(count))
      return std::nullopt;
    std::uint64_t value = 0;
    for (int i = count; i-- > 0;)
      value = (value << 8) | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += static_cast<std::size_t>(count);
    return value;
  }
  std::optional<std::string> raw(std::size_t count) {
    if (left() < count)
      return std::nullopt;
    std::string value(reinterpret_cast<const char*>(bytes_.data() + at_), count);
    at_ += count;
    return value;
  }
  // A varint of at most 32 bits in its shortest form, which is the only form
  // written: any other would read back to different bytes.
  std::optional<std::uint32_t> varint() {
    std::uint64_t value = 0;
    for (int i = 0; i < kVarintBytes; ++i) {
      if (left() == 0)
        return std::nullopt;
      const std::uint8_t byte = bytes_[at_++];
      value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
      if ((byte & 0x80) == 0) {
        // A value past 32 bits is refused, and so is a final zero byte after others, as in 0x80,
        // 0x00 for 0, which the writer never produces.
        if (value > 0xFFFFFFFFu || (i > 0 && byte == 0))
          return std::nullopt;
        return static_cast<std::uint32_t>(value);
      }
    }
    // Five bytes that all carried the continuation bit hold no complete 32-bit varint.
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Small values of either sign stay small: 0 gives 0, -1 gives 1, 1 gives 2, -2 gives 3.
std::uint32_t zigzag(std::int32_t value) {
  return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}

// 3 gives 1 xor -1, which is -2.
std::int32_t unzigzag(std::uint32_t value) {
  return static_cast<std::int32_t>(value >> 1) ^ -static_cast<std::int32_t>(value & 1);
}

// The largest lead or lag of the clock a record may state: a whole race's
// ticks.
constexpr std::int32_t kMostClockLead = static_cast<std::int32_t>(MostReplayFrames) * 2;

// Returns the first fault in the records, or an empty string when they can be written.
std::string recordsProblem(const TReplay& replay) {
  std::optional<TReplayRecord> previous;
  for (const TReplayRecord& record : replay.Records) {
    // Records must fall strictly before Frames, the race's length.
    if (record.Frame >= replay.Frames)
      return "A record falls after the race's last frame.";
    if (previous) {
      const bool later = record.Frame > previous->Frame;
      const bool sameFrameAfterKeys =
          record.Frame == previous->Frame && previous->Kind == TReplayRecordKind::Keys;
      const bool clockAfterKeys = sameFrameAfterKeys && record.Kind == TReplayRecordKind::Clock;
      const bool nextSeatsKeys = sameFrameAfterKeys && record.Kind == TReplayRecordKind::Keys &&
                                 record.Seat > previous->Seat;
      // At one frame, keys for seat 0, keys for seat 1, then a clock record pass; a clock record
      // followed by keys at that frame does not.
      if (!later && !clockAfterKeys && !nextSeatsKeys)
        return "The records are not in frame order, one of each kind a frame.";
    }
    if (record.Kind == TReplayRecordKind::Keys &&
        (record.Value < 0 || record.Value > replay_keys::All))
      return "A key record holds keys the car does not read.";
    // Seats run from 0 to the number of other players; clock records always belong to seat 0.
    if (record.Seat > replay.OtherPlayerCars.size() ||
        (record.Kind == TReplayRecordKind::Clock && record.Seat != 0))
      return "A record names a player the race does not have.";
    if (record.Kind == TReplayRecordKind::Clock &&
        (record.Value < -kMostClockLead || record.Value > kMostClockLead))
      return "A clock record is further off than a race's length.";
    previous = record;
  }
  return {};
}

}  // namespace

// Folds each byte in with xor and a 64-bit multiply, so the same track bytes always give the same
// hash.
std::uint64_t trackHash(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Counts 10 ticks for every 9 frames past the start signal: 9 frames past gives 10, 5 past gives
// 50 / 9 = 5.
std::int64_t NominalClockTicks(std::uint32_t frame) {
  if (frame <= static_cast<std::uint32_t>(StartSignalFrame))
    return 0;
  return (static_cast<std::int64_t>(frame) - StartSignalFrame) * 10 / 9;
}

// Other players force the players' version; otherwise Normal difficulty keeps the base version,
// which stores no difficulty byte.
std::uint16_t replayFormatVersionOf(const TReplay& replay) {
  if (!replay.OtherPlayerCars.empty())
    return PlayersReplayFormatVersion;
  return replay.Difficulty == TDifficulty::Normal ? ReplayFormatVersion
                                                  : DifficultyReplayFormatVersion;
}

// Returns a sentence for the first value that is out of range, or empty when every check passes.
std::string replayWriteProblem(const TReplay& replay) {
  if (replay.RulesVersion.size() > MostReplayTextBytes ||
      replay.TrackName.size() > MostReplayTextBytes)
    return "A name in the replay is longer than a replay keeps.";
  if (replay.Car >= kCarModels)
    return "The player's car is not one of the game's cars.";
  // A race has 1 to 99 laps.
  if (replay.Laps == 0 || replay.Laps > kMostLaps)
    return "The race's laps are out of range.";
  if (replay.UnlockedCars == 0 || replay.UnlockedCars > kCarModels)
    return "The number of unlocked cars is out of range.";
  if (!difficultyOfNumber(static_cast<std::uint8_t>(replay.Difficulty)))
    return "The race's difficulty is none of the game's.";
  if (replay.OtherPlayerCars.size() > MostReplayOtherPlayers)
    return "The race has more players than a race takes.";
  if (replay.OpponentCars.size() + replay.OtherPlayerCars.size() > kMostOpponents)
    return "The race has more opponents than a race takes.";
  if (replay.OtherPlayerResults.size() != replay.OtherPlayerCars.size())
    return "The race gives a result for each player but some.";
  for (const std::uint8_t car : replay.OtherPlayerCars) {
    if (car >= kCarModels)
      return "A player's car is not one of the game's cars.";
  }
  for (const std::uint8_t car : replay.OpponentCars) {
    // An opponent's model must lie below the unlocked count, as SetUpRace draws it.
    if (car >= replay.UnlockedCars)
      return "An opponent drives a car that is not unlocked.";
  }
  if (replay.RandomDraws > MostReplayRandomDraws)
    return "The random sequence is taken up further than a replay allows.";
  if (replay.Frames == 0 || replay.Frames > MostReplayFrames)
    return "The race's length in frames is out of range.";
  // Finished must hold exactly when the race time is not NoTimeHundredths.
  const auto timeWithoutFinish = [](const TReplayResult& result) {
    return result.Finished != (result.RaceTime != NoTimeHundredths);
  };
  if (timeWithoutFinish(replay.Result) ||
      std::any_of(replay.OtherPlayerResults.begin(), replay.OtherPlayerResults.end(),
                  timeWithoutFinish))
    return "The result gives a race time without a finish, or a finish without a time.";
  if (std::string problem = recordsProblem(replay); !problem.empty())
    return problem;
  return {};
}

// The body is encoded before the header, since the header gives the body's length in bytes.
std::vector<std::uint8_t> writeReplay(const TReplay& replay) {
  const std::uint16_t version = replayFormatVersionOf(replay);
  const bool several = version == PlayersReplayFormatVersion;
  ByteWriter body;
  std::uint32_t frame = 0;
  for (const TReplayRecord& record : replay.Records) {
    // Records at frames 0, 40, 40 give deltas 0, 40, 0.
    body.varint(record.Frame - frame);
    frame = record.Frame;
    // A payload's low bit is 0 for keys and 1 for clock; keys 5 on seat 2 give ((5 << 2) | 2) << 1
    // = 44, and a clock lead of -2 gives (3 << 1) | 1 = 7.
    if (record.Kind == TReplayRecordKind::Keys && several) {
      body.varint(((static_cast<std::uint32_t>(record.Value) << 2) | record.Seat) << 1);
    } else if (record.Kind == TReplayRecordKind::Keys) {
      body.varint(static_cast<std::uint32_t>(record.Value) << 1);
    } else {
      body.varint((zigzag(record.Value) << 1) | 1u);
    }
  }

  ByteWriter out;
  out.raw(kMagic);
  out.u16(version);
  out.text(replay.RulesVersion);
  out.text(replay.TrackName);
  out.u64(replay.TrackHash);
  out.u8(replay.Car);
  out.u8(replay.Laps);
  out.u8(static_cast<std::uint8_t>(replay.OpponentCars.size()));
  out.u8(replay.UnlockedCars);
  // The difficulty byte appears only in versions past the base one.
  if (version != ReplayFormatVersion)
    out.u8(static_cast<std::uint8_t>(replay.Difficulty));
  if (several) {
    out.u8(static_cast<std::uint8_t>(replay.OtherPlayerCars.size()));
    for (const std::uint8_t car : replay.OtherPlayerCars)
      out.u8(car);
  }
  for (const std::uint8_t car : replay.OpponentCars)
    out.u8(car);
  out.u32(replay.RandomSeed);
  out.u64(replay.RandomDraws);
  out.u32(replay.Frames);
  const auto result = [&out](const TReplayResult& r) {
    out.u8(r.Finished ? 1 : 0);
    out.u32(r.RaceTime);
    out.u32(r.BestLap);
  };
  result(replay.Result);
  for (const TReplayResult& other : replay.OtherPlayerResults)
    result(other);
  // The record count and the body's byte length let readReplay bound the records before it reads
  // them.
  out.u32(static_cast<std::uint32_t>(replay.Records.size()));
  out.u32(static_cast<std::uint32_t>(body.bytes().size()));
  out.bytes().insert(out.bytes().end(), body.bytes().begin(), body.bytes().end());
  out.raw(kEndMarker);
  return std::move(out.bytes());
}

TReplayRead readReplay(std::span<const std::uint8_t> bytes) {
  const auto refuse = [](std::string reason) { return TReplayRead{TReplayRefusal{reason}}; };
  // The size cap is checked before any reading or allocation.
  if (bytes.size() > MostReplayBytes)
    return refuse("The file is larger than a replay can be.");
  ByteReader in(bytes);
  const std::optional<std::string> magic = in.raw(kMagic.size());
  if (!magic || *magic != kMagic)
    return refuse("The file is not a replay.");
  const auto version = in.little(2);
  if (!version)
    return refuse("The replay ends inside its header.");
  if (*version != ReplayFormatVersion && *version != DifficultyReplayFormatVersion &&
      *version != PlayersReplayFormatVersion)
    return refuse("The replay is of format version " + std::to_string(*version) +
                  ", which this game does not read.");

  TReplay replay;
  const auto text = [&in](std::string& value) {
    const auto length = in.little(1);
    if (!length)
      return false;
    auto read = in.raw(static_cast<std::size_t>(*length));
    if (!read)
      return false;
    value = std::move(*read);
    return true;
  };
  if (!text(replay.RulesVersion) || !text(replay.TrackName))
    return refuse("The replay ends inside its header.");
  const auto hash = in.little(8);
  const auto car = in.little(1);
  const auto laps = in.little(1);
  const auto opponents = in.little(1);
  const auto unlocked = in.little(1);
  if (!hash || !car || !laps || !opponents || !unlocked)
    return refuse("The replay ends inside its header.");
  if (*opponents > kMostOpponents)
    return refuse("The race has more opponents than a race takes.");
  replay.TrackHash = *hash;
  replay.Car = static_cast<std::uint8_t>(*car);
  replay.Laps = static_cast<std::uint8_t>(*laps);
  replay.UnlockedCars = static_cast<std::uint8_t>(*unlocked);
  if (*version != ReplayFormatVersion) {
    const auto number = in.little(1);
    if (!number)
      return refuse("The replay ends inside its header.");
    const auto difficulty = difficultyOfNumber(static_cast<std::uint8_t>(*number));
    if (!difficulty)
      return refuse("The replay's difficulty is none of the game's.");
    // The writer only gives this version to Easy or Hard, so Normal here is refused.
    if (*difficulty == TDifficulty::Normal && *version == DifficultyReplayFormatVersion)
      return refuse("The replay names Normal in format version 2, which only Easy and Hard take.");
    replay.Difficulty = *difficulty;
  }
  if (*version == PlayersReplayFormatVersion) {
    const auto others = in.little(1);
    if (!others)
      return refuse("The replay ends inside its header.");
    // The players' version is only written when there is at least one other player.
    if (*others == 0 || *others > MostReplayOtherPlayers)
      return refuse("The replay of several players names none, or more than a race takes.");
    if (*opponents + *others > kMostOpponents)
      return refuse("The race has more opponents than a race takes.");
    for (std::uint64_t i = 0; i < *others; ++i) {
      const auto model = in.little(1);
      if (!model)
        return refuse("The replay ends inside its header.");
      replay.OtherPlayerCars.push_back(static_cast<std::uint8_t>(*model));
    }
  }
  for (std::uint64_t i = 0; i < *opponents; ++i) {
    const auto model = in.little(1);
    if (!model)
      return refuse("The replay ends inside its header.");
    replay.OpponentCars.push_back(static_cast<std::uint8_t>(*model));
  }
  const auto seed = in.little(4);
  const auto draws = in.little(8);
  const auto frames = in.little(4);
  if (!seed || !draws || !frames)
    return refuse("The replay ends inside its header.");
  replay.RandomSeed = static_cast<std::uint32_t>(*seed);
  replay.RandomDraws = *draws;
  replay.Frames = static_cast<std::uint32_t>(*frames);
  // The first player's result, then the others' by seat.
  std::optional<std::string> resultRefusal;
  // A fault is kept in resultRefusal instead of returned, so the loop below stops at the first bad
  // result.
  const auto readResult = [&in, &resultRefusal]() -> TReplayResult {
    const auto finished = in.little(1);
    const auto raceTime = in.little(4);
    const auto bestLap = in.little(4);
    if (!finished || !raceTime || !bestLap) {
      resultRefusal = "The replay ends inside its header.";
      return {};
    }
    if (*finished > 1)
      resultRefusal = "The replay's result is neither finished nor not.";
    return {*finished == 1, static_cast<std::uint32_t>(*raceTime),
            static_cast<std::uint32_t>(*bestLap)};
  };
  replay.Result = readResult();
  for (std::size_t i = 0; i < replay.OtherPlayerCars.size() && !resultRefusal; ++i)
    replay.OtherPlayerResults.push_back(readResult());
  if (resultRefusal)
    return refuse(*resultRefusal);
  const auto recordCount = in.little(4);
  const auto recordBytes = in.little(4);
  if (!recordCount || !recordBytes)
    return refuse("The replay ends inside its header.");
  // The header's length must equal the bytes left less the end marker; the min keeps the
  // subtraction from wrapping when fewer bytes are left.
  if (*recordBytes != in.left() - std::min(in.left(), kEndMarker.size()))
    return refuse("The replay's length is not the length its header gives.");
  // Every record takes two bytes at least: no count beyond that is read.
  if (*recordCount > *recordBytes / 2)
    return refuse("The replay counts more records than its bytes hold.");

  std::uint32_t frame = 0;
  replay.Records.reserve(static_cast<std::size_t>(*recordCount));
  for (std::uint64_t i = 0; i < *recordCount; ++i) {
    const auto delta = in.varint();
    const auto payload = in.varint();
    // A record that reads into the end marker's bytes is refused as well.
    if (!delta || !payload || in.at() > bytes.size() - kEndMarker.size())
      return refuse("A record of the replay is cut off or malformed.");
    // Written as a subtraction so that frame plus delta cannot wrap past 32 bits.
    if (*delta > MostReplayFrames - frame)
      return refuse("A record falls after the race's last frame.");
    frame += *delta;
    const bool keys = (*payload & 1u) == 0;
    if (!keys) {
      replay.Records.push_back({frame, TReplayRecordKind::Clock, unzigzag(*payload >> 1)});
    } else if (replay.OtherPlayerCars.empty()) {
      replay.Records.push_back(
          {frame, TReplayRecordKind::Keys, static_cast<std::int32_t>(*payload >> 1)});
    } else {
      // In the players' layout, payload 44 gives keys 44 >> 3 = 5 and seat (44 >> 1) & 3 = 2.
      replay.Records.push_back({frame, TReplayRecordKind::Keys,
                                static_cast<std::int32_t>(*payload >> 3),
                                static_cast<std::uint8_t>((*payload >> 1) & 3u)});
    }
  }
  // The records must end exactly where the end marker begins.
  if (in.left() != kEndMarker.size())
    return refuse("The replay's records do not fill the length its header gives.");
  if (in.raw(kEndMarker.size()) != std::string(kEndMarker))
    return refuse("The replay has no end marker.");
  // A replay read here also passes the range and ordering checks applied before writing.
  if (std::string problem = replayWriteProblem(replay); !problem.empty())
    return refuse(problem);
  return replay;
}

// 1:07:05 gives 6705; minutes of 1000 or more, or below zero, give NoTimeHundredths.
std::uint32_t hundredthsOf(const TRaceTime& time) {
  if (time.Minutes >= NoTimeMinutes || time.Minutes < 0)
    return NoTimeHundredths;
  return static_cast<std::uint32_t>(time.Minutes) * 6000u +
         static_cast<std::uint32_t>(time.Seconds) * 100u +
         static_cast<std::uint32_t>(time.Hundredths);
}

// Values at 1000 minutes or beyond give NoTime; 6705 gives 1:07:05.
TRaceTime raceTimeOf(std::uint32_t hundredths) {
  if (hundredths >= static_cast<std::uint32_t>(NoTimeMinutes) * 6000u)
    return NoTime;
  return {static_cast<std::int32_t>(hundredths % 100),
          static_cast<std::int32_t>(hundredths / 100 % 60),
          static_cast<std::int32_t>(hundredths / 6000)};
}
