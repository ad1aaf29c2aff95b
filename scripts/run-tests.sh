#!/usr/bin/env bash
# Runs every test tier; gives the tests a display of their own when there is none, with a real
# window manager in it, as on a desktop. A second build directory, if given, is the Qt WebEngine
# build: its engine test runs too.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
other=${2:-}
[ -z "$other" ] || other=$(cd "$other" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${ORVINTA_IN_XVFB:-}" ]; then
  export ORVINTA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
cleanup=()
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
if [ -n "${ORVINTA_IN_XVFB:-}" ]; then
  source "$source_dir/scripts/window-manager.sh"
  start_window_manager || exit 1
  cleanup+=("kill $wm_pid 2>/dev/null || true")
fi

# The end-to-end tier runs the program as people do: as an ordinary user (as root WebKit's
# sandbox is weaker), with a home, data and runtime folders of its own, in zh_CN.UTF-8
# (scripts/install-deps.sh generates it). Run by root, this script uses a user of its own for it,
# made once; the tests that need root (mounting a file system, installing the package) stay
# root's. Where no such user can run the tier, it runs as the caller.
e2e_user=orvinta-e2e
e2e_env=(env LANG=zh_CN.UTF-8 LC_ALL= LANGUAGE=)
as_user=()
user_tree=
why_not=
prepare_user() {
  command -v setpriv >/dev/null || { why_not="setpriv is missing"; return 1; }
  if ! getent passwd "$e2e_user" >/dev/null; then
    command -v useradd >/dev/null || { why_not="useradd is missing"; return 1; }
    # Another run may make it at the same moment.
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$e2e_user" 2>/dev/null || getent passwd "$e2e_user" >/dev/null || { why_not="useradd failed"; return 1; }
  fi
  local home
  home=$(mktemp -d /tmp/orvinta-e2e-home.XXXXXX)
  cleanup+=("rm -rf '$home'")
  mkdir -m 700 "$home/runtime" "$home/ctest"
  # A fresh account: no Downloads or Documents folder yet (a save dialog makes the one it proposes).
  chown -R "$e2e_user:$e2e_user" "$home"
  chmod 700 "$home"
  local user=(setpriv --reuid="$e2e_user" --regid="$e2e_user" --init-groups --reset-env)
  local run=("${user[@]}" env HOME="$home" USER="$e2e_user" LOGNAME="$e2e_user" XDG_RUNTIME_DIR="$home/runtime"
             XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
             DISPLAY="$DISPLAY" QTWEBENGINE_DISABLE_SANDBOX=1)
  # The display's key, in a copy the user may read.
  if [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ]; then
    install -m 600 -o "$e2e_user" -g "$e2e_user" "$XAUTHORITY" "$home/.Xauthority"
    run+=(XAUTHORITY="$home/.Xauthority")
  fi
  # The user must reach the built tests and the sources' fixtures, and WebKit's sandbox must
  # start for it (user namespaces).
  "${run[@]}" test -r "$build/CTestTestfile.cmake" -a -x "$build/orvinta/orvinta" -a -r "$source_dir/tests/fixtures" \
    || { why_not="$e2e_user cannot read $build or $source_dir"; return 1; }
  "${run[@]}" xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 \
    || { why_not="$e2e_user cannot reach the display $DISPLAY"; return 1; }
  "${run[@]}" bwrap --unshare-user --unshare-pid --ro-bind / / --proc /proc --dev /dev true 2>/dev/null \
    || { why_not="WebKit's sandbox (bubblewrap) does not start for $e2e_user"; return 1; }
  as_user=("${run[@]}")
  # The user's ctest writes its logs in a tree of its own that runs the build's tests.
  user_tree="$home/ctest"
  echo "subdirs(\"$build\")" >"$user_tree/CTestTestfile.cmake"
}
if [ "$(id -u)" = 0 ] && ! prepare_user; then
  echo "The end-to-end tier runs as root: $why_not." >&2
fi

status=0
(cd "$build" && ctest -LE e2e --output-on-failure) || status=1

# The guide reader's fuzz targets, built with clang (libFuzzer) in a tree of their own and run
# for a short while each from the seeds in the tree and what earlier runs found; a crash fails.
run_fuzzers() {
  local fuzz="$build/fuzz" seconds=${ORVINTA_FUZZ_SECONDS:-20} launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$source_dir/tests/fuzz" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null \
    && cmake --build "$fuzz" -j "$(nproc)" >/dev/null || { echo "The fuzz targets did not build." >&2; return 1; }
  local target failed=0
  for target in xmltv_reader xmltv_time search_tokenizer playlist_reader catchup_address own_address json_guide_reader; do
    local corpus="$fuzz/corpus/$target" options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048)
    local seeds=("$source_dir/tests/fuzz/seeds/$target")
    mkdir -p "$corpus"
    if [ "$target" = xmltv_reader ]; then
      options+=(-dict="$source_dir/tests/fuzz/xmltv.dict")
      seeds+=("$source_dir/tests/fixtures/xmltv") # the unit tests' guides, hostile ones included
    fi
    echo "Fuzzing $target for ${seconds}s"
    if ! "$fuzz/fuzz_$target" "${options[@]}" -artifact_prefix="$fuzz/crash-$target-" "$corpus" "${seeds[@]}" \
        >"$fuzz/$target.log" 2>&1; then
      tail -n 40 "$fuzz/$target.log" >&2
      echo "fuzz_$target failed: the input is in $fuzz/crash-$target-*" >&2
      failed=1
    fi
  done
  return $failed
}
if command -v clang++ >/dev/null; then
  run_fuzzers || status=1
