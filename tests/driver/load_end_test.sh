#!/usr/bin/env bash
# A render waits for the end of a load, however late the tab reports it, and not at all for an address that starts
# none: neither may be taken for a load that never ended.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

printf '<title>Late</title><body onload="var t = new Date().getTime(); while (new Date().getTime() - t < 500) {}">x' \
  >"$work/late.html"
failed=0
for address in "mailto:someone@example.org" "file://$work/late.html"; do
  if ! said=$("$drive" render "$address" "$work/out.ppm" --size 240x320 2>&1); then
    echo "FAIL: $address: $said"
    failed=$((failed + 1))
  fi
done
echo "$((2 - failed)) passed, $failed failed"
[[ $failed == 0 ]]
