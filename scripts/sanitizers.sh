# Sourced by the scripts of the sanitizer builds (scripts/asan_tests.sh,
# scripts/soak.sh, scripts/fuzz.sh), so that each build checks the same
# things and a flag changed here reaches all of them. Needs $root.
#
# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer; an
# undefined behaviour stops the program as an address error does.
# _GLIBCXX_ASSERTIONS checks the index of every std::array and std::vector
# access, which AddressSanitizer cannot see inside a larger object.
sanitizer_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
sanitizer_flags+=" -D_GLIBCXX_ASSERTIONS"
sanitizer_link_flags="-fsanitize=address,undefined"

# The run-time options of the programs the sanitizer builds run, the data
# tools among them while a game folder is built.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
# Full stacks, which the leak suppressions of the system's libraries match
# against (tests/soak/lsan.supp).
export ASAN_OPTIONS+=":fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/soak/lsan.supp:print_suppressions=0"

# A log a sanitizer wrote into: its reports, whatever the exit status said.
sanitizer_reports_in() {
  grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$1"
}
