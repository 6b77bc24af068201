#!/usr/bin/env python3
"""Writes encoding.bin, the browser's charset tables, from the converters of this system. Usage: OUTPUT"""
import collections
import ctypes
import pathlib
import struct
import sys

UNMAPPED = 0xFFFD
FILE_MAGIC = 0xFE01
LIBC = ctypes.CDLL(None)
LIBC.iconv_open.restype = ctypes.c_void_p
LIBC.iconv.restype = ctypes.c_ssize_t

# The browser's name for a single-byte charset, and the C library's.
SINGLE_BYTE = {
    **{f"iso-8859-{n}": f"ISO-8859-{n}" for n in (2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16)},
    **{f"windows-{n}": f"CP{n}" for n in range(1250, 1259)},
    "iso-8859-11": "CP874", "ibm866": "IBM866", "koi8-r": "KOI8-R", "koi8-u": "KOI8-U", "macintosh": "MACINTOSH",
    "tcvn": "TCVN", "viscii": "VISCII", "windows-sami-2": "WIN-SAMI-2", "x-mac-ce": "MAC-CENTRALEUROPE",
    "x-mac-cyrillic": "MAC-CYRILLIC",
}
PYTHON_SINGLE_BYTE = {"x-mac-greek": "mac_greek", "x-mac-turkish": "mac_turkish"}
OTHER_CHARSETS = """iso-8859-1 us-ascii utf-8 utf-16 utf-32 utf-7 iso-8859-6-i iso-8859-8-i shift_jis euc-jp iso-2022-jp
    iso-2022-jp-1 euc-kr iso-2022-kr gbk gb18030 hz-gb-2312 iso-2022-cn euc-tw big5 big5-hkscs""".split()

# The characters that code page 932 uses for six symbols of JIS X 0208; they encode to the same codes.
JIS_VARIANTS = [(0xFF5E, 0x2141), (0x2225, 0x2142), (0xFF0D, 0x215D), (0xFFE0, 0x2171), (0xFFE1, 0x2172),
                (0xFFE2, 0x224C)]

# "bit:first-last": the ranges of the Basic Multilingual Plane under their bits of the OpenType Unicode-range field.
UNICODE_BLOCKS = """
    0:0000-007F 1:0080-00FF 2:0100-017F 3:0180-024F 4:0250-02AF 5:02B0-02FF 6:0300-036F 7:0370-03FF 9:0400-052F
    10:0530-058F 11:0590-05FF 13:0600-06FF 71:0700-074F 13:0750-077F 72:0780-07BF 14:07C0-07FF 15:0900-097F
    16:0980-09FF 17:0A00-0A7F 18:0A80-0AFF 19:0B00-0B7F 20:0B80-0BFF 21:0C00-0C7F 22:0C80-0CFF 23:0D00-0D7F
    73:0D80-0DFF 24:0E00-0E7F 25:0E80-0EFF 70:0F00-0FFF 74:1000-109F 26:10A0-10FF 28:1100-11FF 75:1200-139F
    76:13A0-13FF 77:1400-167F 78:1680-169F 79:16A0-16FF 84:1700-177F 80:1780-17FF 81:1800-18AF 93:1900-194F
    94:1950-197F 95:1980-19DF 80:19E0-19FF 96:1A00-1A1F 27:1B00-1B7F 4:1D00-1DBF 6:1DC0-1DFF 29:1E00-1EFF
    30:1F00-1FFF 31:2000-206F 32:2070-209F 33:20A0-20CF 34:20D0-20FF 35:2100-214F 36:2150-218F 37:2190-21FF
    38:2200-22FF 39:2300-23FF 40:2400-243F 41:2440-245F 42:2460-24FF 43:2500-257F 44:2580-259F 45:25A0-25FF
    46:2600-26FF 47:2700-27BF 38:27C0-27EF 37:27F0-27FF 82:2800-28FF 37:2900-297F 38:2980-2AFF 37:2B00-2BFF
    97:2C00-2C5F 29:2C60-2C7F 8:2C80-2CFF 26:2D00-2D2F 98:2D30-2D7F 75:2D80-2DDF 31:2E00-2E7F 59:2E80-2FFF
    48:3000-303F 49:3040-309F 50:30A0-30FF 51:3100-312F 52:3130-318F 59:3190-319F 51:31A0-31BF 61:31C0-31EF
    50:31F0-31FF 54:3200-32FF 55:3300-33FF 59:3400-4DBF 99:4DC0-4DFF 59:4E00-9FFF 83:A000-A4CF 5:A700-A71F
    29:A720-A7FF 100:A800-A82F 53:A840-A87F 56:AC00-D7AF 60:E000-F8FF 61:F900-FAFF 62:FB00-FB4F 63:FB50-FDFF
    91:FE00-FE0F 65:FE10-FE1F 64:FE20-FE2F 65:FE30-FE4F 66:FE50-FE6F 67:FE70-FEFF 68:FF00-FFEF 69:FFF0-FFFF"""


