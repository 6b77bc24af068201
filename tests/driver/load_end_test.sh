#!/usr/bin/env bash
# A render waits for the end of a load, however late the tab reports it, and not at all for an address that starts
# none: neither may be taken for a load that never ended. A page that reloads itself as soon as it has loaded ends no
# load for good, and the wait for its end gives up in its time.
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
# It may be caught at rest between two of its loads, and is then rendered; otherwise the render fails. Whether the
# wait goes round and round depends on when the engine runs the page's timer, so three renders run at once.
printf '<title>Again</title><script>setTimeout(function () { location.reload(); }, 0);</script>x' >"$work/again.html"
for run in 1 2 3; do
  (
    timeout 200 "$drive" render "file://$work/again.html" "$work/again$run.ppm" --size 240x320 >"$work/said$run" 2>&1
    echo $? >"$work/code$run"
  ) &
done
wait
for run in 1 2 3; do
  code=$(<"$work/code$run") said=$(<"$work/said$run")
  if [[ $code != 0 && ($code != 1 || $said != *"no load came to an end"*) ]]; then
    echo "FAIL: a page that reloads itself gave exit $code and said: $said"
    failed=$((failed + 1))
    break
  fi
done
echo "$((3 - failed)) passed, $failed failed"
[[ $failed == 0 ]]
