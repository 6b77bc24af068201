#!/usr/bin/env bash
# The image command decodes within the device's memory, as a page does: a small file that unpacks to a picture larger
# than the memory holds is refused as too large, and nothing is written, while a picture that fits is written whole.
set -uo pipefail
drive=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TORVI_DEVICE=$work/device

python3 - "$work" <<'PY'
import struct, sys, zlib
def png(path, width, height, depth, colour, row):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    pixels = zlib.compress((b"\0" + row) * height, 9)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))
# 400 million pixels of one bit in 50 KB; 1.6 GB once decoded.
png(sys.argv[1] + "/huge.png", 20000, 20000, 1, 0, bytes(2500))
png(sys.argv[1] + "/small.png", 2, 1, 8, 2, bytes([255, 0, 0, 0, 0, 255]))
PY

failures=0
said=$("$drive" image "$work/huge.png" "$work/huge.pam" 2>&1)
code=$?
if [[ $code != 1 || $said != *"too large"* || -e $work/huge.pam ]]; then
  echo "FAIL: the huge picture gave exit $code and said: $said"
  failures=$((failures + 1))
fi
"$drive" image "$work/small.png" "$work/small.pam" || failures=$((failures + 1))
expected=$(printf 'P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n\377\0\0\377\0\0\377\377' | od -An -tx1)
[[ $(od -An -tx1 "$work/small.pam") == "$expected" ]] || { echo "FAIL: the small picture came out otherwise"; failures=$((failures + 1)); }

[[ $failures == 0 ]] || { echo "0 passed, 1 failed"; exit 1; }
echo "1 passed, 0 failed"
