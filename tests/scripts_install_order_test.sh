#!/usr/bin/env bash
# Every script installs all it uses before it uses any of it, as on a fresh
# machine, checked here without uninstalling anything. Stand-ins at the
# front of PATH make every Debian package look absent to dpkg-query until a
# script asks apt-get for it; apt-get records the request and installs
# nothing; each packaged tool records its use and does nothing (Xvfb alone
# runs for real, since the scripts wait for its socket). A use of a tool
# before the packages it needs were asked for is a fault.
#   scripts_install_order_test.sh [SCRIPT...]   (default: all of them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/bin"
export ORDER_LOG=$fake/log ORDER_INSTALLED=$fake/installed

# The packages each tool needs, including what the tool runs: a build needs
# the cross compiler and the libraries, the tests run under Wine on a
# display and one of them builds the MSI, the packages target runs wixl.
declare -A needs=(
  [cmake]="cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools nlohmann-json3-dev googletest python3"
  [cmake-packages]="wixl"
  [ctest]="cmake wine wine64 xvfb wixl"
  [wine]="wine wine64" [wineserver]="wine" [wineboot]="wine"
  [Xvfb]="xvfb" [xdotool]="xdotool" [import]="imagemagick" [convert]="imagemagick"
  [python3]="python3" [wixl]="wixl"
)

cat >"$fake/bin/dpkg-query" <<'STUB'
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE: installed only once apt-get was asked for it.
package=${!#}
grep -qx "$package" "$ORDER_INSTALLED" 2>/dev/null && printf 'install ok installed'
exit 0
STUB
cat >"$fake/bin/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$ORDER_LOG"
if [ "${*: -1}" != update ]; then
  for a in "$@"; do [[ $a == -* || $a == install ]] || echo "$a" >>"$ORDER_INSTALLED"; done
fi
STUB
cat >"$fake/bin/id" <<'STUB'
#!/bin/bash
[ "$1" = -u ] && { echo 0; exit 0; }  # as root, so that the scripts install
exec /usr/bin/id "$@"
STUB
for tool in "${!needs[@]}"; do
  [ "$tool" = cmake-packages ] && continue
  cat >"$fake/bin/$tool" <<STUB
#!/bin/bash
echo "use $tool \$*" >>"\$ORDER_LOG"
STUB
done
# Xvfb for real; xdotool finds a window, so that the screenshot goes on.
printf '#!/bin/bash\necho "use Xvfb $*" >>"$ORDER_LOG"\nexec %s "$@"\n' "$(command -v Xvfb || echo /usr/bin/Xvfb)" >"$fake/bin/Xvfb"
printf '#!/bin/bash\necho "use xdotool $*" >>"$ORDER_LOG"\necho 1\n' >"$fake/bin/xdotool"
chmod +x "$fake/bin"/*

scripts=("$@")
((${#scripts[@]})) || scripts=(scripts/build scripts/test scripts/run scripts/screenshot scripts/bench scripts/package
  resources/draw-artwork.sh)
faults=0
for script in "${scripts[@]}"; do
  : >"$ORDER_LOG"
  : >"$ORDER_INSTALLED"
  # A build folder and a Wine prefix of the script's own, outside the tree.
  RAVEL_BUILD_DIR=$fake/build RAVEL_DIST_DIR=$fake/dist RAVEL_WINEPREFIX=$fake/prefix DISPLAY= RAVEL_DISPLAY= \
    PATH="$fake/bin:$PATH" timeout 120 bash "$root/$script" </dev/null >"$fake/out" 2>&1 || true
  asked=()
  used=0
  first_use=""
  declare -A reported=()
  before=$faults
  while read -r kind tool args; do
    if [ "$kind" = apt-get ]; then
      asked+=($tool $args)
      if [ -n "$first_use" ] && [ "$tool" != update ]; then
        echo "FAIL: $script asks apt-get for more ($args) after it began using its tools (with $first_use)" >&2
        faults=$((faults + 1))
      fi
      continue
    fi
    [ -n "$first_use" ] || first_use=$tool
    used=$((used + 1))
    wanted=${needs[$tool]}
    [ "$tool" = cmake ] && [[ " $args " == *" --target packages "* ]] && wanted+=" ${needs[cmake-packages]}"
    for package in $wanted; do
      if [[ " ${asked[*]} " != *" $package "* ]] && [ -z "${reported[$tool $package]:-}" ]; then
        reported[$tool $package]=1
        echo "FAIL: $script uses $tool before installing $package" >&2
        faults=$((faults + 1))
      fi
    done
  done <"$ORDER_LOG"
  unset reported
  if ((used == 0)); then
    echo "FAIL: $script used no packaged tool; its output:" >&2
    sed 's/^/  /' "$fake/out" >&2
    faults=$((faults + 1))
  fi
  ((faults > before)) || echo "$script: installs before it uses ($used uses of packaged tools)"
done

# A display that cannot start is a failure at once, in the server's own
# words, not after a long wait.
printf '#!/bin/bash\necho "Fatal server error: (EE) no screens found" >&2\nexit 1\n' >"$fake/bin/Xvfb"
printf 'xvfb\n' >"$ORDER_INSTALLED"
start=$SECONDS
if (PATH="$fake/bin:$PATH" RAVEL_DISPLAY= bash -c "source '$root/scripts/lib/common.sh'; start_xvfb") 2>"$fake/out"; then
  echo "FAIL: start_xvfb succeeded with a server that cannot start" >&2
  faults=$((faults + 1))
elif ! grep -q "no screens found" "$fake/out" || ((SECONDS - start > 10)); then
  echo "FAIL: start_xvfb took $((SECONDS - start)) s and said: $(cat "$fake/out")" >&2
  faults=$((faults + 1))
else
  echo "a display that cannot start: fails at once, saying \"$(grep -m1 'no screens' "$fake/out" | sed 's/^ *//')\""
fi
((faults == 0))
