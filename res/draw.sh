#!/usr/bin/env bash
# Draws the program's pictures from the SVG sources in svg/. The PNGs are
# committed, so building never needs this; run it after changing an SVG.
# Needs rsvg-convert (librsvg2-bin), ImageMagick (imagemagick) and the DejaVu
# fonts (fonts-dejavu-core) that the lettering names.
set -euo pipefail
cd "$(dirname "$0")"
CONVERT=/usr/bin/convert   # ImageMagick's, not whatever else is first on PATH
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Full pictures: 24-bit colour, no alpha channel.
for name in Go Stop Logo Banner; do
    rsvg-convert "svg/$name.svg" -o "$tmp/$name.png"
    "$CONVERT" "$tmp/$name.png" -background white -alpha remove -alpha off -strip "PNG24:$name.png"
done

# Menu images: 16 x 16 with transparency.
for name in SaveList PrintList Exit Languages Help About; do
    rsvg-convert -w 16 -h 16 "svg/$name.svg" -o "$tmp/$name.png"
    "$CONVERT" "$tmp/$name.png" -strip "PNG32:$name.png"
done

# Program icon: the window's 32 x 32 and the sizes of the desktop icon theme.
rsvg-convert -w 32 -h 32 svg/vortello.svg -o "$tmp/vortello.png"
"$CONVERT" "$tmp/vortello.png" -strip PNG32:vortello.png
mkdir -p icons
for size in 16 32 48 64 128 256; do
    mkdir -p "icons/$size"
    rsvg-convert -w $size -h $size svg/vortello.svg -o "$tmp/icon.png"
    "$CONVERT" "$tmp/icon.png" -strip "PNG32:icons/$size/vortello.png"
done
cp svg/vortello.svg icons/vortello.svg
