#!/usr/bin/env bash
# Runs the command given (the one test that cleans through the link) with a
# folder link planted on the way to a system place:
# C:\windows\SoftwareDistribution leading to
# C:\ravel-links\system-link\target, whose Download folder holds a file.
# Other tests make that folder for real, so the link lives only while the
# command runs, planted and taken away here in one step that no other test
# can fall between.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
(($#)) || { echo "usage: plant_system_link.sh COMMAND [ARG...]" >&2; exit 2; }
link="$WINEPREFIX/drive_c/windows/SoftwareDistribution"
target="$WINEPREFIX/drive_c/ravel-links/system-link/target"
remove() { rm -rf "$link" "$(dirname "$target")"; }  # a link goes as itself, not its target
remove
trap remove EXIT
mkdir -p "$target/Download"
printf 'behind the link' >"$target/Download/precious.cab"
touch -d '30 days ago' "$target/Download/precious.cab"
ln -s "$target" "$link"
"$@"
