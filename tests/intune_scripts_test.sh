#!/usr/bin/env bash
# The Intune remediation pair runs exactly the commands the README names,
# on the console program where the installer puts it, and the detection
# script reads fields that "scan --json" really prints.
#   intune_scripts_test.sh INTUNE_DIR WXS CLI
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
dir=$1 wxs=$2 cli_unix=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# commands FILE: the lines that run the program ("& $cli ...").
commands() { grep -E '^\s*(\$[a-z]+ = )?& \$cli' "$1" | sed -E 's/^\s+//'; }

[ "$(commands "$dir/detect.ps1")" = '$scan = & $cli scan --json | Out-String | ConvertFrom-Json' ] ||
  fail "detect.ps1 runs: $(commands "$dir/detect.ps1")"
[ "$(commands "$dir/remediate.ps1")" = '& $cli clean --recommended --yes' ] ||
  fail "remediate.ps1 runs: $(commands "$dir/remediate.ps1")"

# Both find the program where the MSI installs it: Program Files\<INSTALLDIR>\<file>.
folder=$(grep -o '<Directory Id="INSTALLDIR" Name="[^"]*"' "$wxs" | sed 's/.*Name="//; s/"$//')
file=$(grep -o '<File Id="RavelmossCliExe" Name="[^"]*"' "$wxs" | sed 's/.*Name="//; s/"$//')
for script in detect.ps1 remediate.ps1; do
  grep -qF "\$cli = Join-Path \$env:ProgramFiles '$folder\\$file'" "$dir/$script" ||
    fail "$script does not look for $folder\\$file in Program Files"
done

# The fields detect.ps1 reads are in every category of the real output.
grep -qF 'Where-Object { $_.checked }' "$dir/detect.ps1" || fail "detect.ps1 no longer sums the ticked categories"
grep -qF 'Measure-Object -Property size -Sum' "$dir/detect.ps1" || fail "detect.ps1 no longer sums size"
cli="Z:$(printf '%s' "$cli_unix" | tr / '\\')"
scan=$(wine "$cli" scan --json </dev/null 2>/dev/null | tr -d '\r')
rows=$(printf '%s\n' "$scan" | grep -c '"id": ') || true
[ "$rows" -ge 12 ] || fail "scan --json lists $rows categories, fewer than the twelve built in"
for field in checked size; do
  count=$(printf '%s\n' "$scan" | grep -c "\"$field\": ") || true
  [ "$count" = "$rows" ] || fail "scan --json prints \"$field\" for $count of $rows categories"
done
echo "intune scripts: ok"
