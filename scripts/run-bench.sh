#!/usr/bin/env bash
# Runs the benchmark under a display of its own when there is none.
set -euo pipefail
build=${1:-build}
# The guide's figures need no display.
python3 "$(dirname "$0")/../bench/run_guide_bench.py" "$build"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$(dirname "$0")/../bench/run_bench.py" "$build"
fi
exec python3 "$(dirname "$0")/../bench/run_bench.py" "$build"
