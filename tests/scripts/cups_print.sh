#!/usr/bin/env bash
# Prints a two-page report on a real CUPS queue: a private cupsd (its own configuration, spool and
# socket under a temporary folder; the system's CUPS is never touched) with a queue that writes PDF
# to a file, then checks that file. Skips (exit 77) where no private cupsd can run.
set -euo pipefail
build="$1"
program="$build/tests/tst_cups_print"
queue="VN_PDF_TEST"

# VN_REQUIRE_CUPS=1 (for machines that must print for real) turns a skip into a failure.
skip() {
  if [ "${VN_REQUIRE_CUPS:-0}" = 1 ]; then echo "FAIL: $*"; exit 1; fi
  echo "SKIP: $*"; exit 77
}

[ "$(id -u)" -eq 0 ] || skip "cupsd runs its filters as another user only when started as root"
for tool in cupsd lpadmin lpstat pdfinfo; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
ppd="lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"
[ -f /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd ] || skip "no Generic PDF printer driver"

work="$(mktemp -d /tmp/vn-cups.XXXXXX)"
pid=""
stop() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

# The daemon's filters run as lp: they must reach the folder, and write the output file.
chmod 755 "$work"
mkdir -p "$work/log" "$work/out"
chmod 1777 "$work/out"
cat >"$work/cupsd.conf" <<CONF
Listen $work/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel warn
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $work
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/printcap
ServerKeychain $work/ssl
SystemGroup root
CONF

cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER="$work/cups.sock"
running() { [ -S "$work/cups.sock" ] && LC_ALL=C lpstat -r 2>/dev/null | grep -qx "scheduler is running"; }
for _ in $(seq 1 100); do
  running && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if ! running; then
  cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null || true
  skip "the private cupsd did not start"
fi

output="$work/out/document.pdf"
lpadmin -p "$queue" -v "file://$output" -E -m "$ppd" 2>"$work/log/lpadmin.err" \
  || { cat "$work/log/lpadmin.err"; echo "could not add the queue"; exit 1; }

VN_CUPS_QUEUE="$queue" QT_QPA_PLATFORM=offscreen "$program" \
  || { cat "$work/log/error_log" 2>/dev/null || true; echo "the print program failed"; exit 1; }

# The job leaves the queue once the file is written.
for _ in $(seq 1 300); do
  [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] && break
  sleep 0.1
done
[ -z "$(lpstat -o "$queue" 2>/dev/null)" ] || { lpstat -l -o "$queue"; echo "the job did not finish"; exit 1; }
[ -s "$output" ] || { cat "$work/log/error_log"; echo "no PDF came out"; exit 1; }

info="$(pdfinfo "$output")"
pages="$(printf '%s\n' "$info" | sed -n 's/^Pages: *//p')"
size="$(printf '%s\n' "$info" | sed -n 's/^Page size: *//p')"
title="$(printf '%s\n' "$info" | sed -n 's/^Title: *//p')"
[ "$pages" = 2 ] || { printf '%s\n' "$info"; echo "expected 2 pages, got '$pages'"; exit 1; }
case "$size" in *A4*) ;; *) printf '%s\n' "$info"; echo "the sheets are not A4"; exit 1 ;; esac
[ "$title" = Document ] || { printf '%s\n' "$info"; echo "the job is not named Document"; exit 1; }
# Each sheet carries its page drawn at 300 dpi.
if command -v pdfimages >/dev/null 2>&1; then
  ppi="$(pdfimages -list "$output" | awk 'NR > 2 { print $13 "x" $14 }' | sort -u)"
  [ "$ppi" = 300x300 ] || { pdfimages -list "$output"; echo "the pages are not drawn at 300 dpi"; exit 1; }
fi
echo "ok: $pages A4 pages printed through CUPS"
