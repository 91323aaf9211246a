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
# A browser's timers run late on a loaded machine now and then (a lit field
# 15 ms long, a worker's takeover missed): a page test that fails is run
# once more, and the log says so; one that fails twice fails the run.
page_test() {
  local name="$1"
  /usr/bin/python3 "tests/web/$name.py" build-web/site build/e2e_web_frames "build/web-$name" && return 0
  echo "== $name failed once; once more"
  /usr/bin/python3 "tests/web/$name.py" build-web/site build/e2e_web_frames "build/web-$name-again"
}
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --workflow --preset web >/dev/null
for name in test_web test_pwa test_page_ui test_page_store test_page_pad test_page_access; do
  side "$name" page_test "$name"
done
finish_sides
# The three engines at once, after the others: their countdown and lit
# times are measured with nothing else running beside them.
page_test test_engines || failed=1
exit "$failed"