class Iconv:
    def __init__(self, source, target):
        self.handle = ctypes.c_void_p(LIBC.iconv_open(target.encode(), source.encode()))
        if self.handle.value == ctypes.c_void_p(-1).value:
            sys.exit(f"the C library cannot convert {source} to {target}")
        self.output = ctypes.create_string_buffer(32)

    def __call__(self, data):
        """The converted bytes; empty when the data is not valid."""
        source, left = ctypes.c_char_p(data), ctypes.c_size_t(len(data))
        target, room = ctypes.c_void_p(ctypes.addressof(self.output)), ctypes.c_size_t(len(self.output))
        destination = ctypes.byref(target), ctypes.byref(room)
        failed = LIBC.iconv(self.handle, ctypes.byref(source), ctypes.byref(left), *destination) < 0
        LIBC.iconv(self.handle, None, None, *destination)  # Some converters hold a letter back for its accents.
        return b"" if failed else self.output.raw[:len(self.output) - room.value]


def decoder(charset):
    """A function from the bytes of one character to its code point."""
    convert = Iconv(charset, "UTF-32LE")
    return lambda *code: int.from_bytes(out, "little") if len(out := convert(bytes(code))) == 4 else UNMAPPED


def python_decoder(codec):
    return lambda *code: ord(text) if len(text := bytes(code).decode(codec, "replace")) == 1 else UNMAPPED


def words(values):
    return b"".join(struct.pack("<H", value if value <= 0xFFFF else UNMAPPED) for value in values)


def pairs(items):
    return words(value for pair in items for value in pair)


def span(first, last):
    return range(first, last + 1)


def grid(leads, trails):
    return [(lead, trail) for lead in leads for trail in trails]


def first_mapped(*values):
    return next((value for value in values if value != UNMAPPED), UNMAPPED)


EUC = span(0xA1, 0xFE)


def single_byte_table(decode):
    table = [decode(byte) for byte in range(256)]
    return table[128:] if table[:128] == list(range(128)) else table


