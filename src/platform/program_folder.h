#pragma once
// Where the running program lies.
#include <filesystem>

namespace platform {

// The folder that holds the running program; the working folder when the
// system cannot tell.
std::filesystem::path programFolder();

}  // namespace platform
