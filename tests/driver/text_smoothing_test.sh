#!/usr/bin/env bash
# Black text on white, drawn under each setting of the device's font quality. Smoothing for the colour stripes of the
# screen gives the edges of the glyphs pixels whose red, green and blue differ; grey smoothing keeps every pixel grey,
# and no smoothing keeps it black or white. The screen's 16-bit pixels let grey channels differ by a few steps.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo '<body style="margin:4px;background:#fff;color:#000;font:16px serif">Smooth edges of a line of text: AVWxyz</body>' \
  >"$work/text.html"
# A device made by a first run, to which each case adds its settings.
if ! said=$(TORVI_DEVICE=$work/new "$drive" render "file://$work/text.html" "$work/first.ppm" --size 320x40 2>&1); then
  echo "FAIL: the first render failed: $said"
  exit 1
fi

# The largest difference between the channels of a pixel, and the number of pixels that are neither black nor white.
measure() {
  python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
header = data.split(b"\n", 3)
pixels = header[3]
spread = in_between = 0
for i in range(0, len(pixels), 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    spread = max(spread, max(r, g, b) - min(r, g, b))
    in_between += any(8 < c < 247 for c in (r, g, b))
print(spread, in_between)
EOF
}

failed=0
cases=0
# setting | smoothing expected
while IFS='|' read -r setting expected; do
  cases=$((cases + 1))
  device=$work/device$cases
  cp -r "$work/new" "$device"
  case $setting in
    none) ;;
    smoothing-key) printf '\n[HKLM\\System\\GDI\\Fontsmoothing]\n' >>"$device/registry.txt" ;;
    *) sed -i "/^\[HKLM\\\\Software\\\\Torvi\\\\Defaults\]$/a FontQuality=$setting" "$device/registry.txt" ;;
  esac
  if ! said=$(TORVI_DEVICE=$device "$drive" render "file://$work/text.html" "$work/out.ppm" --size 320x40 2>&1); then
    echo "FAIL: the render with $setting failed: $said"
    failed=$((failed + 1))
    continue
  fi
  read -r spread in_between <<<"$(measure "$work/out.ppm")"
  case $expected in
    stripes) ok=$(((spread >= 64) && (in_between > 0))) ;;
    grey) ok=$(((spread <= 12) && (in_between > 0))) ;;
    sharp) ok=$(((spread <= 12) && (in_between == 0))) ;;
  esac
  if [[ $ok != 1 ]]; then
    echo "FAIL: with $setting the text is not smoothed as $expected: channels differ by up to $spread, $in_between pixels between black and white"
    failed=$((failed + 1))
  fi
done <<'EOF'
none|stripes
5|stripes
6|stripes
7|stripes
4|grey
0x10004|grey
smoothing-key|grey
3|sharp
EOF
echo "$((cases - failed)) passed, $failed failed"
[[ $failed == 0 ]]
