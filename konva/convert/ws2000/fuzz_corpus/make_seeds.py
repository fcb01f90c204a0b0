#!/usr/bin/env python3
"""Writes the seeds of the fuzz target of the WordStar 2000 readers
(ws2000_reader/ here), small documents that between them hold every
construct the readers have a rule for, so that the fuzzer starts from
inputs that reach every rule.

Run from this directory: python3 make_seeds.py
"""
import os


def ws2000_header():
    """The 382-byte document header KONVA's WordStar 2000 writers write."""
    tab_pairs = bytes([0x01, 0x41]) + b"".join(bytes([0x01, 6 + 5 * i]) for i in range(12))
    h = (b"\x7f WS2000\xff1.00" + b"\xff" * 4 + b" EPSONMX" + b"\xff" * 8 + b"    102 \x7f"
         b"\n\x7f\x1c 0 -1\x1c\x7f\n"
         b"\x7fi 0  0i\x7f\x7f^  6^\x7f\x7f_  6_\x7f"
         + b"\x7f[\x01A" + b"\xff" * 62 + tab_pairs + b"\xff" * 38 + b"[\x7f"
         + b"\x7fa66a\x7f\x7f\\10\\\x7f\x7f]10]\x7f\x7fb11b\x7f"
         + b"\x7fe1e\x7f\x7ff1f\x7f\x7fg1g\x7f\x7fv\x7f"
         + b"\x7f[" + tab_pairs + b"\xff" * 38 + tab_pairs + b"\xff" * 38 + b"[\x7f")
    assert len(h) == 382 and h[247:250] == b"\x7fv\x7f"
    return h


HEADER = ws2000_header()
SHORT_HEADER = HEADER[:250]
FORMAT_LINE_B = HEADER[250:]

# Codes: bold, underline, subscript, superscript, soft return, soft hyphen,
# a horizontal space of each kind the writer makes (1 to 4), a centred line
# (k = 1), a format line in the text, an unknown code, an empty code, the
# code byte 0x14, tabs, hard returns, and bytes that are dropped.
CODES = (b"\x7f\x13\x7f\x7f\x02 \x5d\x01 \x02\x7fCentred\n"
         b"\x7f\x05\x7fbold\x7f\x05\x7f \x7f\x06\x7funder\x7f\x06\x7f "
         b"\x7f\x08\x7fsub\x7f\x08\x7f \x7f\x09\x7fsup\x7f\x09\x7f\x7f\x03\x7f"
         b"soft\x7f\x1f\x7fhyphen\tx"
         b"\x7f\x02 \x45\x01 \x02\x7fa\x7f\x02 \x89\x01 \x02\x7fb"
         b"\x7f\x02 \xcd\x01 \x02\x7fc\x7f\x02 \x11\x01 \x02\x7fd\n"
         + FORMAT_LINE_B +
         b"\x7fqz\x05\x7f\x7f\x7f\x7f\x14\x7f\x7e\x80\xff\x0d\x01 end\n")

WS2000 = {
    "full_header": HEADER + CODES,
    "short_header": SHORT_HEADER + CODES,
    "no_header": CODES,
    "cut_header": HEADER[:200],
    "unterminated_code": HEADER + b"text \x7f\x05 never closed",
    "centre_variants": HEADER + b"\x7f\x13x\x7f\x7f\x13\x7fA\x7f\x13\x7f\x7f\x03\x7f"
                       b"\x7f\x13\x7f\x7f\x02x\x7f\x7f\x13\x7f\x7f\x02 \x7f\n",
    "nul_in_text": HEADER + b"before\x00after\n",
    # Past the first read unit of the Multimate writer (1280 bytes) and past
    # the 19999 bytes of every later one, so that codes are cut by both.
    "past_first_unit": HEADER + CODES * 6,
    "past_read_unit": HEADER + CODES * 78,
}


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write("ws2000_reader", WS2000)
