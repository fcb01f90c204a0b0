#!/usr/bin/env python3
"""Writes the seeds of the fuzz target of the Xywrite readers
(xywrite_reader/ here), small documents that between them hold every
construct the readers have a rule for, so that the fuzzer starts from
inputs that reach every rule.

Run from this directory: python3 make_seeds.py
"""
import os


# Mode commands (each with its back to normal), a command that is not a mode,
# a command that is not closed, paragraphs long enough to wrap, line feeds
# counted as columns, and the end-of-file mark with bytes after it.
PARAGRAPH = b"This paragraph is long enough to be broken where a blank follows the limit."
XYWRITE = {
    "modes": b"\xaeMDBO\xafbold\xaeMDNM\xaf \xaeMDUL\xafunder\xaeMDNM\xaf "
             b"\xaeMDSU\xafup\xaeMDNM\xaf \xaeMDSD\xafdown\xaeMDNM\xaf\r\n",
    "nested_modes": b"\xaeMDBO\xaf\xaeMDUL\xafboth\xaeMDNM\xafbold\xaeMDNM\xaf\r\n",
    "other_commands": b"\xaeLM5\xaf\xaeRM70\xaf\xae\xafx\xaeMD\xafy\xaeMX\xafz\r\n",
    "wrap": PARAGRAPH + b" " + PARAGRAPH + b"\r\n" + PARAGRAPH + b"\n" + PARAGRAPH + b"\r\n",
    "end_mark": b"text\r\n\x1aafter the end",
    "open_command": b"text \xaeMDBO never closed",
}
# Past the 19999 bytes of a read unit, a command and a wrapped line cut by it.
XYWRITE["past_read_unit"] = (XYWRITE["modes"] + XYWRITE["wrap"]) * 54


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


write("xywrite_reader", XYWRITE)
