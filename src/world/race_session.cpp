/*
 * Builds race set-ups and runs a race on its own. raceSetupOf has two forms: one fills a
 * TRaceStart's gaps from a catalogue track's row, the other copies a replay's header so a re-run
 * gets the recorded track, field, cars and rules. A session's start clears the race before and
 * places the random sequence ahead of SetUpRace, because the world draws from it while building.
 */
#include "world/race_session.h"

#include <algorithm>

#include "platform/files.h"

TPictureList loadRaceShapes(const std::filesystem::path& gameFolder) {
  TPictureList pictures;
  pictures.LoadFromFile(platform::gamePath(gameFolder, RacePicturesFile));
  return pictures;
}

// BuildTrackCatalogue also reports a current and a last index; both are thrown away and only the
// table is kept.
TTrackTable gameTracks() {
  TTrackTable tracks{};
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  return tracks;
}

TRaceSetup raceSetupOf(const std::filesystem::path& gameFolder, const TTrackTable& tracks,
                       const TRaceStart& start) {
  // at() throws for a track past the table; a negative Track becomes a huge size_t and fails the
  // same way.
  const TTrackInfo& track = tracks.at(static_cast<std::size_t>(start.Track));
  TRaceSetup setup;
  setup.TrackFile = platform::gamePath(gameFolder, track.FileName);
  setup.TrackName = track.FileName;
  // Laps 0 or less takes the track's laps; a start with 3 laps on a 5-lap track races 3.
  setup.Laps = start.Laps > 0 ? start.Laps : track.Laps;
  // Each player after the first takes an opponent's place in the track's
  // field.
  const auto otherPlayers = static_cast<std::int32_t>(start.OtherPlayerCars.size());
  // A track with 7 opponents and two other players gives 5; a start asking for 0 opponents keeps
  // 0, since only a negative count takes the default.
  setup.Opponents =
      start.Opponents >= 0 ? start.Opponents : std::max(0, track.Opponents - otherPlayers);
  setup.Car = start.Car;
  setup.UnlockedCars = start.UnlockedCars;
  setup.Difficulty = start.Difficulty;
  setup.OtherPlayerCars = start.OtherPlayerCars;
  setup.Rules = start.Rules;
  return setup;
}

TRaceSetup raceSetupOf(const std::filesystem::path& gameFolder, const TReplay& replay) {
  TRaceSetup setup;
  setup.TrackFile = platform::gamePath(gameFolder, replay.TrackName);
  setup.TrackName = replay.TrackName;
  setup.Laps = replay.Laps;
  // The field's size is the number of opponent cars the replay recorded, so the re-run draws that
  // many models.
  setup.Opponents = static_cast<std::int32_t>(replay.OpponentCars.size());
  setup.Car = replay.Car;
  setup.UnlockedCars = replay.UnlockedCars;
  setup.Difficulty = replay.Difficulty;
  setup.OtherPlayerCars.assign(replay.OtherPlayerCars.begin(), replay.OtherPlayerCars.end());
  setup.Rules = raceRulesNamed(replay.RulesVersion).value_or(NewestRaceRules);
  return setup;
}

TRaceSession::TRaceSession(const TPictureSource& pictures, std::function<bool()> raceScreenShown)
    : world_(TRaceServices{sprites_, pictures, random_, cars_, std::move(raceScreenShown)}) {
  std::int32_t currentCar = 0;
  std::int32_t lastCar = 0;
  BuildCarCatalogue(cars_, currentCar, lastCar);
}

void TRaceSession::start(const std::filesystem::path& gameFolder, const TRaceStart& start,
                         std::uint32_t seed) {
  // The set-up is built before clear, so an out_of_range for a bad track leaves the previous race
  // standing.
  const TRaceSetup setup = raceSetupOf(gameFolder, gameTracks(), start);
  clear();
  // The seed is set before SetUpRace because building the race draws from the sequence.
  random_.SetSeed(seed);
  world_.SetUpRace(setup);
}

void TRaceSession::start(const std::filesystem::path& gameFolder, const TReplay& replay) {
  clear();
  random_.SetPosition(replay.RandomSeed, replay.RandomDraws);
  world_.SetUpRace(raceSetupOf(gameFolder, replay));
}

void TRaceSession::clear() {
  // The world forgets the race first; then every sprite is marked dead and the engine's Dead frees
  // them.
  world_.ForgetRace();
  for (int i = 0; i < sprites_.Count(); ++i)
    sprites_.Items(i)->Dead();
  sprites_.Dead();
}
