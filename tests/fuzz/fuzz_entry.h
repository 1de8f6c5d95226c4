#pragma once
// The entry point of a fuzz harness. Built on its own with -DVANTORIX_FUZZER
// it is libFuzzer's entry point; in the test programs, which hold several
// harnesses, it keeps the name given here, so it is still compiled (and
// warned about) by the ordinary build.
//
//   VANTORIX_FUZZ_ENTRY(trackFileFuzzEntry)(const std::uint8_t* data, std::size_t size) {...}
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_testing {

// The harness's answer for one input: the fuzzer stops on the first broken
// rule, which is named, and keeps the input as a crash.
inline int stopOnBrokenRule(const std::vector<std::string>& broken) {
  if (!broken.empty()) {
    std::fprintf(stderr, "broken rule: %s\n", broken.front().c_str());
    std::abort();
  }
  return 0;
}

}  // namespace fuzz_testing

#ifdef VANTORIX_FUZZER
#define VANTORIX_FUZZ_ENTRY(name) extern "C" int LLVMFuzzerTestOneInput
#else
#define VANTORIX_FUZZ_ENTRY(name) int name
#endif
