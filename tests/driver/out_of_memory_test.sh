#!/usr/bin/env bash
# A page that runs out of memory must fail and say so, never pass off a blank picture or a cut text as the page:
# while it loads, and after, in a timer of its own.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

python3 -c "import sys; sys.stdout.write('<title>Big</title>' + '<p>A paragraph of <b>its own</b>' * 20000)" >"$work/big.html"
"$drive" render "file://$work/big.html" "$work/out.ppm" --size 480x800 || { echo "FAIL: no render without a limit"; exit 1; }

# Loads, and then a timer fills an array until memory runs out.
cat >"$work/late.html" <<'HTML'
<title>Late</title><p id=state>loaded</p>
<script>
setTimeout(function () {
  var parts = [];
  for (var i = 0; ; i++) parts.push('piece number ' + i + ' of a list that only grows');
}, 50);
</script>
HTML

# Asks for a canvas whose pixels cannot be had.
cat >"$work/canvas.html" <<'HTML'
<title>Canvas</title><canvas id=c></canvas>
<script>var c = document.getElementById('c'); c.width = 100; c.height = 1000000000;</script>
HTML

# A drawing whose filter keeps more results than memory holds.
python3 -c "import sys; sys.stdout.write('<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\">'
  '<filter id=\"f\" x=\"-1000\" y=\"-1000\" width=\"2000\" height=\"2000\" filterUnits=\"userSpaceOnUse\">'
  + ''.join('<feOffset dx=\"1\" result=\"r%d\"/>' % i for i in range(200))
  + '</filter><rect width=\"200\" height=\"200\" fill=\"green\" filter=\"url(#f)\"/></svg>')" >"$work/results.svg"

failures=0
set_limit() {
  printf '[HKLM\\Software\\Torvi\\MemoryLimits]\nHeapLimit=%s\nAllocLimit=%s\n\n' "$1" "$1" >"$TORVI_DEVICE/registry.txt"
}
# Runs the driver with the arguments after the first and wants a refusal that names memory, and a line of its messages
# that matches the first argument.
expect_refusal() {
  local line=$1 said code
  shift
  said=$("$drive" "$@" 2>&1 >/dev/null)
  code=$?
  if [[ $code != 1 || $said != *"out of memory"* ]] || ! grep -q -- "$line" <<<"$said"; then
    echo "FAIL: $* gave exit $code and said: $said"
    failures=$((failures + 1))
  fi
}

set_limit 1048576
expect_refusal . render "file://$work/big.html" "$work/out.ppm" --size 480x800
set_limit 10000000
expect_refusal . render "file://$work/big.html" "$work/out.ppm" --size 480x800
set_limit 30000000
# The console says which script stopped.
expect_refusal "^javascript: .*memory" text "file://$work/late.html"
expect_refusal . text "file://$work/canvas.html"
expect_refusal . render "file://$work/results.svg" "$work/out.ppm" --size 480x800
[[ $failures == 0 ]] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
