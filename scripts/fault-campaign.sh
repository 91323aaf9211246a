#!/usr/bin/env bash
# The long runs of the fault suite, far beyond what CI runs: both fuzzers
# for a long time with several workers, 1,000 saves killed at random
# instants, eight copies saving 1,000 times each, and the bad files in
# whole games, in the sanitizer build. Prints the figures at the end.
#   scripts/fault-campaign.sh [FUZZ_SECONDS [FUZZ_WORKERS]]
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${1:-1800}"
fuzz_workers="${2:-4}"
scripts/setup.sh --test

cmake --preset default >/dev/null
cmake --build --preset default -j 8 --target quorlx_tests >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake --preset asan >/dev/null
cmake --build --preset asan -j 8 --target quorlx_tests >/dev/null

log="build-fuzz/campaign"
mkdir -p "$log"
started=$(date +%s)
scripts/fuzz.sh "$fuzz_seconds" "$fuzz_workers" "$log/fuzz" >"$log/fuzz.txt" 2>&1 &
fuzz=$!

run() {  # run NAME BUILD FILTER: one long run of the unit tests named
  local t0=$(date +%s) status=0
  QUORLX_FAULT_KILLS=1000 QUORLX_FAULT_SAVES=1000 "$2/quorlx_tests" --gtest_filter="$3" >"$log/$1.txt" 2>&1 || status=$?
  echo "$1: $([ $status = 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - t0 )) s"
  return $status
}
status=0
run kills build 'Saves.AKilledSaveLeavesTheOldOrTheNewFile' || status=1
run concurrent build 'Saves.EightCopiesSavingAtOnceLoseNothing' || status=1
run bad-files-asan build-asan 'BadFiles.*' || status=1
run kills-asan build-asan 'Saves.AKilledSaveLeavesTheOldOrTheNewFile' || status=1

wait $fuzz || status=1
cat "$log/fuzz.txt" | grep '^fuzz_'
echo "campaign: $(( $(date +%s) - started )) s, logs in $log/"
exit $status
