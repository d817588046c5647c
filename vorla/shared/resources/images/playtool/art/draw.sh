#!/bin/sh
# Draws the play-window pictures from their artwork:
#   draw.sh <build>/bin/pellix-drawart
set -e
cd "$(dirname "$0")"
grep -v '^#' icons.txt | while IFS="$(printf '\t')" read -r out svg; do
  mkdir -p "../$(dirname "$out")"
  "$1" "$svg" "../$out" 32x32
done
"$1" waiting.svg ../cloud_waiting.gif 80x80@12
