#!/usr/bin/env bash
# A drawing whose first slice outlasts its time, while an image that it holds loads during the walk, is still shown:
# the run that the load cuts short asks for another paint, which draws it whole. The image comes first and costly
# blurs follow, so that the slice runs out after the image has loaded.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

{
  echo '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200">'
  echo '<filter id="blur"><feGaussianBlur stdDeviation="30"/></filter>'
  echo '<image width="20" height="20" xlink:href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGP4z8AARwzEcQCukw/x0F8jngAAAABJRU5ErkJggg=="/>'
  for i in $(seq 0 399); do
    echo "<circle cx=\"$((50 + i % 100))\" cy=\"$((50 + i % 90))\" r=\"40\" fill=\"#808080\" filter=\"url(#blur)\" opacity=\"0.5\"/>"
  done
  echo '<rect x="150" y="150" width="50" height="50" fill="#0000ff"/></svg>'
} >"$work/drawing.svg"

if ! said=$("$drive" render "file://$work/drawing.svg" "$work/out.ppm" --size 200x200 2>&1); then
  echo "FAIL: the render failed: $said"
  exit 1
fi
# The picture's pixels follow a header of 15 bytes; (175, 175) lies in the blue square, (2, 2) in the image, on which
# the blurs still lay a faint grey.
pixel() { od -An -tu1 -j $((15 + ($2 * 200 + $1) * 3)) -N3 "$work/out.ppm"; }
near() {
  local -a got want=($3 $4 $5)
  read -ra got <<<"$(pixel "$1" "$2")"
  for c in 0 1 2; do (((got[c] - want[c]) ** 2 <= 32 * 32)) || return 1; done
}
failed=0
for probe in "175 175 0 0 255" "2 2 255 0 0"; do
  read -r x y r g b <<<"$probe"
  if ! near "$x" "$y" "$r" "$g" "$b"; then
    echo "FAIL: the pixel at $x,$y is $(pixel "$x" "$y"), not $r $g $b"
    failed=$((failed + 1))
  fi
done
echo "$((2 - failed)) passed, $failed failed"
[[ $failed == 0 ]]
