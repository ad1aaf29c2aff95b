#!/usr/bin/env bash
# Runs every test tier; gives the tests a display of their own when there is none.
set -euo pipefail
build=${1:-build}
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${ORVINTA_IN_XVFB:-}" ]; then
  export ORVINTA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
cd "$build"
ctest --output-on-failure
