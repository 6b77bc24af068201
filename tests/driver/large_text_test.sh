#!/usr/bin/env bash
# A plain-text file of 26 MB in short lines shows whole within a new device's memory limits: every line is laid out.
# And a long text costs little more than its characters twice over, once in the page and once in its copy: within a
# limit of five and a half times its size, select-all and copy give all of it.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

python3 - "$work" <<'PY'
import random, sys
random.seed(7)
words = "in a memory and browser to jumps layout line of brown over the quick dog lazy fox text is".split()
lines = []
size = 0
while size < 26 << 20:
    line = " ".join(random.choice(words) for _ in range(random.randint(5, 14))) + "\n"
    lines.append(line)
    size += len(line)
open(sys.argv[1] + "/big.txt", "w").write("".join(lines))
open(sys.argv[1] + "/two.txt", "w").write("a b\nc d\n")
with open(sys.argv[1] + "/copied.txt", "w") as copied:
    for number in range(145000):
        copied.write(("line %d: %s" % (number, " ".join(words)))[:79] + "\n")
PY

height() { "$drive" layout "file://$work/$1" | awk '$2 == "plaintext" { print $6 }'; }
per_two=$(height two.txt) || { echo "FAIL: no layout of a small file"; exit 1; }
big=$(height big.txt) || { echo "FAIL: the large file was refused"; exit 1; }
lines=$(wc -l <"$work/big.txt")
if [[ -z $big || $big != $((lines * per_two / 2)) ]]; then
  echo "FAIL: $lines lines of $((per_two / 2)) pixels gave a height of '$big'"
  exit 1
fi

# 11.6 MB of lines under a limit of 64 MB.
printf '[HKLM\\Software\\Torvi\\MemoryLimits]\nHeapLimit=%s\nAllocLimit=%s\n\n' 64000000 64000000 >"$TORVI_DEVICE/registry.txt"
"$drive" text "file://$work/copied.txt" >"$work/copy.out" || { echo "FAIL: the text of copied.txt was refused"; exit 1; }
python3 - "$work" <<'PY' || exit 1
import sys
title, _, text = open(sys.argv[1] + "/copy.out", "rb").read().partition(b"\n")
if text.replace(b"\r\n", b"\n") != open(sys.argv[1] + "/copied.txt", "rb").read():
    print("FAIL: the text of copied.txt came out as %d bytes, not as its lines" % len(text))
    sys.exit(1)
PY
echo "1 passed, 0 failed"
