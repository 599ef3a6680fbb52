# A private CUPS daemon for print tests: its own configuration, spool and socket under a temporary
# folder (the system's CUPS is never touched). Source it, then:
#   cups_start                     # skips (exit 77) where no private cupsd can run
#   cups_add_pdf_queue NAME FILE   # a queue that writes the job's PDF to FILE; skips where the
#                                  # daemon's filters cannot turn even a one-line PDF into a file
#   cups_wait_idle NAME            # waits until the queue has no job left
# CUPS_SERVER points at the daemon once started; the daemon and the folder go at exit.

# VN_REQUIRE_CUPS=1 (for machines that must print for real) turns a skip into a failure.
skip() {
  if [ "${VN_REQUIRE_CUPS:-0}" = 1 ]; then echo "FAIL: $*"; exit 1; fi
  echo "SKIP: $*"; exit 77
}

cups_ppd="lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"
cups_pid=""
cups_work=""

cups_stop() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null || true
    wait "$cups_pid" 2>/dev/null || true
  fi
  [ -n "$cups_work" ] && rm -rf "$cups_work"
}

cups_start() {
  [ "$(id -u)" -eq 0 ] || skip "cupsd runs its filters as another user only when started as root"
  for tool in cupsd lpadmin lpstat pdfinfo; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
  [ -f /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd ] || skip "no Generic PDF printer driver"

  cups_work="$(mktemp -d /tmp/vn-cups.XXXXXX)"
  trap cups_stop EXIT
  # The daemon's filters run as lp: they must reach the folder, and write the output file.
  chmod 755 "$cups_work"
  mkdir -p "$cups_work/log" "$cups_work/out"
  chmod 1777 "$cups_work/out"
  cat >"$cups_work/cupsd.conf" <<CONF
Listen $cups_work/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel info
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
  cat >"$cups_work/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $cups_work
RequestRoot $cups_work/spool
CacheDir $cups_work/cache
StateDir $cups_work/state
ErrorLog $cups_work/log/error_log
AccessLog $cups_work/log/access_log
PageLog $cups_work/log/page_log
Printcap $cups_work/printcap
ServerKeychain $cups_work/ssl
SystemGroup root
CONF

  cupsd -f -c "$cups_work/cupsd.conf" -s "$cups_work/cups-files.conf" >"$cups_work/log/cupsd.out" 2>&1 &
  cups_pid=$!
  export CUPS_SERVER="$cups_work/cups.sock"
  for _ in $(seq 1 100); do
    cups_running && return 0
    kill -0 "$cups_pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$cups_work/log/cupsd.out" "$cups_work/log/error_log" 2>/dev/null || true
  skip "the private cupsd did not start"
}

cups_running() {
  [ -S "$cups_work/cups.sock" ] && LC_ALL=C lpstat -r 2>/dev/null | grep -qx "scheduler is running"
}

cups_add_pdf_queue() {
  lpadmin -p "$1" -v "file://$2" -E -m "$cups_ppd" 2>"$cups_work/log/lpadmin.err" \
    || { cat "$cups_work/log/lpadmin.err"; echo "could not add the queue"; exit 1; }
  cups_probe_filters "$1" "$2"
}

# A one-page PDF written here, printed before the program's job: where the daemon cannot run its
# filters at all (they run as another user, which some sandboxes refuse), the machine cannot test
# printing, whatever the program sends.
cups_probe_filters() {
  local probe="$cups_work/probe.pdf" state
  python3 - "$probe" <<'PDF'
import sys
objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
           b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
           b"<< /Length 21 >>\nstream\n0 0 m 100 100 l S\nendstream"]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PDF
  lp -d "$1" -t probe "$probe" >/dev/null
  for _ in $(seq 1 300); do
    if [ -z "$(lpstat -o "$1" 2>/dev/null)" ]; then
      rm -f "$2"
      return 0
    fi
    state="$(LC_ALL=C lpstat -l -o "$1" 2>/dev/null || true)"
    if printf '%s\n' "$state" | grep -q "job-completed-with-errors"; then
      printf '%s\n' "$state"
      grep -F '[Job 1]' "$cups_work/log/error_log" 2>/dev/null | grep -v 'envp\[' || true
      cancel -a "$1" 2>/dev/null || true
      skip "this machine's CUPS cannot run its filters (a one-page PDF failed in them)"
    fi
    sleep 0.1
  done
  lpstat -l -o "$1"
  cups_error_log
  echo "the probe job did not finish"
  exit 1
}

# The job leaves the queue once the file is written.
cups_wait_idle() {
  for _ in $(seq 1 300); do
    [ -z "$(lpstat -o "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  lpstat -l -o "$1"
  cups_error_log
  echo "the job did not finish"
  exit 1
}

cups_error_log() {
  cat "$cups_work/log/error_log" 2>/dev/null || true
}
