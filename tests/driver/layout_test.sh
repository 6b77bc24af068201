#!/usr/bin/env bash
# The box tree that `layout` prints, against trees worked out by hand from the style rules for each page in layout/.
set -uo pipefail
drive=$1
here=$(dirname "$0")/layout
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

# page, expected tree, options
cases=(
  "blocks.html blocks"
  "inlines.html inlines"
  "floats.html floats"
  "tables.html tables"
  "narrow.html narrow --size 240x320 --mode 3"
  "narrow.html narrow --size 240x320 --mode 4"
  "generated_image.html generated_image --size 240x320"
  "generated_image.html generated_image_column --size 240x320 --mode 2"
  "unstyled.xml unstyled"
  "styled.xml styled"
)
failed=0
for each in "${cases[@]}"; do
  read -r page expected options <<<"$each"
  # shellcheck disable=SC2086
  if ! diff -u "$here/$expected.txt" <("$drive" layout "file://$(realpath "$here/$page")" $options) >"$work/diff"; then
    echo "FAIL: $page $options"
    cat "$work/diff"
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} - failed)) passed, $failed failed"
((failed == 0))
