# Sourced by scripts that run the terminal under an X server of their own beside the demo
# back-office. Sourcing it makes their work folder, $work, and the array pids of the processes to
# end: at exit those are ended and the folder removed.

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb (1600x900) on the first free display it finds itself; exports DISPLAY and the xcb platform.
# Returns 1 when it did not start.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  export QT_QPA_PLATFORM=xcb
}

# The demo back-office of build folder $1 on a free port of 127.0.0.1, in a home of its own; sets
# port. Returns 1 when it did not start.
start_backoffice() {
  mkdir -p "$work/backoffice"
  HOME="$work/backoffice" "$1/tools/backoffice/vn-backoffice" --port 0 >"$work/backoffice.log" 2>&1 &
  pids+=($!)
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/backoffice.log")"
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { cat "$work/backoffice.log"; return 1; }
}

# openbox on $DISPLAY, once it manages the screen (its EWMH check window is on the root). Returns 1
# when it did not start.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  cat "$work/openbox.log"
  return 1
}
