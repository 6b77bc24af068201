#!/usr/bin/env bash
# The text of a page waits for the timers of a script that has replaced the page by what it wrote, as it waits for
# those of any other page.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

cat >"$work/written.html" <<'PAGE'
<title>Writer</title><script>
onload = function () {
  document.open(); document.write("<title>Written</title><p>first"); document.close();
  setTimeout(function () { document.body.appendChild(document.createTextNode("later")); }, 50);
};
</script>
PAGE
said=$("$drive" text "file://$work/written.html" --seconds 5 2>&1)
if [[ $said != *later* ]]; then
  echo "FAIL: the timer of the writing script did not run: $said"
  exit 1
fi
echo "1 passed"
