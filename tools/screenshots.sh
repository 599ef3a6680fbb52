#!/usr/bin/env bash
# Runs the terminal under an X server of its own (Xvfb on a free display, 1600x900) beside the demo
# back-office (free port, private HOME), checks that the real program's window opens maximised and
# titled "Vatro Nesto", then saves a picture of every screen (tools/screenshots/screens.cpp, in
# both themes) to build/screenshots/ (or the folder given).
#   tools/screenshots.sh [FOLDER] [-- SCREEN...]
# To add a screen: one entry in tools/screenshots/screens.cpp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VN_BUILD_DIR:-$root/build}"
out="$build/screenshots"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  out="$1"
  shift
fi
[ "${1:-}" = "--" ] && shift
"$root/scripts/build" >/dev/null 2>&1 || "$root/scripts/build"

# shellcheck source=lib/x_session.sh
. "$root/tools/lib/x_session.sh"
start_xvfb || { echo "Xvfb did not start"; exit 1; }
start_backoffice "$build" || { echo "the back-office did not start"; exit 1; }

# The terminal in a private home, with a single-instance key of its own.
home="$work/home"
mkdir -p "$home/run"
chmod 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" \
  XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" VN_INSTANCE_KEY="vn-screenshots-$$"
unset VN_ERROR_TRACKING_DSN
# The demo back-office's service account, as scripts/run installs it: the login page's companies
# and the cash-desk list are read with it.
export VN_SUPERVISOR_USER=supervisor VN_SUPERVISOR_PASSWORD=1234

# The real program: maximised (the whole 1600x900 screen; no window manager runs here) and titled.
"$build/src/vatro-nesto" >"$work/terminal.log" 2>&1 &
terminal=$!
pids+=($terminal)
window=""
geometry=""
for _ in $(seq 100); do
  line="$(xwininfo -root -tree 2>/dev/null | grep '"Vatro Nesto": ("vatro-nesto"' || true)"
  if [ -n "$line" ]; then
    window="$(awk '{print $1}' <<<"$line")"
    geometry="$(awk '{print $(NF-1)}' <<<"$line")"
    [ "$geometry" = "1600x900+0+0" ] && break
  fi
  sleep 0.05
done
[ -n "$window" ] || { echo "no window titled \"Vatro Nesto\""; cat "$work/terminal.log"; exit 1; }
title="$(xprop -id "$window" _NET_WM_NAME | sed 's/^[^=]*= //')"
echo "window $window: $geometry, title $title"
[ "$geometry" = "1600x900+0+0" ] || { echo "the window is not maximised"; exit 1; }
[ "$title" = '"Vatro Nesto"' ] || { echo "the window title is not \"Vatro Nesto\""; exit 1; }
kill "$terminal"

"$build/tools/screenshots/vn-screenshots" --out "$out" --base-url "http://127.0.0.1:$port" "$@"

# The design-system gallery: every atom, control, dialog and snackbar, in both themes.
"$build/tools/gallery/gallery" "$out"
echo "gallery: $out/gallery-light.png, $out/gallery-dark.png"
