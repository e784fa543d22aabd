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

for name in scan cli cli-clean clean-direct clean-staged recycle swap rules space space-cli space-delete; do
  plant_case "$name"
done

# swap: the target holds a file that a walk which had seen loc/link as a
# real folder would have collected as loc/link/junk2.tmp.
printf 'victim of a swap' >"$base/swap/target/junk2.tmp"

# staging-link: a data folder whose staging folder is a link to "outside".
mkdir -p "$base/staging-link/AppData/Ravelmoss" "$base/staging-link/outside"
ln -s "$base/staging-link/outside" "$base/staging-link/AppData/Ravelmoss/staging"

# temp-behind-link: a temporary folder reached through a folder link that
# was there all along ("profile" leads to "real", as a profile relocated
# with a junction does).
d="$base/temp-behind-link"
mkdir -p "$d/real/Temp/sub"
printf 'one' >"$d/real/Temp/one.tmp"
printf 'two' >"$d/real/Temp/sub/two.tmp"
touch -d '30 days ago' "$d/real/Temp/one.tmp" "$d/real/Temp/sub/two.tmp"
ln -s "$d/real" "$d/profile"

# data-link and batches-link: a data folder that is itself a link, and one
# whose batches folder is; each leads to an "outside" folder that must stay
# empty.
mkdir -p "$base/data-link/AppData" "$base/data-link/outside"
ln -s "$base/data-link/outside" "$base/data-link/AppData/Ravelmoss"
mkdir -p "$base/batches-link/AppData/Ravelmoss" "$base/batches-link/outside"
ln -s "$base/batches-link/outside" "$base/batches-link/AppData/Ravelmoss/batches"

# data-link-corrupt and batches-link-corrupt: the same links, their target
# holding damaged data files that a set-aside must not rename.
mkdir -p "$base/data-link-corrupt/AppData" "$base/data-link-corrupt/outside/batches"
ln -s "$base/data-link-corrupt/outside" "$base/data-link-corrupt/AppData/Ravelmoss"
mkdir -p "$base/batches-link-corrupt/AppData/Ravelmoss" "$base/batches-link-corrupt/outside"
ln -s "$base/batches-link-corrupt/outside" "$base/batches-link-corrupt/AppData/Ravelmoss/batches"
printf '{"tray": ' >"$base/data-link-corrupt/outside/settings.json"
printf '[{"time": ' >"$base/data-link-corrupt/outside/history.json"
for d in "$base/data-link-corrupt/outside/batches" "$base/batches-link-corrupt/outside"; do
  printf '{"id": "20261215-102030", ' >"$d/20261215-102030.json"
  printf '{"id": "20261215-102031", "createdAt": "2026-12-15T10:20:31Z", "entries": []}' >"$d/20261215-102031.json"
done

# running-link: a batch's running mark planted as a link to a file
# elsewhere.
mkdir -p "$base/running-link/AppData/Ravelmoss/batches" "$base/running-link/outside"
printf 'keep me' >"$base/running-link/outside/victim.txt"
ln -s "$base/running-link/outside/victim.txt" "$base/running-link/AppData/Ravelmoss/batches/20261215-102030.running"

# stream-name: a temporary folder holding a file whose name Windows cannot
# give back (a stream colon), beside an ordinary one.
mkdir -p "$base/stream-name/Temp"
printf 'colon' >"$base/stream-name/Temp/a.txt:stream"
printf 'plain' >"$base/stream-name/Temp/b.tmp"
touch -d '30 days ago' "$base/stream-name/Temp/a.txt:stream" "$base/stream-name/Temp/b.tmp"

# rules-file-link and rules-folder-link: a rules file that is a link to one
# elsewhere, and a data folder that is a link to a folder holding one; the
# sections behind either must never be read.
mkdir -p "$base/rules-file-link/AppData/Ravelmoss" "$base/rules-file-link/outside" \
  "$base/rules-folder-link/AppData" "$base/rules-folder-link/outside"
for d in "$base/rules-file-link/outside" "$base/rules-folder-link/outside"; do
  printf '[Behind A Link *]\r\nFileKey1=%%LocalAppData%%\\Temp|*.*\r\n' >"$d/winapp2.ini"
done
ln -s "$base/rules-file-link/outside/winapp2.ini" "$base/rules-file-link/AppData/Ravelmoss/winapp2.ini"
ln -s "$base/rules-folder-link/outside" "$base/rules-folder-link/AppData/Ravelmoss"
