#!/usr/bin/env bash
# Plants (or, with "remove", takes away) a folder link on the way to a
# system place: C:\windows\SoftwareDistribution leading to
# C:\ravel-links\system-link\target, whose Download folder holds a file,
# for the one test that cleans through it. Other tests make that folder
# for real, so the link lives only around its own test.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
link="$WINEPREFIX/drive_c/windows/SoftwareDistribution"
target="$WINEPREFIX/drive_c/ravel-links/system-link/target"
rm -rf "$link" "$(dirname "$target")"  # a link goes as itself, not its target
[ "${1:-}" = remove ] && exit 0
mkdir -p "$target/Download"
printf 'behind the link' >"$target/Download/precious.cab"
touch -d '30 days ago' "$target/Download/precious.cab"
ln -s "$target" "$link"
