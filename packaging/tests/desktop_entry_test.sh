#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate. Skipped (77) when the tool
# is not installed.
set -euo pipefail
entry=$1
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
# Hints are advice; anything else it prints is a finding.
if grep -v ': hint: ' <<<"$out" | grep -q .; then echo "$out"; exit 1; fi
grep -qx 'Categories=Utility;Calculator;' "$entry"
grep -qx 'Name\[ja\]=クオティオ' "$entry"
echo "ok: $entry"
