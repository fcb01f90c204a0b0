#!/usr/bin/env python3
"""Writes the fixtures of the conversion-pair test: five small source
documents and, for every pair of the conversion table, the target the
converter must write.

Every expected target is spelled out below byte by byte, worked out by hand
from the byte rules of its converter (the comments give the steps that are
not obvious); nothing here runs a converter.  The fixtures were then checked
by running the real konva on each source (konva/tests/conversion_pairs_e2e_test.cpp)
and comparing byte for byte.

Run from this directory: python3 make_fixtures.py
"""

# ---------------------------------------------------------------- sources

# A WordStar letter: a dot command, an indent of two soft spaces, bold, a
# soft return (after a blank, as WordStar leaves it), underline, a tab, a
# double blank, and the 0x1A padding of the last record.
LETTER_WS = (b".op\r\n"
             b"\xa0\xa0Dear \x02Sir\x02, we \x8d\n"
             b"thank \x13you\x13.\r\n"
             b"\tEnd  now\r\n"
             b"\x1a\x1a")

# An ASCII memo: a paragraph of three lines, an empty line, an indented line
# with a tab.
MEMO_TXT = (b"Dear Sir,\r\n"
            b"thank you\r\n"
            b"for all.\r\n"
            b"\r\n"
            b"  Indented\tline\r\n")

# A WordStar 2000 report: the 382-byte header KONVA writes, then a centred
# title (k = 1), bold, underline, a soft return, a horizontal space of two
# (0x89), a soft hyphen and a tab.
def ws2000_header():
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
CENTRE = b"\x7f\x13\x7f\x7f\x02 \x5d\x01 \x02\x7f"
SPACE_TWO = b"\x7f\x02 \x89\x01 \x02\x7f"
REPORT_TEXT = (CENTRE + b"Title\n"
               b"Some \x7f\x05\x7fbold\x7f\x05\x7f and \x7f\x06\x7fline\x7f\x06\x7f"
               b"\x7f\x03\x7fwrap" + SPACE_TWO + b"ped co\x7f\x1f\x7fde\tend\n")
REPORT_WS2 = HEADER + REPORT_TEXT

# An Xywrite note: mode commands, a command that is not a mode (a left
# margin), and a paragraph longer than 64 characters; an end-of-file mark
# with bytes after it.
PARAGRAPH = b"This paragraph is long enough to be broken where a blank follows the limit."
NOTES_XY = (b"\xaeMDBO\xafNotes\xaeMDNM\xaf and \xaeMDUL\xafmore\xaeMDNM\xaf\xaeLM5\xaf\r\n"
            + PARAGRAPH + b"\r\n\x1ajunk")

SPACES_TXT = b"Too   many    blanks\xa0\xa0kept\r\n"

# ---------------------------------------------------------------- expected targets

# wordstar_to_ascii, dot commands deleted: bit 7 cleared everywhere (soft
# spaces are blanks, the soft return a CR), controls dropped, the tab at
# column 0 is 8 blanks, the padding dropped and one 0x1A added.
WORDSTAR_TO_ASCII = (b"  Dear Sir, we \r\n"
                     b"thank you.\r\n"
                     b"        End  now\r\n"
                     b"\x1a")

# wordstar_to_sidekick: everything kept but the tab; the column starts at 1
# after a CR, so the tab is 7 blanks; the padding kept and one 0x1A added.
WORDSTAR_TO_SIDEKICK = (b".op\r\n"
                        b"\xa0\xa0Dear \x02Sir\x02, we \x8d\n"
                        b"thank \x13you\x13.\r\n"
                        + b" " * 7 + b"End  now\r\n"
                        b"\x1a\x1a\x1a")

def format_line_b(indent):
    line = bytearray(HEADER[250:382])
    line[66] = indent
    return bytes(line)

