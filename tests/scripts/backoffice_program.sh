#!/usr/bin/env bash
# The vn-backoffice program: reports its port, serves a login, refuses a bad option.
set -euo pipefail
build="$1"
program="$build/tools/backoffice/vn-backoffice"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if "$program" --port nope >/dev/null 2>&1; then
  echo "a port that is not a number was accepted"; exit 1
fi

"$program" --port 0 --token-lifetime 60 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^listening 127.0.0.1:[0-9]\+$' "$work/out" && break
  sleep 0.05
done
port="$(sed -n 's/^listening 127.0.0.1:\([0-9]\+\)$/\1/p' "$work/out")"
[ -n "$port" ] || { echo "no 'listening' line"; cat "$work/err"; exit 1; }

reply="$(curl -s -X POST "http://127.0.0.1:$port/autenticar" \
  -d '{"usuario":"supervisor","senha":"1234","conta":"vatro_demo"}')"
token="$(printf '%s' "$reply" | sed -n 's/.*"accessToken":"\([^"]*\)".*/\1/p')"
[ -n "$token" ] || { echo "no token in: $reply"; exit 1; }

# The token's payload carries exp = now + the lifetime asked for.
payload="$(printf '%s' "$token" | cut -d. -f2 | tr '_-' '/+')"
while [ $(( ${#payload} % 4 )) -ne 0 ]; do payload="$payload="; done
exp="$(printf '%s' "$payload" | base64 -d | sed -n 's/.*"exp":\([0-9]*\).*/\1/p')"
now="$(date +%s)"
[ "$exp" -ge $((now + 55)) ] && [ "$exp" -le $((now + 65)) ] || { echo "exp $exp is not now + 60"; exit 1; }

status="$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" "http://127.0.0.1:$port/sistema/empresa")"
[ "$status" = 200 ] || { echo "GET /sistema/empresa answered $status"; exit 1; }
echo ok
