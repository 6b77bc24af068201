#!/usr/bin/env bash
# Filtered and faded elements that draw nothing cost next to nothing: ten thousand nested groups that dilate over the
# whole drawing, all of them empty but the innermost few, draw in a few seconds, not in a minute, and the dilation
# still fills the drawing; so do ten thousand empty ones side by side, and ten thousand nested faded groups, which
# took more than ten seconds. A filter that makes something of nothing, such as a flood, still draws for an empty
# group.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

python3 - "$work" <<'PY'
import sys
head = '<svg xmlns="http://www.w3.org/2000/svg" width="480" height="360">'
dilate = ('<filter id="m" x="0" y="0" width="480" height="360" filterUnits="userSpaceOnUse">'
          '<feMorphology operator="dilate" radius="1000"/></filter>')
with open(sys.argv[1] + "/nest.svg", "w") as out:
    out.write(head + dilate + '<g filter="url(#m)">' * 10000 + '<rect x="10" y="10" width="20" height="20" fill="#008000"/>'
              + '</g>' * 10000 + '</svg>')
with open(sys.argv[1] + "/siblings.svg", "w") as out:
    out.write(head + dilate + '<g filter="url(#m)"/>' * 10000 + '<rect x="400" y="300" width="20" height="20" fill="#008000"/>'
              + '</svg>')
with open(sys.argv[1] + "/faded.svg", "w") as out:
    out.write(head + '<g opacity="0.9">' * 10000 + '<rect x="10" y="10" width="20" height="20" fill="#008000"/>'
              + '</g>' * 10000 + '<rect x="400" y="300" width="20" height="20" fill="#008000"/></svg>')
with open(sys.argv[1] + "/flood.svg", "w") as out:
    out.write(head + dilate + '<filter id="f" x="0" y="0" width="480" height="360" filterUnits="userSpaceOnUse">'
              '<feFlood flood-color="#0000ff"/></filter>'
              '<g filter="url(#m)"><g filter="url(#m)"/><g filter="url(#f)"/></g></svg>')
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
while read -r name x y condition; do
  said=$(timeout 10 "$drive" render "file://$work/$name.svg" "$work/$name.ppm" --size 480x800 2>&1)
  code=$?
  rgb=$([[ $code == 0 ]] && pixel "$work/$name.ppm" "$x" "$y")
  if [[ $code != 0 ]] || ! python3 -c "r, g, b = map(int, '$rgb'.split()); assert $condition" 2>/dev/null; then
    echo "FAIL: $name gave exit $code, pixel ($x, $y) '$rgb', and said: $said"
    failures=$((failures + 1))
  fi
done <<'CASES'
nest 400 300 g>100 and r<40 and b<40
siblings 410 310 g>100 and r<40 and b<40
faded 410 310 g>100 and r<40 and b<40
flood 300 300 b>200 and r<40 and g<40
CASES
echo "$((4 - failures)) passed, $failures failed"
[[ $failures == 0 ]]
