#!/usr/bin/env bash
# Builds the two libFuzzer targets (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them side by side, starting from the
# seed corpus in tests/fault/corpus. Fails when either finds a crash, a
# leak, undefined behaviour or a broken property; the input that did it
# is kept in the work folder.
#   scripts/fuzz.sh [SECONDS [WORKERS [WORK_FOLDER]]]
# SECONDS (default 60) is the time of each target; WORKERS (default 1)
# runs that many fuzzing processes of each target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
workers="${2:-1}"
work="${3:-build-fuzz/run}"

cmake --preset fuzz >/dev/null
# The resource embedder runs during the build; its buffers live to its end.
ASAN_OPTIONS=detect_leaks=0 cmake --build --preset fuzz -j 8 --target fuzz_inifile fuzz_settings >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for target in inifile settings; do
  mkdir -p "$work/$target/corpus" "$work/$target/found"
  args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/$target/found/"
        -rss_limit_mb=2048 "$work/$target/corpus" "tests/fault/corpus/$target")
  if [ "$workers" -gt 1 ]; then args=(-fork="$workers" -ignore_crashes=0 "${args[@]}"); fi
  build-fuzz/fuzz_"$target" "${args[@]}" >"$work/$target/log" 2>&1 &
  pids+=($!)
done
status=0
for i in 0 1; do
  target=$([ $i = 0 ] && echo inifile || echo settings)
  if wait "${pids[$i]}"; then
    # One process prints its total at the end; with workers, the last
    # progress line holds the sum.
    runs=$(awk '/stat::number_of_executed_units/ {n = $2} /^#[0-9]+:/ {f = substr($1, 2) + 0}
                END {print (n > 0 ? n : f + 0)}' "$work/$target/log")
    echo "fuzz_$target: ${seconds} s, $runs runs, nothing found"
  else
    echo "fuzz_$target: FOUND A FAULT (log: $work/$target/log, input in $work/$target/found/)"
    tail -40 "$work/$target/log"
    status=1
  fi
done
exit $status
