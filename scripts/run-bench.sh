#!/usr/bin/env bash
# Runs the benchmark; under a display of its own when there is none, with a real window manager
# in it, so that the maximised windows of the program and the floors are the screen's size. Every
# runner adds its rows to one table, which is printed and written to docs/benchmark.md.
set -euo pipefail
build=${1:-build}
bench_dir=$(cd "$(dirname "$0")/../bench" && pwd)
# Under the locale of the program's users, as the end-to-end tests run.
export LANG=zh_CN.UTF-8
unset LC_ALL
if [ -z "${BENCH_ROWS:-}" ]; then
  export BENCH_ROWS
  BENCH_ROWS=$(realpath "$build")/bench-rows.jsonl
  export BENCH_LOAD_BEFORE
  BENCH_LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
  : > "$BENCH_ROWS"
  # The guide's and the playlist's figures need no display.
  python3 "$bench_dir/run_guide_bench.py" "$build"
fi
if [ -z "${ORVINTA_IN_XVFB:-}" ] && [ -z "${DISPLAY:-}" ]; then
  export ORVINTA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
elif [ -n "${ORVINTA_IN_XVFB:-}" ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  # A desktop session has a session bus. Without one, every program that looks for it (Qt's and
  # GTK's accessibility bridges) starts dbus-launch anew, which is no user's start-up.
  exec dbus-run-session -- "$0" "$@"
elif [ -n "${ORVINTA_IN_XVFB:-}" ]; then
  source "$(dirname "$0")/window-manager.sh"
  start_window_manager
  trap 'kill $wm_pid 2>/dev/null || true' EXIT
fi
python3 "$bench_dir/run_bench.py" "$build"
# The guide's pages in the program and its engine.
python3 "$bench_dir/run_page_bench.py" "$build"
mkdir -p "$bench_dir/../docs"
python3 "$bench_dir/write_table.py" "$BENCH_ROWS" "$bench_dir/../docs/benchmark.md" "$BENCH_LOAD_BEFORE"
