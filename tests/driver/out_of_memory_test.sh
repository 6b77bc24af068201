#!/usr/bin/env bash
# A render that runs out of memory must fail and say so, never pass off a blank picture as the page.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

python3 -c "import sys; sys.stdout.write('<title>Big</title>' + '<p>A paragraph of <b>its own</b>' * 20000)" >"$work/big.html"
"$drive" render "file://$work/big.html" "$work/out.ppm" --size 480x800 || { echo "FAIL: no render without a limit"; exit 1; }

expect_refusal() {
  local limit=$1 page=$2 said
  printf '[HKLM\\Software\\Torvi\\MemoryLimits]\nHeapLimit=%s\nAllocLimit=%s\n\n' "$limit" "$limit" >"$TORVI_DEVICE/registry.txt"
  said=$("$drive" render "$page" "$work/out.ppm" --size 480x800 2>&1)
  local code=$?
  if [[ $code != 1 || $said != *"out of memory"* ]]; then
    echo "FAIL: a limit of $limit bytes gave exit $code and said: $said"
    exit 1
  fi
}
expect_refusal 1048576 "file://$work/big.html"
expect_refusal 10000000 "file://$work/big.html"
echo "1 passed, 0 failed"
