#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick (Debian's imagemagick) and
# writes them beside this script: the application picture and its reverse,
# the tile picture (256 x 256), the three 16 x 16 menu pictures, and the
# application icon file with its seven sizes. The outputs are committed;
# run this again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")"
source ../scripts/lib/common.sh
ensure_packages imagemagick

BLUE='#2F7BFF'  # (47, 123, 255)
WHITE='#FFFFFF'
# 8-bit RGBA, non-interlaced, without time stamps so that a redraw of an
# unchanged picture gives the same bytes.
PNG_OPTS=(-depth 8 -interlace none -define png:exclude-chunks=date,time,tIME -strip)

# A four-pointed sparkle as a polygon: centre, outer radius.
sparkle() {
  awk -v cx="$1" -v cy="$2" -v r="$3" 'BEGIN {
    pi = atan2(0, -1); s = ""
    for (i = 0; i < 8; i++) {
      a = i * pi / 4; rr = (i % 2) ? r * 0.3 : r
      s = s sprintf("%.1f,%.1f ", cx + rr * sin(a), cy - rr * cos(a))
    }
    print "polygon " s
  }'
}

# The broom and two sparkles in colour $1 over a rounded square in $2,
# 256 x 256, transparent outside the square.
draw_broom() {
  local ink=$1 ground=$2 out=$3
  convert -size 256x256 xc:none \
    -fill "$ground" -stroke none -draw "roundrectangle 8,8 247,247 52,52" \
    -stroke "$ink" -strokewidth 16 -fill none -draw "line 186,38 128,116" \
    -stroke none -fill "$ink" -draw "polygon 142,116 108,90 98,106 132,132" \
    -fill "$ink" -draw "polygon 138,138 100,110 38,160 108,214" \
    -stroke "$ground" -strokewidth 5 -draw "line 110,130 70,182" -draw "line 124,142 92,200" \
    -stroke none -fill "$ink" -draw "$(sparkle 186 178 32)" -draw "$(sparkle 70 72 22)" \
    "${PNG_OPTS[@]}" "PNG32:$out"
}

draw_broom "$WHITE" "$BLUE" app.png
draw_broom "$BLUE" "$WHITE" tile.png

# Menu pictures: drawn at 64 x 64 and reduced, so that their edges are smooth.
menu_picture() {
  local out=$1
  shift
  convert -size 64x64 xc:none -fill none -stroke "$BLUE" -strokewidth 6 "$@" \
    -resize 16x16 "${PNG_OPTS[@]}" "PNG32:$out"
}
menu_picture menu-file.png -draw "polyline 6,52 6,12 24,12 30,20 58,20 58,52 6,52" -draw "line 6,28 58,28"
menu_picture menu-settings.png -draw "circle 32,32 32,42" \
  -strokewidth 8 -draw "circle 32,32 32,50" \
  -strokewidth 9 -draw "line 32,4 32,14" -draw "line 32,50 32,60" -draw "line 4,32 14,32" -draw "line 50,32 60,32" \
  -draw "line 12,12 19,19" -draw "line 45,45 52,52" -draw "line 12,52 19,45" -draw "line 45,19 52,12"
menu_picture menu-help.png -draw "circle 32,32 32,60" \
  -draw "arc 22,13 42,33 180,400" -draw "polyline 40,29 32,35 32,41" \
  -fill "$BLUE" -stroke none -draw "circle 32,50 32,54"

# The application icon: seven sizes of the application picture, 32-bit.
sizes=(16 24 32 48 64 128 256)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
layers=()
for s in "${sizes[@]}"; do
  convert app.png -filter Lanczos -resize "${s}x${s}" "${PNG_OPTS[@]}" "PNG32:$tmp/app-$s.png"
  layers+=("$tmp/app-$s.png")
done
convert "${layers[@]}" ravelmoss.ico
echo "drew app.png tile.png menu-file.png menu-settings.png menu-help.png ravelmoss.ico"
