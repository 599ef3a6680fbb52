#!/usr/bin/env bash
# Prints a two-page report on a real CUPS queue: a private cupsd (tests/scripts/lib/private_cups.sh)
# with a queue that writes PDF to a file, then checks that file. Skips (exit 77) where no private
# cupsd can run.
set -euo pipefail
build="$1"
program="$build/tests/tst_cups_print"
queue="VN_PDF_TEST"
# shellcheck source=lib/private_cups.sh
. "$(dirname "$0")/lib/private_cups.sh"

cups_start
output="$cups_work/out/document.pdf"
cups_add_pdf_queue "$queue" "$output"

VN_CUPS_QUEUE="$queue" QT_QPA_PLATFORM=offscreen "$program" \
  || { cups_error_log; echo "the print program failed"; exit 1; }

cups_wait_idle "$queue"
[ -s "$output" ] || { cups_error_log; echo "no PDF came out"; exit 1; }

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
