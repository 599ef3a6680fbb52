# Sourced by scripts that run the terminal under an X server of their own beside the demo
# back-office. They keep their work folder in $work and the processes to end in the array pids.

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
