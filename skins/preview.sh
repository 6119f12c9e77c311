#!/usr/bin/env bash
# Renders the theme's SVG sources and composes both pages of the main window (background and
# pictures at their rectangles, the settings texts in black as the window draws them) so the
# artwork can be looked at as a whole. Needs rsvg-convert and ImageMagick; not part of the build.
#   skins/preview.sh <output folder>
set -euo pipefail
src=$(cd "$(dirname "$0")/theme1" && pwd)
out=${1:?output folder}
mkdir -p "$out/png"
for svg in "$src"/*.svg; do
  rsvg-convert --format png --output "$out/png/$(basename "${svg%.svg}").png" "$svg"
done
p=$out/png
crop() { convert "$1" -crop "$2" +repage "$3"; }  # one state slice of a button
crop "$p/img_close.png" 26x25+0+0 "$p/close0.png"
crop "$p/img_close.png" 26x25+26+0 "$p/close1.png"
crop "$p/img_set.png" 28x28+0+0 "$p/set0.png"
crop "$p/img_set.png" 28x28+28+0 "$p/set1.png"
crop "$p/img_return.png" 28x28+0+0 "$p/return0.png"
# The window, over a mid-grey desktop so the soft edge shows.
convert -size 540x390 xc:'#6b7280' "$p/img_bkg.png" -geometry +20+20 -composite \
  "$p/close0.png" -geometry +471+34 -composite "$p/set0.png" -geometry +426+32 -composite \
  "$p/img_led_on.png" -geometry +44+32 -composite "$p/img_temp_type1.png" -geometry +104+126 -composite \
  "$p/img_dev_cpu.png" -geometry +225+309 -composite "$out/main_page.png"
convert -size 540x390 xc:'#6b7280' "$p/img_bkg.png" -geometry +20+20 -composite \
  "$p/close1.png" -geometry +471+34 -composite "$p/set1.png" -geometry +426+32 -composite \
  "$p/img_led_off.png" -geometry +44+32 -composite "$p/img_temp_type2.png" -geometry +104+126 -composite \
  "$p/img_dev_gpu.png" -geometry +225+309 -composite "$out/main_page_other.png"
font=/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf
convert -size 540x390 xc:'#6b7280' "$p/img_bkg.png" -geometry +20+20 -composite \
  "$p/close0.png" -geometry +471+34 -composite "$p/return0.png" -geometry +426+32 -composite \
  "$p/img_FAQ.png" -geometry +159+260 -composite \
  -font "$font" -pointsize 26 -fill black \
  -annotate +159+154 'Version:1.0.0.21' -annotate +215+219 'Device:1' "$out/settings_page.png"
echo "$out/main_page.png $out/main_page_other.png $out/settings_page.png"
