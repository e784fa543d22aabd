#!/usr/bin/env bash
# The Windows Installer package under Wine's msiexec, in the test prefix:
# a quiet install puts both programs in Program Files\Ravelmoss with a
# Start-menu shortcut, one Programs and Features entry and the event log
# source naming the console program; the installed console program runs; a newer package replaces it in place and an older
# one is refused; a quiet uninstall takes it all away and leaves the data
# folder, staged files included, as it was.
#   msi_install_test.sh PACKAGE.msi VERSION BIN_DIR MAKE_MSI PUBLISHER_URL
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
msi=$1 version=$2 bin=$3 make_msi=$4 url=$5

winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
msiexec() { wine msiexec "$@" </dev/null >/dev/null 2>&1; }
# ravelmoss_keys ROOT NAME: "key<TAB>value of NAME" for each key under ROOT
# that is named Ravelmoss (DisplayName or ProductName).
ravelmoss_keys() {
  wine reg query "$1" /s 2>/dev/null | tr -d '\r' | awk -F '    ' -v want="$2" '
    /^HKEY_/ { key = $0; next }
    ($2 == "DisplayName" || $2 == "ProductName") && $4 == "Ravelmoss" { named[key] = 1 }
    $2 == want { value[key] = $4 }
    END { for (k in named) print k "\t" value[k] }'
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
entries() { ravelmoss_keys "$uninstall_key" DisplayVersion; }
entry_value() { ravelmoss_keys "$uninstall_key" "$1" | cut -f2; }

programs="$WINEPREFIX/drive_c/Program Files/Ravelmoss"
shortcuts=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Ravelmoss.lnk"
  "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ravelmoss.lnk")
data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Ravelmoss"
work=$(mktemp -d)
planted=("$data/batches/msi-test-20260101-000000.json" "$data/staging/msi-test-20260101-000000/00000000")
cleanup() {
  msiexec /x "$(winpath "$msi")" /qn || true
  [ -f "$work/newer.msi" ] && { msiexec /x "$(winpath "$work/newer.msi")" /qn || true; }
  rm -rf "$work" "${planted[@]}" "$data/staging/msi-test-20260101-000000"
}
trap cleanup EXIT

# A product left by an interrupted run would make this an upgrade.
msiexec /x "$(winpath "$msi")" /qn || true
[ -e "$programs" ] && fail "$programs exists before the install"
[ -z "$(entries)" ] || fail "a Ravelmoss entry exists before the install"

# The user's data folder, with a batch and its staged file.
mkdir -p "$(dirname "${planted[0]}")" "$(dirname "${planted[1]}")"
printf '{"id": "msi-test-20260101-000000", "createdAt": "2026-01-01T00:00:00Z", "entries": []}' >"${planted[0]}"
printf 'staged bytes' >"${planted[1]}"

msiexec /i "$(winpath "$msi")" /qn || fail "the quiet install failed"
for f in Ravelmoss.exe ravelmoss-cli.exe; do
  cmp -s "$programs/$f" "$bin/$f" || fail "$f is not installed as built"
done
found=0
for s in "${shortcuts[@]}"; do [ -f "$s" ] && found=$((found + 1)); done
[ "$found" = 1 ] || fail "expected one Start-menu shortcut, found $found"
[ "$(entries | wc -l)" = 1 ] || fail "expected one Programs and Features entry: $(entries)"
[ "$(entries | cut -f2)" = "$version" ] || fail "the entry names version $(entries | cut -f2), not $version"
[ "$(entry_value Publisher)" = "Tazu Software" ] || fail "publisher: $(entry_value Publisher)"
[ "$(entry_value URLInfoAbout)" = "$url" ] || fail "URLInfoAbout: $(entry_value URLInfoAbout)"
[ "$(entry_value InstallLocation)" = 'C:\Program Files\Ravelmoss\' ] || fail "InstallLocation: $(entry_value InstallLocation)"
icon=$(ravelmoss_keys 'HKLM\Software\Classes\Installer\Products' ProductIcon | cut -f2)
[[ $icon == *'\ravelmoss.ico' ]] || fail "no product icon: $icon"

# The event log source names the installed console program, which holds the messages.
source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Ravelmoss'
source_value() { wine reg query "$source_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -F '    ' -v want="$1" '$2 == want { print $3 "\t" $4 }'; }
[[ "$(source_value EventMessageFile)" == *$'\tC:\\Program Files\\Ravelmoss\\ravelmoss-cli.exe' ]] ||
  fail "EventMessageFile: $(source_value EventMessageFile)"
[ "$(source_value TypesSupported)" = $'REG_DWORD\t0x7' ] || fail "TypesSupported: $(source_value TypesSupported)"

installed_version=$(wine 'C:\Program Files\Ravelmoss\ravelmoss-cli.exe' --version </dev/null 2>&1 | tr -d '\r')
[ "$installed_version" = "ravelmoss-cli $version" ] || fail "the installed program says: $installed_version"

# A newer package of the same product replaces this one in place; an older
# one is refused while the newer is there.
IFS=. read -r major minor patch <<<"$version"
newer_version="$major.$minor.$((patch + 1))"
bash "$make_msi" "$work/newer.msi" "$newer_version" "$bin" "$url"
msiexec /i "$(winpath "$work/newer.msi")" /qn || fail "the upgrade failed"
[ "$(entries | wc -l)" = 1 ] || fail "expected one entry after the upgrade: $(entries)"
[ "$(entries | cut -f2)" = "$newer_version" ] || fail "after the upgrade the entry names $(entries | cut -f2)"
[ -f "$programs/ravelmoss-cli.exe" ] || fail "the upgrade left no console program"
msiexec /i "$(winpath "$msi")" /qn && fail "the older package installed over the newer one"
[ "$(entries | cut -f2)" = "$newer_version" ] || fail "the refused downgrade changed the entry: $(entries)"

msiexec /x "$(winpath "$work/newer.msi")" /qn || fail "the quiet uninstall failed"
[ -e "$programs" ] && fail "the uninstall left $programs"
for s in "${shortcuts[@]}"; do [ -e "$s" ] && fail "the uninstall left $s"; done
[ -z "$(entries)" ] || fail "the uninstall left the entry"
[ -z "$(source_value EventMessageFile)" ] || fail "the uninstall left the event log source"
[ -z "$(ravelmoss_keys 'HKLM\Software\Classes\Installer\Products' ProductIcon)" ] || fail "the uninstall left the product"
[ "$(cat "${planted[1]}")" = "staged bytes" ] || fail "the uninstall touched the staged file"
[ -f "${planted[0]}" ] || fail "the uninstall touched the batch manifest"
echo "msi install, upgrade and uninstall: ok"
