#!/usr/bin/env bash
# The real vatro-nesto program under an X server of its own, beside the demo back-office, driven by
# real X keyboard input (xdotool) as a newcomer uses it: a fresh user, the first-start form typed
# and confirmed, the login by identification code, the home page on its tables tab (a screenshot of
# it is checked), table 2 opened by its number, a product by its number, F1 to send. The
# back-office's request log must hold the login and the order. Skips (exit 77) without Xvfb,
# xdotool or scrot.
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in Xvfb xdotool scrot xwininfo curl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

fail() {
  echo "FAIL: $*"
  echo "--- terminal log"; tail -n 40 "$work/terminal.log" 2>/dev/null || true
  echo "--- requests"; requests | grep -o '"method":"[A-Z]*","path":"[^"]*"' || true
  exit 1
}

# shellcheck source=../../tools/lib/x_session.sh
. "$(dirname "$0")/../../tools/lib/x_session.sh"
start_xvfb || { echo "SKIP: Xvfb did not start"; exit 77; }
start_backoffice "$build" || { echo "the back-office did not start"; exit 1; }
requests() { curl -s "http://127.0.0.1:$port/__test/requests"; }
# Waits until the request log holds METHOD PATH (the path as a prefix).
wait_request() {
  for _ in $(seq 200); do
    requests | grep -q "\"method\":\"$1\",\"path\":\"$2" && return 0
    sleep 0.05
  done
  fail "no $1 $2 reached the back-office"
}

# A fresh user: empty home, the installation settings of the demo's supervisor only.
home="$work/home"
mkdir -p "$home/run" "$home/config/vatro-nesto"
chmod 700 "$home/run"
printf '{"supervisorUser": "supervisor", "supervisorPassword": "1234"}\n' \
  >"$home/config/vatro-nesto/installation.json"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" \
  XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" VN_INSTANCE_KEY="vn-under-x-$$"
unset VN_ERROR_TRACKING_DSN VN_SUPERVISOR_USER VN_SUPERVISOR_PASSWORD VN_SERVER_ADDRESS VN_DATABASE
unset VN_INSTALLATION_FILE VN_SECRET_KEY_FILE
cd "$home"

"$build/src/vatro-nesto" >"$work/terminal.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 200); do
  window="$(xdotool search --name '^Vatro Nesto$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || fail "no window titled \"Vatro Nesto\""
# A window found by its title may not be mapped yet, and focusing it then fails.
for _ in $(seq 200); do
  xwininfo -id "$window" 2>/dev/null | grep -q 'IsViewable' && break
  sleep 0.05
done
for _ in $(seq 20); do
  xdotool windowfocus --sync "$window" 2>/dev/null && break
  sleep 0.1
done
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 "$1"; }
sleep 1.5 # the form opens and its host field takes the focus

# First start: host, database, then the advanced box (Enter on it) and the port before it.
typed "127.0.0.1"
keys Tab
typed "vatro_demo"
keys Tab Tab Return # the image field, then the advanced box
sleep 0.3
keys shift+Tab shift+Tab ctrl+a
typed "$port"
keys Tab Tab Tab Tab Return # image, advanced, HTTPS, "Confirmar"
wait_request POST /autenticar
wait_request GET /sistema/empresa
sleep 1

# Login: the identification field has the focus; Enter submits it.
typed "1111"
keys Return
wait_request POST /vendas/venda/identificarVendedor
wait_request GET /sistema/configuracao
wait_request GET /v2/vendas/venda
sleep 2 # the grid is drawn and its search field takes the focus

shot="$work/home.png"
scrot --overwrite "$shot" || fail "scrot could not take the screen"
size="$(stat -c %s "$shot")"
[ "$size" -gt 20000 ] || fail "the home page's picture is nearly empty ($size bytes)"
if [ -n "${VN_KEEP_SCREENSHOT:-}" ]; then cp "$shot" "$VN_KEEP_SCREENSHOT"; fi
xwininfo -id "$window" >/dev/null 2>&1 || fail "the window closed"

# Table 2 by its number, a product by its number, F1 sends.
typed "2"
keys Return
wait_request GET '/vendas/venda","query":"TipoPedido=5&NumeroMesa=2&'
sleep 2 # the order page opens and its search field takes the focus
typed "101"
keys Return
wait_request GET /estoque/produto/101/produtoadicional
sleep 1
keys F1
wait_request POST /vendas/venda/
wait_request POST "/vendas/venda/[0-9]*/confirmarProducao"

log="$(requests)"
grep -q '"method":"POST","path":"/vendas/venda/[0-9]*/item"' <<<"$log" || fail "no item was posted"
lines="$(grep -o '"method":"[A-Z]*","path":"[^"]*"' <<<"$log" | sed 's/"method":"\([A-Z]*\)","path":"\([^"]*\)"/\1 \2/')"
first_login="$(grep -n '^POST /vendas/venda/identificarVendedor$' <<<"$lines" | head -n 1 | cut -d: -f1)"
first_order="$(grep -n '^POST /vendas/venda$' <<<"$lines" | head -n 1 | cut -d: -f1)"
[ -n "$first_order" ] && [ "$first_login" -lt "$first_order" ] || fail "the order was not created after the login"
echo "ok: first start, login, home page ($size bytes on screen), table 2 sent"
