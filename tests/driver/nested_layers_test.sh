#!/usr/bin/env bash
# A drawing that nests filters or group opacity ten thousand deep draws within the device's memory, and what the
# outer groups do to it still shows: dilating a small square over the whole region fills it, and fading it leaves a
# paler green.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device
mkdir -p "$TORVI_DEVICE"
printf '[HKLM\\Software\\Torvi\\MemoryLimits]\nHeapLimit=67108864\nAllocLimit=67108864\n\n' >"$TORVI_DEVICE/registry.txt"

python3 - "$work" <<'PY'
import sys
head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
square = '<rect x="10" y="10" width="20" height="20" fill="#008000"/>'
with open(sys.argv[1] + "/filters.svg", "w") as out:
    out.write(head % (800, 600) + '<filter id="m" x="0" y="0" width="800" height="600" filterUnits="userSpaceOnUse">'
              '<feMorphology operator="dilate" radius="1000"/></filter>'
              + '<g filter="url(#m)">' * 10000 + square + '</g>' * 10000 + '</svg>')
with open(sys.argv[1] + "/faded.svg", "w") as out:
    out.write(head % (200, 200) + '<g opacity="0.99">' * 10000 + square + '</g>' * 10000 + '</svg>')
PY

# Prints the red, green and blue of the pixel at X, Y of a binary PPM.
pixel() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
width = int(fields[1])
offset = at + 1 + (int(sys.argv[3]) * width + int(sys.argv[2])) * 3
print(*data[offset:offset + 3])
PY
}

failures=0
check() {  # NAME SIZE X Y PYTHON-CONDITION-ON-r-g-b
  local said code rgb
  said=$(timeout 60 "$drive" render "file://$work/$1.svg" "$work/$1.ppm" --size "$2" 2>&1)
  code=$?
  rgb=$([[ $code == 0 ]] && pixel "$work/$1.ppm" "$3" "$4")
  if [[ $code != 0 ]] || ! python3 -c "r, g, b = map(int, '$rgb'.split()); assert $5" 2>/dev/null; then
    echo "FAIL: $1 gave exit $code, pixel ($3, $4) '$rgb', and said: $said"
    failures=$((failures + 1))
  fi
}
check filters 480x800 240 300 "g > 100 and r < 40 and b < 40"
check faded 200x200 20 20 "120 < g < 250 and r > 10 and r == b"
[[ $failures == 0 ]] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
