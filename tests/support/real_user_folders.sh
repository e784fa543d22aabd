#!/usr/bin/env bash
# In a new Wine prefix the user's Desktop, Documents and Downloads are Unix
# links to the home folder, which a walk never enters and a Windows program
# under Wine cannot replace. Makes each a real, empty folder of the prefix,
# so that tests can plant files where the system says those folders are.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
for user in "$WINEPREFIX"/drive_c/users/*/; do
  [ "$(basename "$user")" = Public ] && continue
  for folder in Desktop Documents Downloads; do
    if [ -L "$user$folder" ]; then
      rm -f "$user$folder"
      mkdir -p "$user$folder"
    fi
  done
done
