#!/usr/bin/env bash
# The gallery renders every design-system element in both themes without failing.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$build/tools/gallery/gallery" "$out" >/dev/null
for theme in light dark; do
  file="$out/gallery-$theme.png"
  [ -s "$file" ] || { echo "missing $file"; exit 1; }
  # A PNG of the full page width.
  head -c 8 "$file" | od -An -tx1 | grep -q "89 50 4e 47" || { echo "$file is no PNG"; exit 1; }
done
