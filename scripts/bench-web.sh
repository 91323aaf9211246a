#!/usr/bin/env bash
# Measures the web page in Chromium headless from a local static server and
# prints one table: the site's transfer size (gzip), page load -> first
# frame, CPU at rest and frames composed then, lit field -> tone onset.
#   scripts/bench-web.sh [RUNS]      (default 3; medians over the runs)
# Needs the packages of scripts/setup.sh --test; takes about 45 s a run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
scripts/setup.sh --test
CMAKE_BUILD_PARALLEL_LEVEL="$(nproc)" cmake --workflow --preset web >/dev/null
/usr/bin/python3 bench/web/bench_web.py build-web/site "$runs"
