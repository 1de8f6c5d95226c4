/*
 * Reads the autopilot switch from the environment; only the exact text "1" counts.
 */
#include "platform/developer_settings.h"

#include <cstdlib>
#include <string_view>

namespace platform {

bool isSwitchedOn(const char* value) {
  return value != nullptr && std::string_view(value) == "1";
}

bool autopilotRequested() {
  return isSwitchedOn(std::getenv(AutopilotVariable));
}

}  // namespace platform
