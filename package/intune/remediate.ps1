# Intune remediation, remediation script: cleans the recommended
# categories (what the administrator's DisabledCategories policy forbids is
# skipped). Exit code 1 from the program means some files were in use and
# skipped, which is no failure of the remediation.
$cli = Join-Path $env:ProgramFiles 'Ravelmoss\ravelmoss-cli.exe'
if (-not (Test-Path -LiteralPath $cli)) {
    Write-Output 'Ravelmoss is not installed'
    exit 1
}
& $cli clean --recommended --yes
$code = $LASTEXITCODE
Write-Output "ravelmoss-cli clean exited with $code"
if ($code -le 1) { exit 0 }
exit $code