# wordstar_to_ws2000: the dot line goes; two soft spaces make level 3:
# format line B with indent byte 3 and horizontal-space entry 3
# (v = 273: 0x11, 0x03); the line after the soft return has none, so format
# line B with indent byte 1 ends the indent.  The tab is dropped.
WORDSTAR_TO_WS2000 = (HEADER + format_line_b(3) + b"\x7f\x02 \x11\x03 \x02\x7f"
                      b"Dear \x7f\x05\x7fSir\x7f\x05\x7f, we \x7f\x03\x7f"
                      + format_line_b(1) +
                      b"thank \x7f\x06\x7fyou\x7f\x06\x7f.\n"
                      b"End  now\n")

# wordstar_to_xywrite with tab width 4: soft spaces and the soft return
# vanish; the double blank after "End" (column 4): (4 + 2) / 4 = 1 r 2, one tab.
WORDSTAR_TO_XYWRITE = (b"Dear \xaeMDBO\xafSir\xaeMDNM\xaf, we "
                       b"thank \xaeMDUL\xafyou\xaeMDNM\xaf.\r\n"
                       b"End\tnow\r\n"
                       b"\x1a")

# ascii_to_wordstar: line breaks inside the paragraph soft, the one before
# the empty line hard, the empty line's own soft (text follows) with the
# next line's blanks made soft spaces; the last line's soft; one 0x1A.
ASCII_TO_WORDSTAR = (b"Dear Sir,\x8d\n"
                     b"thank you\x8d\n"
                     b"for all.\r\n"
                     b"\x8d\n"
                     b"\xa0\xa0Indented\tline\x8d\n"
                     b"\x1a")

TAB_CODE = b"\t\x7f\x02 \x55\x03 \x02\x7f"

# ascii_to_ws2000: the 250-byte header; soft returns between the lines of the
# paragraph, a hard return before the empty line, a hard return before the
# indented line, the tab code; the last line break gives nothing.
ASCII_TO_WS2000 = (HEADER[:250] +
                   b"Dear Sir,\x7f\x03\x7fthank you\x7f\x03\x7ffor all.\n"
                   b"\n  Indented" + TAB_CODE + b"line")

# ascii_to_xywrite: the lines of the paragraph joined with nothing between,
# the empty line a paragraph break, the last line break gone.
ASCII_TO_XYWRITE = b"Dear Sir,thank youfor all.\r\n\r\n  Indented\tline"

# ws2000_to_wordstar: the centre code is not known (passed over); its
# horizontal-space value 0x5D reads as 4 (21 - 11) - 1 = 39 soft spaces.
# 0x89 gives two; the soft hyphen is not known; the tab is a blank.
WS2000_TO_WORDSTAR = (b"\xa0" * 39 + b"Title\r\n"
                      b"Some \x02bold\x02 and \x13line\x13\x8d\n"
                      b"wrap\xa0\xa0ped code end\r\n")

# ws2000_to_ascii: the text starts after the header's format line B; the
# title is centred with (63 - 1) / 2 = 31 blanks; modes mean nothing, the soft
# return is a CR LF, 0x89 two blanks, the soft hyphen '-', the tab dropped.
WS2000_TO_ASCII = (b" " * 31 + b"Title\r\n"
                   b"Some bold and line\r\n"
                   b"wrap  ped co-deend\r\n")

# ws2000_to_xywrite: unknown codes (centre, spaces, soft return, soft
# hyphen) vanish, modes toggle, the tab stays; one 0x1A.
WS2000_TO_XYWRITE = (b"Title\r\n"
                     b"Some \xaeMDBO\xafbold\xaeMDNM\xaf and \xaeMDUL\xafline\xaeMDNM\xaf"
                     b"wrapped code\tend\r\n"
                     b"\x1a")

# xywrite_to_wordstar: modes become print controls, the margin command
# vanishes; the paragraph (counted from 1) wraps at the first blank after its
# 64th character with a soft return; nothing after the 0x1A, none written.
wrap_at = PARAGRAPH.index(b" ", 64)
XYWRITE_TO_WORDSTAR = (b"\x02Notes\x02 and \x13more\x13\r\n"
                       + PARAGRAPH[:wrap_at] + b"\x8d\n" + PARAGRAPH[wrap_at + 1:] + b"\r\n")

