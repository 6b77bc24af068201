#!/usr/bin/env bash
# A response that does not fit in the page's memory fails the request that asked for it, asynchronous or not, and
# the page goes on; the user is told that memory ran out. The first response fills the memory before the page has
# ended its load, the second arrives slowly, while a script waits for it.
set -uo pipefail
drive=$1
here=$(dirname "$0")
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server"; rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

cat >"$work/page.html" <<'HTML'
<title>Large</title><p id=out>start</p><script>
function say(text) { document.getElementById('out').appendChild(document.createTextNode(' ' + text)); }
function outcome(x) { return x.readyState + '/' + x.status + '/' + x.responseText.length; }
var x = new XMLHttpRequest();
x.onreadystatechange = function () {
  if (x.readyState != 4) return;
  say('async:' + outcome(x));
  setTimeout(function () {
    var y = new XMLHttpRequest();
    y.open('GET', '/large?slow', false);
    y.send(null);
    say('sync:' + outcome(y));
    setTimeout(function () { say('went on'); }, 10);
  }, 10);
};
x.open('GET', '/large');
x.send(null);
</script>
HTML
coproc SERVER { exec python3 "$here/slow_large_server.py" "$work"; }
server=$SERVER_PID
read -r port <&"${SERVER[0]}" || { echo "FAIL: the server did not start"; exit 1; }

mkdir -p "$TORVI_DEVICE"
printf '[HKLM\\Software\\Torvi\\MemoryLimits]\nHeapLimit=33554432\nAllocLimit=33554432\n\n' >"$TORVI_DEVICE/registry.txt"
said=$("$drive" text "http://127.0.0.1:$port/page.html" --until "went on" --seconds 60 2>&1)
code=$?
if [[ $code != 1 || $said != *"start async:4/0/0 sync:4/0/0 went on"* || $said != *"ran out of memory"* ]]; then
  echo "FAIL: exit $code, and the page said: $said"
  exit 1
fi
echo "1 passed, 0 failed"
