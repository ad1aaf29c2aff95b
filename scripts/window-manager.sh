# Sourced by the scripts that make a display of their own: starts openbox in it, as on a desktop,
# and waits until it manages windows. Sets wm_pid.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  # The window manager manages windows once it has announced itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || { echo "openbox did not start" >&2; return 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not come up" >&2; return 1; }
}
