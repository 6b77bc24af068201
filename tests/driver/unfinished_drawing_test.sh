#!/usr/bin/env bash
# A drawing still rendering in slices when its time is up must fail the run and say so, never pass off the part
# drawn so far as the picture. Many large blurs keep the render busy for seconds; it is given a tenth of one.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">'
  echo '<filter id="blur"><feGaussianBlur stdDeviation="60"/></filter>'
  for i in $(seq 0 1999); do
    echo "<circle cx=\"$((100 + i % 200))\" cy=\"$((100 + i % 190))\" r=\"90\" fill=\"#808080\" filter=\"url(#blur)\" opacity=\"0.5\"/>"
  done
  echo '</svg>'
} >"$work/drawing.svg"
echo '<title>Framed</title><p>Before</p><iframe src="drawing.svg" width="400" height="400"></iframe>' >"$work/page.html"

failures=0
for command in "render file://$work/drawing.svg $work/out.ppm" "layout file://$work/page.html" "text file://$work/page.html"; do
  # shellcheck disable=SC2086
  said=$("$drive" $command --size 400x400 --slice-wait 0.1 2>&1 >/dev/null)
  code=$?
  if [[ $code != 1 || $said != *"still rendering"* ]]; then
    echo "FAIL: ${command%% *} gave exit $code and said: $said"
    failures=$((failures + 1))
  fi
done
echo "$((3 - failures)) passed, $failures failed"
[[ $failures == 0 ]]
