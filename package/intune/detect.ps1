# Intune remediation, detection script: exits 1 (so that Intune runs
# remediate.ps1) when a clean of the recommended categories would free more
# than $ThresholdBytes, else 0. Runs as SYSTEM or as the user, 64-bit.
$ThresholdBytes = 2GB

$cli = Join-Path $env:ProgramFiles 'Ravelmoss\ravelmoss-cli.exe'
if (-not (Test-Path -LiteralPath $cli)) {
    Write-Output 'Ravelmoss is not installed'
    exit 0
}
$scan = & $cli scan --json | Out-String | ConvertFrom-Json
if ($LASTEXITCODE -ne 0) {
    Write-Output "ravelmoss-cli scan failed with exit code $LASTEXITCODE"
    exit 0
}
# The ticked categories are the ones "clean --recommended" takes.
$freeable = ($scan | Where-Object { $_.checked } | Measure-Object -Property size -Sum).Sum
if ($null -eq $freeable) { $freeable = 0 }
Write-Output "Ravelmoss could free $freeable bytes"
if ($freeable -gt $ThresholdBytes) { exit 1 }
exit 0
