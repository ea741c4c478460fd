#!/usr/bin/env bash
# Makes the 64 x 64 PNG of each icon from its SVG, for the window's own icon and for desktops
# that take no SVG. Run it after changing an icon; the PNGs are kept in the repository.
#   packaging/icons/make_png.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
. "$top/cmake/packages.sh"
pc_install_missing librsvg2-bin
cd "$top/packaging/icons"
for svg in *.svg; do
    rsvg-convert --width 64 --height 64 --format png --output "${svg%.svg}.png" "$svg"
    echo "wrote packaging/icons/${svg%.svg}.png"
done
