#pragma once
// The inputs of a fuzz harness's seed corpus, for the tests that replay them
// through the harness's rules in the ordinary test build.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fuzz_testing {

struct CorpusFile {
  std::string name;
  std::string bytes;
};

// Every regular file of the folder, in name order; none when it is missing.
inline std::vector<CorpusFile> corpusFiles(const std::filesystem::path& folder) {
  std::vector<CorpusFile> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back(
        {entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::sort(files.begin(), files.end(),
            [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace fuzz_testing
