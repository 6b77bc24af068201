#!/usr/bin/env python3
"""Lists the functions of the test driver that its document and script commands run, for the linker to lay out
together (tools/driver_code.txt), as tools/list_startup_code.py does for the window program's start.

The benchmarks time whole processes of the driver, and a process that transforms a small document or runs a short
script spends much of its time mapping the pages of code that it touches. Each command runs once to fill a new device
and once under Valgrind's callgrind; every function of the driver that ran is listed once, each command's in the order
that they lie in the program. A function missing from the list, or one that is no longer in the program, costs
nothing but that gain. Needs valgrind.

  tools/list_driver_code.py [--driver build/release/torvi-drive] > tools/driver_code.txt
"""
import argparse
import bisect
import os
import pathlib
import subprocess
import sys
import tempfile

from list_startup_code import executed_addresses, functions

ROOT = pathlib.Path(__file__).resolve().parent.parent

STYLESHEET = """<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" indent="yes"/>
  <xsl:param name="title" select="'Stock'"/>
  <xsl:key name="by-kind" match="item" use="@kind"/>
  <xsl:template match="/">
    <html><body><h1><xsl:value-of select="$title"/></h1><table border="1">
      <xsl:for-each select="//item[count(. | key('by-kind', @kind)[1]) = 1]">
        <xsl:sort select="@kind"/>
        <tr><td><xsl:number/></td><td><xsl:value-of select="concat(@kind, ': ', count(key('by-kind', @kind)))"/></td>
        <xsl:apply-templates select="key('by-kind', @kind)"/></tr>
      </xsl:for-each>
    </table></body></html>
  </xsl:template>
  <xsl:template match="item[position() mod 2 = 0]"><td class="even"><xsl:value-of select="."/></td></xsl:template>
  <xsl:template match="item">
    <td><xsl:if test="string-length(.) &gt; 3"><xsl:attribute name="title">long</xsl:attribute></xsl:if>
    <xsl:choose><xsl:when test="number(@price) &gt; 10"><b><xsl:value-of select="."/></b></xsl:when>
    <xsl:otherwise><xsl:value-of select="translate(., 'abc', 'ABC')"/></xsl:otherwise></xsl:choose></td>
  </xsl:template>
</xsl:stylesheet>
"""
SOURCE = ("<?xml version='1.0'?><stock>" +
          "".join(f"<item kind='{kind}' price='{price}'>{name}</item>"
                  for kind, price, name in [("tool", 12, "saw"), ("toy", 3, "ball"), ("tool", 7, "file"),
                                            ("food", 2, "bread"), ("toy", 15, "train")]) + "</stock>\n")
EMPTY_STYLESHEET = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/>\n"
SCRIPT = """function fibonacci(n) { return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2); }
var words = 'the quick brown fox jumps over the lazy dog'.split(' ');
var counts = {};
for (var i = 0; i < words.length; i++) counts[words[i]] = (counts[words[i]] || 0) + 1;
var text = [3, 1, 2].sort().join() + /o(\\w)/g.exec('fox')[1] + Math.sqrt(fibonacci(12));
for (var word in counts) text += word + '=' + counts[word] + ';';
print(text.length, new Date(0).getTime(), parseInt('ff', 16), (1.5).toFixed(2), text.replace(/[aeiou]/g, ''));
"""


def commands(folder):
    files = {"sheet.xsl": STYLESHEET, "source.xml": SOURCE, "empty.xsl": EMPTY_STYLESHEET, "empty.xml": "<r/>\n",
             "program.js": SCRIPT, "empty.js": ""}
    for name, text in files.items():
        (folder / name).write_text(text)
    path = lambda name: str(folder / name)
    return [["xslt", path("empty.xsl"), path("empty.xml")],
            ["xslt", path("sheet.xsl"), path("source.xml"), "--param", "title", "Stores"],
            ["xpath", path("source.xml"), "sum(//item/@price) div count(//item[@kind = 'toy'])"],
            ["xml", path("source.xml")],
            ["script", path("empty.js")],
            ["script", path("program.js")]]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", type=pathlib.Path, default=ROOT / "build" / "release" / "torvi-drive")
    options = parser.parse_args()
    program = options.driver.resolve()
    symbols = functions(program)
    starts = [start for start, _, _ in symbols]
    listed, seen = [], set()
    with tempfile.TemporaryDirectory(prefix="driver-code-") as scratch:
        folder = pathlib.Path(scratch)
        environment = dict(os.environ, TORVI_DEVICE=str(folder / "device"))
        for number, command in enumerate(commands(folder)):
            subprocess.run([program, *command], env=environment, stdout=subprocess.DEVNULL, check=True)
            out = folder / f"callgrind.{number}.out"
            subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=yes", f"--callgrind-out-file={out}",
                            program, *command], env=environment, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            ran = set()
            for address in executed_addresses(out, str(program)):
                index = bisect.bisect_right(starts, address) - 1
                if index >= 0 and address < symbols[index][0] + max(symbols[index][1], 1):
                    ran.add(index)
            for index in sorted(ran):
                name = symbols[index][2]
                if name not in seen:
                    seen.add(name)
                    listed.append(name)
    sys.stdout.write("".join(name + "\n" for name in listed))


if __name__ == "__main__":
    main()