# xywrite_to_ascii: commands vanish; the line feed counts, so the paragraph
# wraps at the first blank after its 63rd character, with a CR LF; one 0x1A.
wrap_at = PARAGRAPH.index(b" ", 63)
XYWRITE_TO_ASCII = (b"Notes and more\r\n"
                    + PARAGRAPH[:wrap_at] + b"\r\n" + PARAGRAPH[wrap_at + 1:] + b"\r\n"
                    + b"\x1a")

REDUCE_SPACES = b"Too many blanks\xa0\xa0kept\r\n"

# Multimate documents: block 1 (name, dates, page count), block 2 (page
# table, block map), then the one data block of these short texts: links 0
# and 1 (closed when the source ran out), the format line, the content.
FORMAT_LINE = (b"\xff\x03\xb31" + b"." * 5 + b"\xaf" + (b"." * 7 + b"\xaf") * 6
               + b"." * 7 + b"\xae")
assert len(FORMAT_LINE) == 66

def multimate(name, content):
    summary = name.ljust(20) + bytes(384) + b"02/30/85" + b"02/30/85" + bytes(88) + b"\x01" + bytes(3)
    tables = b"\x02" + b"\x03" + bytes(47) + bytes(207) + b"\x01\x01\x01" + bytes(127) + bytes(126)
    data = b"\x00\x01" + FORMAT_LINE + content
    data += bytes(512 - len(data))
    doc = summary + tables + data
    assert len(doc) == 1536
    return doc

# wordstar_to_multimate: the dot line goes; the indent of two soft spaces is
# one 0x1A; the soft return is one blank (after the source's own blank);
# underline 0xFF 0x01 ... 0xFF 0x03; hard returns 0xAE; the tab 0xAF.
WORDSTAR_TO_MULTIMATE = multimate(
    b"LETTER",
    b"\x1aDear \xb2Sir\xb2, we  thank \xff\x01you\xff\x03.\xae\xafEnd  now\xae")

# ascii_to_multimate: the lines of the paragraph joined with nothing between,
# the empty line 0xAE 0xAE, the first line's leading blanks copied, the tab
# between two words dropped, the last line break gone.
ASCII_TO_MULTIMATE = multimate(b"MEMO", b"Dear Sir,thank youfor all.\xae\xae  Indentedline")

# ws2000_to_multimate: the centre code 0x1D, its space code nothing, modes
# bold only, soft return, spaces and soft hyphen nothing, the tab 0xAF.
WS2000_TO_MULTIMATE = multimate(
    b"REPORT", b"\x1dTitle\xaeSome \xb2bold\xb2 and linewrapped code\xafend\xae")

FILES = {
    "letter.ws": LETTER_WS,
    "memo.txt": MEMO_TXT,
    "report.ws2": REPORT_WS2,
    "notes.xy": NOTES_XY,
    "spaces.txt": SPACES_TXT,
    "wordstar_to_ascii.out": WORDSTAR_TO_ASCII,
    "wordstar_to_sidekick.out": WORDSTAR_TO_SIDEKICK,
    "wordstar_to_ws2000.out": WORDSTAR_TO_WS2000,
    "wordstar_to_multimate.out": WORDSTAR_TO_MULTIMATE,
    "wordstar_to_xywrite.out": WORDSTAR_TO_XYWRITE,
    "ascii_to_wordstar.out": ASCII_TO_WORDSTAR,
    "ascii_to_ws2000.out": ASCII_TO_WS2000,
    "ascii_to_multimate.out": ASCII_TO_MULTIMATE,
    "ascii_to_xywrite.out": ASCII_TO_XYWRITE,
    "ws2000_to_wordstar.out": WS2000_TO_WORDSTAR,
    "ws2000_to_ascii.out": WS2000_TO_ASCII,
    "ws2000_to_multimate.out": WS2000_TO_MULTIMATE,
    "ws2000_to_xywrite.out": WS2000_TO_XYWRITE,
    "xywrite_to_wordstar.out": XYWRITE_TO_WORDSTAR,
    "xywrite_to_ascii.out": XYWRITE_TO_ASCII,
    "reduce_spaces.out": REDUCE_SPACES,
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
