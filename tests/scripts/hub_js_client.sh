#!/usr/bin/env bash
# The official JavaScript hub client (npm @microsoft/signalr) against the project's scale hub, to
# show that the hub speaks the real protocol. Argument: the build folder.
set -euo pipefail
build="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v node >/dev/null; then
  echo "SKIP: node is not installed (scripts/setup installs nodejs and npm)"
  exit 77
fi
if [ ! -f "$root/tests/js/node_modules/@microsoft/signalr/package.json" ]; then
  echo "SKIP: @microsoft/signalr is missing in tests/js (scripts/setup runs npm ci there)"
  exit 77
fi
log="$(mktemp)"
"$build/tools/scalehub/vn-scalehub" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")"
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "FAIL: the scale hub did not start"; cat "$log"; exit 1
fi
node "$root/tests/js/scale_hub_client.mjs" "http://127.0.0.1:$port/balancaHub"