def japanese_tables():
    euc, windows = decoder("EUC-JP"), decoder("CP932")

    def vendor_extension(row, cell):
        trail = cell + (0x9F if row % 2 else 0x40 if cell < 0x3F else 0x41)
        return windows(row // 2 + (0x81 if row < 62 else 0xC1), trail)

    roman = {0x5C: 0xA5, 0x7E: 0x203E}
    return {
        "jis-0201": [roman.get(byte, byte) if byte < 0x80 else euc(0x8E, byte) for byte in range(256)],
        "jis-0208": [first_mapped(euc(*code), vendor_extension(code[0] - 0xA1, code[1] - 0xA1))
                     for code in grid(EUC, EUC)],
        "jis-0212": [euc(0x8F, *code) for code in grid(EUC, EUC)],
    }


def korean_table():
    decode = decoder("CP949")
    trails = [*span(0x41, 0x5A), *span(0x61, 0x7A), *span(0x81, 0xFE)]
    return [decode(*code) for code in grid(span(0x81, 0xC6), trails) + grid(span(0xC7, 0xFE), EUC)]


def cns_table():
    # The plane that was once number 14 is now number 3.
    decode = decoder("EUC-TW")
    return [decode(0x8E, plane, *code) for plane in (0xA1, 0xA2, 0xA3) for code in grid(span(0xA1, 0xFD), EUC)]


def gb18030_ranges(decode):
    ranges = []
    for index in range(39420):
        character = decode(0x81 + index // 12600, 0x30 + index // 1260 % 10, 0x81 + index // 10 % 126, 0x30 + index % 10)
        if not ranges or character - index != ranges[-1][0] - ranges[-1][1]:
            ranges.append((character, index))
    return ranges


def hkscs_tables():
    decode = decoder("BIG5-HKSCS")
    planes = collections.defaultdict(list)
    for lead, trail in grid(span(0x87, 0xFE), [*span(0x40, 0x7E), *EUC]):
        code = lead << 8 | trail
        in_big5 = 0xA100 <= code < 0xC6A1 or 0xC900 <= code < 0xF9D6
        if not in_big5 and (character := decode(lead, trail)) != UNMAPPED:
            planes[character >> 16].append((character & 0xFFFF, code))
    return {"hkscs-plane-0": pairs(sorted(planes[0])), "hkscs-plane-2": pairs(sorted(planes[2])), "hkscs-compat": b""}


def reverse_instructions(name, table, extra=(), prefer=lambda positions: positions[0]):
    """A section of "zz-revbuild": of the positions that hold the same character, all but one are excluded."""
    positions = collections.defaultdict(list)
    for position, character in enumerate(table):
        if character != UNMAPPED and character <= 0xFFFF:
            positions[character].append(position)
    ranges = []
    for position in sorted(p for same in positions.values() if len(same) > 1 for p in same if p != prefer(same)):
        if ranges and ranges[-1][1] == position - 1:
            ranges[-1][1] = position
        else:
            ranges.append([position, position])
    return bytes([len(name)]) + name.encode() + bytes([len(ranges)]) + pairs(ranges) + bytes([len(extra)]) + pairs(extra)


def block_table():
    rows = (entry.replace(":", "-").split("-") for entry in UNICODE_BLOCKS.split())
    return b"".join(struct.pack("<BxHH", int(bit), int(first, 16), int(last, 16)) for bit, first, last in rows) + bytes(6)


def all_tables():
    forward = {name: single_byte_table(decoder(source)) for name, source in SINGLE_BYTE.items()}
    forward |= {name: single_byte_table(python_decoder(codec)) for name, codec in PYTHON_SINGLE_BYTE.items()}
    charsets = OTHER_CHARSETS + sorted(forward)

    # Python has the edition of GB 18030 in which every two-byte code lies in the Basic Multilingual Plane.
    gb18030, big5, to_big5 = python_decoder("gb18030"), decoder("BIG5"), Iconv("UTF-32LE", "BIG5")
    big5_codes = grid(EUC, span(0x40, 0xFE))
    forward |= japanese_tables() | {
        "ksc5601-table": korean_table(),
        "cns11643-table": cns_table(),
        "big5-table": [big5(*code) for code in big5_codes],
        "gbk-table": [gb18030(*code) for code in grid(span(0x81, 0xFE), span(0x40, 0xFE))],
    }

    def usual_big5_position(positions):
        return big5_codes.index(tuple(to_big5(struct.pack("<I", forward["big5-table"][positions[0]]))))

    return {name: words(table) for name, table in forward.items()} | hkscs_tables() | {
        "gb18030-table": pairs(gb18030_ranges(gb18030)),
        "zz-revbuild": b"\0" + reverse_instructions("big5", forward["big5-table"], prefer=usual_big5_position)
                       + reverse_instructions("cns11643", forward["cns11643-table"])
                       + reverse_instructions("jis-0208", forward["jis-0208"], JIS_VARIANTS),
        "charsets": b"".join(name.encode() + b"\0" for name in charsets),
        "uniblocks": block_table(),
    }


def file_content(tables):
    count = len(tables)
    index_format = f"<4H{count + 1}I{count}I{count}H{count}x"
    name_offsets = [struct.calcsize(index_format)]
    for name in tables:
        name_offsets.append(name_offsets[-1] + len(name) + 1)
    offsets = [name_offsets.pop()]
    for table in tables.values():
        offsets.append(offsets[-1] + len(table))
    index = struct.pack(index_format, FILE_MAGIC, offsets[0], count, 0, *offsets, *map(len, tables.values()),
                        *name_offsets)
    return index + b"".join(name.encode() + b"\0" for name in tables) + b"".join(tables.values())


pathlib.Path(sys.argv[1]).write_bytes(file_content(all_tables()))
