#!/usr/bin/env bash
# ravelmoss-cli batches, restore and purge on manifests written by hand:
# a batch with sizes, a Chinese path and a +08:00 time is listed, partly
# restored (its rewritten manifest has the exact bytes), and a crafted
# batch whose staged paths lie outside its folder touches nothing.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
cli_unix=$1
cli="Z:$(printf '%s' "$cli_unix" | tr / '\\')"

root="$WINEPREFIX/drive_c/ravel-cli-test"
rm -rf "$root"
trap 'rm -rf "$root"' EXIT
data="$root/appdata/Ravelmoss"
mkdir -p "$data/batches" "$data/staging/20261215-102030" "$root/orig/文档" "$root/victim"
stage_dir='C:\\ravel-cli-test\\appdata\\Ravelmoss\\staging\\20261215-102030'

run() {  # run EXPECTED_EXIT ARGS...: the command's output in $output
  local expected=$1
  shift
  local code=0
  # Restores go back only into a staged category's location: TEMP covers
  # the originals.
  output=$(wine cmd /c "set LOCALAPPDATA=C:\\ravel-cli-test\\appdata&& set TEMP=C:\\ravel-cli-test\\orig&& $cli $*" 2>&1) || code=$?
  if [ "$code" != "$expected" ]; then
    echo "FAIL: ravelmoss-cli $* exited $code, expected $expected: $output" >&2
    exit 1
  fi
}

check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what" >&2
    exit 1
  fi
}

printf 'first' >"$data/staging/20261215-102030/00000000"
printf 'second file' >"$data/staging/20261215-102030/00000001"
printf 'occupant' >"$root/orig/文档/second.txt"
printf '{\n  "id": "20261215-102030",\n  "createdAt": "2026-12-15T10:20:30.5+08:00",\n  "entries": [\n    {\n      "orig": "C:\\\\ravel-cli-test\\\\orig\\\\文档\\\\first.txt",\n      "staged": "%s\\\\00000000",\n      "size": 5\n    },\n    {\n      "orig": "C:\\\\ravel-cli-test\\\\orig\\\\文档\\\\second.txt",\n      "staged": "%s\\\\00000001",\n      "size": 11\n    }\n  ]\n}' \
  "$stage_dir" "$stage_dir" >"$data/batches/20261215-102030.json"

run 0 batches --json
expected_list='[
  {
    "id": "20261215-102030",
    "createdAt": "2026-12-15T10:20:30.5+08:00",
    "files": 2,
    "size": 16,
    "drives": [
      "C:"
    ]
  }
]'
check "batches --json lists the hand-written batch: $output" [ "$(printf '%s' "$output" | tr -d '\r')" = "$expected_list" ]

run 1 restore 20261215-102030
check "restore reports its counts: $output" [ "$(printf '%s' "$output" | tr -d '\r')" = "restored 1, skipped 1 (original place taken: 1)" ]
check "the free place is restored" [ "$(cat "$root/orig/文档/first.txt")" = "first" ]
check "the occupant stays" [ "$(cat "$root/orig/文档/second.txt")" = "occupant" ]
expected_manifest=$(printf '{\n  "id": "20261215-102030",\n  "createdAt": "2026-12-15T10:20:30.5+08:00",\n  "entries": [\n    {\n      "orig": "C:\\\\ravel-cli-test\\\\orig\\\\文档\\\\second.txt",\n      "staged": "%s\\\\00000001",\n      "size": 11\n    }\n  ]\n}' "$stage_dir"; printf x)
check "the partly restored manifest has the exact bytes" [ "$(cat "$data/batches/20261215-102030.json"; printf x)" = "$expected_manifest" ]

# A crafted batch whose staged paths point outside its own folder.
printf 'victim' >"$root/victim/important.dat"
printf 'victim' >"$root/victim/00000000"
printf '{"id": "evil", "createdAt": "2026-12-16T00:00:00Z", "entries": [
  {"orig": "C:\\\\ravel-cli-test\\\\orig\\\\x", "staged": "C:\\\\ravel-cli-test\\\\victim\\\\important.dat", "size": 6},
  {"orig": "C:\\\\ravel-cli-test\\\\orig\\\\y", "staged": "C:\\\\ravel-cli-test\\\\appdata\\\\Ravelmoss\\\\staging\\\\evil\\\\..\\\\..\\\\..\\\\victim\\\\00000000", "size": 6},
  {"orig": "C:\\\\ravel-cli-test\\\\orig\\\\z", "staged": "%s\\\\00000001", "size": 11}]}' "$stage_dir" >"$data/batches/evil.json"
run 1 restore evil
check "a crafted restore moves nothing: $output" [ "$(printf '%s' "$output" | tr -d '\r')" = "restored 0, skipped 3 (staged file missing: 3)" ]
run 0 purge evil
check "a crafted purge leaves outside files" [ "$(cat "$root/victim/important.dat")" = "victim" ]
check "a crafted purge leaves files named like staged ones" [ "$(cat "$root/victim/00000000")" = "victim" ]
check "a crafted purge leaves another batch's files" [ "$(cat "$data/staging/20261215-102030/00000001")" = "second file" ]
check "the crafted batch is gone" [ ! -e "$data/batches/evil.json" ]

# Valid-looking originals in the Windows folder and outside every location:
# nothing is created there, not even a folder.
windows_dir="$WINEPREFIX/drive_c/windows"
rm -rf "$windows_dir/ravel-planted" "$WINEPREFIX/drive_c/ravel-cli-elsewhere"
mkdir -p "$data/staging/crafted"
printf 'dll' >"$data/staging/crafted/00000000"
printf 'txt' >"$data/staging/crafted/00000001"
printf '{"id": "crafted", "createdAt": "2026-12-16T00:00:00Z", "entries": [
  {"orig": "C:\\\\windows\\\\ravel-planted\\\\deep\\\\x.dll", "staged": "C:\\\\ravel-cli-test\\\\appdata\\\\Ravelmoss\\\\staging\\\\crafted\\\\00000000", "size": 3},
  {"orig": "C:\\\\ravel-cli-elsewhere\\\\a\\\\b\\\\c.txt", "staged": "C:\\\\ravel-cli-test\\\\appdata\\\\Ravelmoss\\\\staging\\\\crafted\\\\00000001", "size": 3}]}' >"$data/batches/crafted.json"
run 1 restore crafted
check "crafted originals are refused with the reason: $output" [ "$(printf '%s' "$output" | tr -d '\r')" = "restored 0, skipped 2 (not in a restorable place: 2)" ]
check "nothing is created in the Windows folder" [ ! -e "$windows_dir/ravel-planted" ]
check "nothing is created outside every location" [ ! -e "$WINEPREFIX/drive_c/ravel-cli-elsewhere" ]
check "the staged files stay" [ "$(cat "$data/staging/crafted/00000000")" = "dll" ]
run 0 purge crafted

run 3 purge nosuch
run 2 restore
run 2 batches --everything
run 0 purge 20261215-102030
check "purge removes the manifest" [ ! -e "$data/batches/20261215-102030.json" ]
check "purge removes the staging folder" [ ! -e "$data/staging/20261215-102030" ]
run 0 batches --json
check "no batches remain: $output" [ "$(printf '%s' "$output" | tr -d '\r')" = "[]" ]
echo "cli batch commands: ok"
