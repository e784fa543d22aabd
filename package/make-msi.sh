#!/usr/bin/env bash
# Builds the Windows Installer package from ravelmoss.wxs with wixl.
#   make-msi.sh OUT.msi VERSION BIN_DIR PUBLISHER_URL
# wixl reads its sources by plain names from the folder it runs in, so the
# two programs, the icon and the source are gathered in a folder first.
set -euo pipefail
out=$1 version=$2 bin=$3 url=$4
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$bin/Ravelmoss.exe" "$bin/ravelmoss-cli.exe" "$here/../resources/ravelmoss.ico" "$here/ravelmoss.wxs" "$stage/"
(cd "$stage" && wixl --arch x64 -D Version="$version" -D PublisherUrl="$url" -o "$stage/package.msi" ravelmoss.wxs)
mkdir -p "$(dirname "$out")"
mv "$stage/package.msi" "$out"
