#!/usr/bin/env bash
# The login page's window tests under an X server of its own with a window manager (openbox): the
# window is laid out and painted only at the size the manager leaves it, its picture decoded once,
# and the frames log tells its first frame and the login drawn whole at that size. Skips (exit 77)
# without Xvfb, openbox or xprop.
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# shellcheck source=../../tools/lib/x_session.sh
. "$(dirname "$0")/../../tools/lib/x_session.sh"
start_xvfb || { echo "SKIP: Xvfb did not start"; exit 77; }
start_openbox || { echo "SKIP: openbox did not start"; exit 77; }

VN_TEST=1 "$build/tests/tst_login_page" opensAtItsFinalSize framesLog
