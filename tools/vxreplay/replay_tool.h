#pragma once
// vxreplay: records, describes, verifies and traces replays, run from the
// game folder (it reads Data/ there).
//   vxreplay record --track N --car C --seed S --autopilot FILE
//       races track N (1 to 12) in car C (1 to 5) with the random sequence
//       seeded S, the autopilot at the keys, and writes the replay to FILE;
//       --laps L races L laps instead of the track's own; --frames MOST ends
//       the race after MOST frames at the latest; --difficulty D races the
//       opponents at easy, normal (the default) or hard; --players P races
//       P players (1 to 4) in car C, each at the keys of its own autopilot,
//       in place of as many opponents
//   vxreplay info FILE      the replay's header and the size of its records,
//                           and every player's recorded result
//   vxreplay verify FILE    runs the race again and prints the verified
//                           times of every player; exit status 1 when the
//                           first player does not finish
//   vxreplay trace FILE     every car's position, laps and race time by frame
// Exit status: 0 done, 1 the verified race does not finish, 2 a refusal or a
// wrong command line (the reason on the error stream).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

int runReplayTool(const std::vector<std::string>& args, const std::filesystem::path& gameFolder,
                  std::ostream& out, std::ostream& err);
