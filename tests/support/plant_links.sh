#!/usr/bin/env bash
# Plants the link fixtures as Unix symlinks inside the test prefix's C:
# drive (Wine lists a symlink to a folder as a reparse point; a Windows
# program under Wine cannot create one itself). Each case gets a tree of
# its own so that tests that clean one cannot disturb another.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
base="$WINEPREFIX/drive_c/ravel-links"
rm -rf "$base"
mkdir -p "$base"
# A recycle-bin link left by a run that planted it but never removed it
# (a partial `ctest -R`) would survive every removal from inside Wine.
rm -rf "$WINEPREFIX/drive_c/\$Recycle.Bin"

# case NAME: a location "loc" holding a file, a folder link "loc/link" to an
# outside folder "target" with precious files, and a file link to one.
plant_case() {
  local d="$base/$1"
  mkdir -p "$d/loc/sub" "$d/target/deep"
  printf 'keep me' >"$d/target/precious.txt"
  printf 'keep me too' >"$d/target/deep/precious2.txt"
  printf 'junk' >"$d/loc/junk.tmp"
  printf 'more junk' >"$d/loc/sub/junk2.tmp"
  ln -s "$d/target" "$d/loc/link"
  ln -s "$d/target/precious.txt" "$d/loc/filelink.txt"
  # A location root that is itself a link.
  ln -s "$d/target" "$d/rootlink"
  # Old enough for the recent-files guard; Wine lists a folder link with its
  # target's time.
  touch -d '30 days ago' "$d/loc/junk.tmp" "$d/loc/sub/junk2.tmp" "$d/target/precious.txt" \
    "$d/target/deep/precious2.txt" "$d/target/deep" "$d/target"
  touch -h -d '30 days ago' "$d/loc/link" "$d/loc/filelink.txt" "$d/rootlink"
}

for name in scan cli cli-clean clean-direct clean-staged recycle swap; do
  plant_case "$name"
done

# swap: the target holds a file that a walk which had seen loc/link as a
# real folder would have collected as loc/link/junk2.tmp.
printf 'victim of a swap' >"$base/swap/target/junk2.tmp"

# staging-link: a data folder whose staging folder is a link to "outside".
mkdir -p "$base/staging-link/AppData/Ravelmoss" "$base/staging-link/outside"
ln -s "$base/staging-link/outside" "$base/staging-link/AppData/Ravelmoss/staging"
