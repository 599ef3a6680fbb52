#!/usr/bin/env bash
# The fiscal note of a billed order, authorised from the NFC-e dialog and printed on a real CUPS
# queue (a private cupsd, tests/scripts/lib/private_cups.sh) chosen by the stored default printer.
# Skips (exit 77) where no private cupsd can run.
set -euo pipefail
build="$1"
program="$build/tests/tst_nfce_dialog"
queue="VN_NFCE_CAIXA"
# shellcheck source=lib/private_cups.sh
. "$(dirname "$0")/lib/private_cups.sh"

cups_start
output="$cups_work/out/nfce.pdf"
cups_add_pdf_queue "$queue" "$output"

VN_CUPS_QUEUE="$queue" QT_QPA_PLATFORM=offscreen "$program" printsOnARealQueue \
  || { cups_error_log; echo "the NFC-e program failed"; exit 1; }

cups_wait_idle "$queue"
[ -s "$output" ] || { cups_error_log; echo "no PDF came out"; exit 1; }
info="$(pdfinfo "$output")"
pages="$(printf '%s\n' "$info" | sed -n 's/^Pages: *//p')"
title="$(printf '%s\n' "$info" | sed -n 's/^Title: *//p')"
[ "${pages:-0}" -ge 1 ] || { printf '%s\n' "$info"; echo "no page printed"; exit 1; }
[ "$title" = Document ] || { printf '%s\n' "$info"; echo "the job is not named Document"; exit 1; }
echo "ok: the NFC-e printed on $queue ($pages page(s))"
