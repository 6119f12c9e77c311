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
  -font "$font" -pointsize 28 -fill black \
  -annotate +159+154 'Version:1.0.0.21' -annotate +215+219 'Device:1' "$out/settings_page.png"
# Nine-part stretch of picture $1 (border $2) to $3 x $4, into $5.
nine() {
  local img=$1 b=$2 w=$3 h=$4 dst=$5 iw ih
  iw=$(identify -format %w "$img"); ih=$(identify -format %h "$img")
  local xs=(0 "$b" $((iw - b))) ys=(0 "$b" $((ih - b))) sw=("$b" $((iw - 2 * b)) "$b") sh=("$b" $((ih - 2 * b)) "$b")
  local tw=("$b" $((w - 2 * b)) "$b") th=("$b" $((h - 2 * b)) "$b") rows=() r c
  for r in 0 1 2; do
    for c in 0 1 2; do
      convert "$img" -crop "${sw[c]}x${sh[r]}+${xs[c]}+${ys[r]}" +repage -resize "${tw[c]}x${th[r]}!" "$dst.$r$c.png"
    done
    convert "$dst.${r}0.png" "$dst.${r}1.png" "$dst.${r}2.png" -background none +append "$dst.row$r.png"
    rows+=("$dst.row$r.png")
  done
  convert "${rows[@]}" -background none -append "$dst"
}
# The message box with YES and NO, the hover state on YES; and a balloon tip.
crop "$p/img_button.png" 100x30+0+0 "$p/button0.png"
crop "$p/img_button.png" 100x30+100+0 "$p/button1.png"
nine "$p/img_msgbox_bkg.png" 30 380 200 "$p/msgbox.png"
nine "$p/img_tip_bk.png" 6 190 44 "$p/tip.png"
sans=/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf
convert -size 420x300 xc:'#6b7280' "$p/msgbox.png" -geometry +20+20 -composite \
  "$p/button1.png" -geometry +90+160 -composite "$p/button0.png" -geometry +230+160 -composite \
  -font "$sans" -fill '#141414' -pointsize 15 -gravity north -annotate +0+37 'Update' \
  -pointsize 14 -annotate +0+100 'A new version is available. Install it now?' \
  -annotate -70+166 'YES' -annotate +70+166 'NO' -gravity northwest \
  "$p/tip.png" -geometry +120+240 -composite "$p/img_tip_arrow_top.png" -geometry +140+233 -composite \
  -fill white -annotate +130+252 'Switch the display unit' "$out/dialogs.png"
echo "$out/dialogs.png"
echo "$out/main_page.png $out/main_page_other.png $out/settings_page.png"
