#!/usr/bin/env bash
# Runs every test tier; gives the tests a display of their own when there is none, with a real
# window manager in it, as on a desktop. A second build directory, if given, is the Qt WebEngine
# build: its engine test runs too.
set -euo pipefail
build=${1:-build}
other=${2:-}
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${ORVINTA_IN_XVFB:-}" ]; then
  export ORVINTA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
if [ -n "${ORVINTA_IN_XVFB:-}" ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true' EXIT
  # The window manager manages windows once it has announced itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not come up" >&2; exit 1; }
fi
# The end-to-end tier runs the program as a Chinese desktop does, in zh_CN.UTF-8
# (scripts/install-deps.sh generates it); the other tiers keep the caller's locale.
e2e_env=(env LANG=zh_CN.UTF-8 LC_ALL= LANGUAGE=)
status=0
(cd "$build" && ctest -LE e2e --output-on-failure) || status=1
(cd "$build" && "${e2e_env[@]}" ctest -L e2e --output-on-failure) || status=1
if [ -n "$other" ]; then
  echo "Qt WebEngine build ($other): the engine test"
  (cd "$other" && "${e2e_env[@]}" ctest -R '^e2e\.tst_engine_web_view$' --output-on-failure) || status=1
fi
exit $status
