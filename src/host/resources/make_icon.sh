#!/bin/sh
# Draws the application icon, corvane-http.ico (an envelope on a blue tile, 16, 32 and 48
# pixels), with ImageMagick. The icon is checked in; run this only to change it.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 32 48; do
    edge=$((size - 1))
    radius=$((size / 6))
    /usr/bin/convert -size "${size}x${size}" xc:none \
        -fill '#1f5fa8' -draw "roundrectangle 0,0 $edge,$edge $radius,$radius" \
        -fill white -stroke '#1f5fa8' -strokewidth "$((size / 16 + 1))" \
        -draw "rectangle $((size / 6)),$((size * 3 / 10)) $((size * 5 / 6)),$((size * 3 / 4))" \
        -fill none -draw "polyline $((size / 6)),$((size * 3 / 10)) $((size / 2)),$((size * 11 / 20)) $((size * 5 / 6)),$((size * 3 / 10))" \
        "$tmp/$size.png"
done
/usr/bin/convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" corvane-http.ico