else
  echo "No clang++: the fuzz targets are not run (scripts/install-deps.sh installs clang)."
fi
far_zones=(Pacific/Kiritimati Pacific/Pago_Pago) # UTC+14 and UTC-11
dated_tests='^e2e\.tst_(guide|guide_day|grid|watch|reminder|real_lists)_e2e$'
if [ ${#as_user[@]} -gt 0 ]; then
  echo "End-to-end tier as the ordinary user $e2e_user (the tests that need root as root)"
  # PATH and the engine's and toolkit's settings of the caller go along; nothing else does.
  keep=(PATH="$PATH")
  for name in QT_QPA_PLATFORM GDK_BACKEND WEBKIT_FORCE_SANDBOX; do
    [ -z "${!name:-}" ] || keep+=("$name=${!name}")
  done
  (cd "$user_tree" && "${as_user[@]}" "${keep[@]}" "${e2e_env[@]:1}" ctest -L e2e -LE root --output-on-failure) || status=1
  # The tests that build their guide around now, again where the local day is far from UTC's
  # (the program and the test must agree on "today" at any hour).
  for zone in "${far_zones[@]}"; do
    echo "Dated end-to-end tests in TZ=$zone"
    (cd "$user_tree" && "${as_user[@]}" "${keep[@]}" TZ="$zone" "${e2e_env[@]:1}" ctest -R "$dated_tests" --output-on-failure) || status=1
  done
  cp "$user_tree/Testing/Temporary/LastTest.log" "$build/Testing/Temporary/LastTest-e2e-user.log" 2>/dev/null || true
  (cd "$build" && "${e2e_env[@]}" ctest -L root --output-on-failure) || status=1
else
  (cd "$build" && "${e2e_env[@]}" ctest -L e2e --output-on-failure) || status=1
  for zone in "${far_zones[@]}"; do
    echo "Dated end-to-end tests in TZ=$zone"
    (cd "$build" && TZ="$zone" "${e2e_env[@]}" ctest -R "$dated_tests" --output-on-failure) || status=1
  done
fi
if [ -n "$other" ]; then
  echo "Qt WebEngine build ($other): the engine test"
  (cd "$other" && "${e2e_env[@]}" ctest -R '^e2e\.tst_engine_web_view$' --output-on-failure) || status=1
fi
exit $status
