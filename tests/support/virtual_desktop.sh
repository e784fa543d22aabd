#!/usr/bin/env bash
# Makes the named test programs run inside a Wine virtual desktop of their
# own, through Wine's per-program Explorer setting. Such a desktop has a
# taskbar with a notification area, which a bare X display lacks.
#   virtual_desktop.sh PROGRAM.exe...
set -euo pipefail
for program in "$@"; do
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\Explorer" /v Desktop /d ravel-tests /f >/dev/null 2>&1
done
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v ravel-tests /d 1360x960 /f >/dev/null 2>&1
