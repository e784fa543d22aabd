#!/usr/bin/env bash
# Plants (or, with "remove", takes away) a folder link in this prefix user's
# recycle bin, pointing at C:\ravel-links\recycle\target, for the one test
# that cleans a bin holding a link. Renaming a link under Wine moves its
# target, so the link has to be made in place from outside.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
bin="$WINEPREFIX/drive_c/\$Recycle.Bin/S-1-5-21-0-0-0-1000"
if [ "${1:-}" = remove ]; then
  rm -rf "$WINEPREFIX/drive_c/\$Recycle.Bin"
  exit 0
fi
mkdir -p "$bin"
ln -sfn "$WINEPREFIX/drive_c/ravel-links/recycle/target" "$bin/\$RLINK"
