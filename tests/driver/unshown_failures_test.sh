#!/usr/bin/env bash
# A page whose load fails fails the run and says why: a secure connection that fails, whose own words the run gives
# beside the error page's heading, and a page whose XSLT view fails, which shows what came before the failure. A view
# that works still passes.
set -uo pipefail
drive=$1
here=$(dirname "$0")
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server"; rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

failures=0
# Runs `text` on the address and wants exit 1 with the line among its messages.
expect_refusal() {
  local address=$1 line=$2 said code
  said=$("$drive" text "$address" --seconds 2 2>&1 >/dev/null)
  code=$?
  if [[ $code != 1 || $said != *"$line"* ]]; then
    echo "FAIL: $address gave exit $code and said: $said"
    failures=$((failures + 1))
  fi
}

for kind in garbage record alert certificate; do
  coproc SERVER { exec python3 "$here/broken_secure_server.py" "$kind"; }
  server=$SERVER_PID
  read -r port <&"${SERVER[0]}" || { echo "FAIL: the $kind server did not start"; exit 1; }
  expect_refusal "https://127.0.0.1:$port/" "secure connection"
  kill "$server"
  wait "$server" 2>/dev/null
  server=
done

transformed() {
  printf '<?xml version="1.0"?>\n<?xml-stylesheet type="text/xsl" href="%s.xsl"?>\n<doc>hello</doc>\n' "$1" >"$work/$1.xml"
  cat >"$work/$1.xsl" <<XSL
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body><p>$2</p></body></html></xsl:template>
<xsl:template name="deeper"><xsl:call-template name="deeper"/></xsl:template>
<xsl:template name="double"><xsl:param name="s"/><xsl:param name="n"/>
  <xsl:if test="\$n &gt; 0"><xsl:call-template name="double">
    <xsl:with-param name="s" select="concat(\$s, \$s)"/><xsl:with-param name="n" select="\$n - 1"/>
  </xsl:call-template></xsl:if></xsl:template>
</xsl:stylesheet>
XSL
}
transformed endless 'before <xsl:call-template name="deeper"/>'
transformed huge 'before <xsl:call-template name="double"><xsl:with-param name="s" select="'"'abcdefgh'"'"/><xsl:with-param name="n" select="40"/></xsl:call-template>'
transformed fine 'fine <xsl:value-of select="doc"/>'
expect_refusal "file://$work/endless.xml" "XSLT transformation failed"
expect_refusal "file://$work/huge.xml" "XSLT transformation failed"
said=$("$drive" text "file://$work/fine.xml" 2>&1)
code=$?
[[ $code == 0 && $said == *"fine hello"* ]] || { echo "FAIL: a view that works gave exit $code: $said"; failures=$((failures + 1)); }

[[ $failures == 0 ]] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
