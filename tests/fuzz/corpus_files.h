#pragma once
// The inputs of a fuzz harness's seed corpus, for the tests that replay them
// through the harness's rules in the ordinary test build.
#include <gtest/gtest.h>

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

// Every input of the seed corpus in `folder` (at least `least` of them) keeps
// the harness's rules: `violationsOf` lists none for it.
template <class ViolationsOf>
void expectCorpusKeepsTheRules(const std::filesystem::path& folder, std::size_t least,
                               ViolationsOf violationsOf) {
  const auto files = corpusFiles(folder);
  ASSERT_GE(files.size(), least) << folder;
  for (const auto& file : files)
    EXPECT_EQ(violationsOf(file.bytes), decltype(violationsOf(file.bytes)){}) << file.name;
}

}  // namespace fuzz_testing
