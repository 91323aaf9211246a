#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests, the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end
# tests of the real program under Xvfb and of the web page in Chromium,
# Firefox and WebKit; as root also the Debian package, built, installed and
# played by two users of the machine.
# On a machine of eight cores or more, the suites that share nothing (the
# package test, the fuzzers, each page test) run beside the others, each
# into a log of its own that is printed when it ends; on a smaller one, one
# after another.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
jobs="$(nproc)"

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

logs="$PWD/build/test-logs"
mkdir -p "$logs"
side_names=()
side_pids=()
# side NAME COMMAND...: runs COMMAND beside the rest (or now, on a small
# machine), its output into build/test-logs/NAME.log.
side() {
  local name="$1"; shift
  if [ "$jobs" -ge 8 ]; then
    "$@" >"$logs/$name.log" 2>&1 &
    side_names+=("$name")
    side_pids+=($!)
  else
    "$@"
  fi
}

# Waits for the suites that ran beside and prints each one's log; a failed
# one fails the run. Also on the way out after a failure, so that none of
# them is left running.
failed=0
finish_sides() {
  local i name
  for i in "${!side_pids[@]}"; do
    name="${side_names[$i]}"
    if wait "${side_pids[$i]}"; then
      echo "== $name: passed (build/test-logs/$name.log)"
      tail -n 5 "$logs/$name.log"
    else
      echo "== $name: FAILED"
      cat "$logs/$name.log"
      failed=1
    fi
  done
  side_pids=()
}
trap 'finish_sides' EXIT

# Skips itself (status 77) when not root.
package_test() { bash tests/package/test_package.sh || [ $? -eq 77 ]; }
side package package_test
# The fuzzers of the fault suite, a minute each, side by side.
side fuzz scripts/fuzz.sh 60

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target quorlx_unit_tests quorlx e2e_window_scenario
ctest --preset asan -j "$jobs"
# The real game in the sanitizer build too: a leak or a fault fails its exit status.
LSAN_OPTIONS="suppressions=$PWD/.ci/lsan-game.supp:print_suppressions=0" \
  ctest --test-dir build-asan -R '^e2e\.test_game$' --output-on-failure

unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
# The web page: built with emscripten, played in Chromium headless (and in
# Firefox ESR and WebKitGTK by test_engines.py) against the desktop's
# headless frames (e2e_web_frames of the build above); each page test has
# a server and a browser of its own (test_engines one of each engine).
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --workflow --preset web >/dev/null
side test_web /usr/bin/python3 tests/web/test_web.py build-web/site build/e2e_web_frames build/web-test
side test_pwa /usr/bin/python3 tests/web/test_pwa.py build-web/site build/e2e_web_frames build/web-test-pwa
side test_page_ui /usr/bin/python3 tests/web/test_page_ui.py build-web/site build/e2e_web_frames build/web-test-ui
side test_page_store /usr/bin/python3 tests/web/test_page_store.py build-web/site build/e2e_web_frames build/web-test-store
side test_page_pad /usr/bin/python3 tests/web/test_page_pad.py build-web/site build/e2e_web_frames build/web-test-pad
side test_page_access /usr/bin/python3 tests/web/test_page_access.py build-web/site build/e2e_web_frames build/web-test-access
side test_engines /usr/bin/python3 tests/web/test_engines.py build-web/site build/e2e_web_frames build/web-test-engines

finish_sides
exit "$failed"
