#!/usr/bin/env bash
# Fixtures of the persistence tests, planted in the test prefix before they
# run:
# - drive Q: on another file system (a tmpfs folder of this prefix's own),
#   so that a rename from C: to Q: fails with a real cross-device error;
# - links that crafted manifests point through (a Windows program under
#   Wine cannot create links itself), below C:\ravel-persist.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"

xdev="/dev/shm/ravel-xdev-$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-12)"
rm -rf "$xdev"
mkdir -p "$xdev"
ln -sfn "$xdev" "$WINEPREFIX/dosdevices/q:"

base="$WINEPREFIX/drive_c/ravel-persist"
rm -rf "$base"
mkdir -p "$base/outside/deep"
printf 'precious' >"$base/outside/precious.txt"
printf 'precious too' >"$base/outside/00000000"
printf 'deep' >"$base/outside/deep/keep.txt"
# An original folder that was replaced by a link to a folder elsewhere.
mkdir -p "$base/restore-target"
ln -s "$base/outside" "$base/restore-target/linked"
# A data folder whose batch folder is a link, and one whose staged file is.
data="$base/appdata/Ravelmoss"
mkdir -p "$data/batches" "$data/staging/filelink"
ln -s "$base/outside" "$data/staging/dirlink"
ln -s "$base/outside/precious.txt" "$data/staging/filelink/00000000"
# A temporary folder the user moved elsewhere, leaving a link at its old
# place; one whose link leads into the Windows folder.
mkdir -p "$base/relocated/moved/Temp"
ln -s "$base/relocated/moved/Temp" "$base/relocated/Temp"
ln -s "$WINEPREFIX/drive_c/windows" "$base/temp-to-windows"
# A local AppData folder reached through a link, as a profile relocated
# with a junction has it.
mkdir -p "$base/real-appdata"
ln -s "$base/real-appdata" "$base/linked-appdata"
