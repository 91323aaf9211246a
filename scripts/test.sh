#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests, the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end
# tests of the real program under Xvfb and of the web page in Chromium; as
# root also the Debian package, built, installed and played by two users of
# the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
jobs="$(nproc)"

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

# The web page: built with emscripten, played in Chromium headless against
# the desktop's headless frames (e2e_web_frames of the build above).
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --workflow --preset web >/dev/null
/usr/bin/python3 tests/web/test_web.py build-web/site build/e2e_web_frames build/web-test
/usr/bin/python3 tests/web/test_pwa.py build-web/site build/e2e_web_frames build/web-test-pwa
/usr/bin/python3 tests/web/test_page_ui.py build-web/site build/e2e_web_frames build/web-test-ui
/usr/bin/python3 tests/web/test_page_store.py build-web/site build/e2e_web_frames build/web-test-store
/usr/bin/python3 tests/web/test_page_access.py build-web/site build/e2e_web_frames build/web-test-access

# Skips itself (status 77) when not root.
bash tests/package/test_package.sh || [ $? -eq 77 ]

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target quorlx_tests quorlx e2e_window_scenario
ctest --preset asan -j "$jobs"
# The real game in the sanitizer build too: a leak or a fault fails its exit status.
LSAN_OPTIONS="suppressions=$PWD/.ci/lsan-game.supp:print_suppressions=0" \
  ctest --test-dir build-asan -R '^e2e\.test_game$' --output-on-failure

# The fuzzers of the fault suite, a minute each, side by side.
scripts/fuzz.sh 60
