#!/usr/bin/env bash
# Runs the benchmark; under a display of its own when there is none, with a real window manager
# in it, so that the maximised windows of the program and the floors are the screen's size.
set -euo pipefail
build=${1:-build}
bench_dir=$(cd "$(dirname "$0")/../bench" && pwd)
if [ -z "${ORVINTA_IN_XVFB:-}" ]; then
  # The guide's figures need no display.
  python3 "$bench_dir/run_guide_bench.py" "$build"
  if [ -z "${DISPLAY:-}" ]; then
    export ORVINTA_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
  fi
else
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not come up" >&2; exit 1; }
fi
python3 "$bench_dir/run_bench.py" "$build"
