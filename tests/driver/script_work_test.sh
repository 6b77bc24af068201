#!/usr/bin/env bash
# The text of a page waits for what its scripts still have to do once the load has ended: the handlers of requests
# that are still loading, by XMLHttpRequest or by the XMLHTTP control, and those of frames that load, written in
# markup or set as attributes.
set -uo pipefail
drive=$1
here=$(dirname "$0")
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server"; rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

cat >"$work/requests.html" <<'HTML'
<title>Requests</title><p id=out>start</p><script>
function say(text) { document.getElementById('out').appendChild(document.createTextNode(' ' + text)); }
function ask(request, name) {
  request.onreadystatechange = function () { if (request.readyState == 4) say(name + ':' + request.responseText); };
  request.open('GET', '/slow?' + name);
  request.send(null);
}
ask(new XMLHttpRequest(), 'xhr');
ask(new ActiveXObject('Microsoft.XMLHTTP'), 'control');
</script>
HTML
printf '<title>%s</title>inner' one >"$work/one.html"
printf '<title>%s</title>inner' two >"$work/two.html"
# Inside a frame's handler, "document" is the frame's own document; the page is the window's.
cat >"$work/frames.html" <<'HTML'
<title>Frames</title><p id=out>start</p>
<iframe src="one.html" onload="window.document.getElementById('out').innerHTML += ' markup:' + document.title"></iframe>
<iframe id=set></iframe><script>
var frame = document.getElementById('set');
frame.setAttribute('onload', "window.document.getElementById('out').innerHTML += ' set:' + this.contentDocument.title");
frame.src = 'two.html';
</script>
HTML

coproc SERVER { exec python3 "$here/slow_large_server.py" "$work"; }
server=$SERVER_PID
read -r port <&"${SERVER[0]}" || { echo "FAIL: the server did not start"; exit 1; }

failed=0
check() {
  local page=$1 expected=$2 said
  said=$("$drive" text "http://127.0.0.1:$port/$page" --seconds 20 2>&1)
  for word in $expected; do
    if [[ $said != *"$word"* ]]; then
      echo "FAIL: $page lacks $word: $said"
      failed=$((failed + 1))
      return
    fi
  done
}
check requests.html "xhr:late control:late"
check frames.html "markup:one set:two"
echo "$((2 - failed)) passed, $failed failed"
[[ $failed == 0 ]]
