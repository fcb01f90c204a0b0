#!/usr/bin/env python3
"""Writes the seeds of the fuzz target of the LBR directory reader
(lbr_directory/ here): small libraries that between them hold every kind
of slot and field the reader has a rule for, so that the fuzzer starts from
inputs that reach every rule.

Run from this directory: python3 make_seeds.py
"""
import os
import struct

RECORD = 128


def crc16(data, crc=0):
    """The CRC of LBR directories (polynomial 0x1021, no reflection)."""
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def entry(status, name, ext, index, length, crc=0):
    return (struct.pack("<B8s3sHHH", status, name.ljust(8).encode("latin-1"),
                        ext.ljust(3).encode("latin-1"), index, length, crc) + bytes(14))


def library(members, records=1, data=b"", self_name=" ", with_crc=True):
    """A library of `records` directory records holding `members` (tuples
    for entry()), then `data`; the free slots fill the rest."""
    slots = records * 4 - 1
    body = b"".join(entry(*m) for m in members)
    body += b"".join(entry(0xFF, "", "", 0, 0) for _ in range(slots - len(members)))
    head = entry(0x00, self_name, self_name, 0, records)
    directory = bytearray(head + body)
    if with_crc:
        directory[16:18] = struct.pack("<H", crc16(bytes(directory)))
    return bytes(directory) + data


def member_data(*texts):
    out = b""
    for text in texts:
        out += text + bytes(-len(text) % RECORD)
    return out


SEEDS = {
    # Two members and a free slot, the CRC in entry 0: opens and closes
    # unchanged.
    "plain": library([(0x00, "README", "TXT", 1, 1), (0x00, "NOTES", "", 2, 2)],
                     data=member_data(b"read me\r\n", b"x" * 200)),
    # An active and a deleted member running past the end: both become bad.
    "past_end": library([(0x00, "LONG", "DOC", 1, 9), (0xFE, "GONE", "TXT", 2, 40),
                         (0x00, "SHORT", "TXT", 1, 1)], data=member_data(b"short")),
    # Names that are no plain DOS names, a device, and a status of no kind.
    "names": library([(0x00, "..", "", 1, 1), (0x00, "CON", "", 1, 1),
                      (0x00, "A/B", "C:D", 1, 1), (0x00, "", "", 1, 0),
                      (0xFD, "BAD", "", 7, 7), (0x55, "ODD", "ST", 1, 1),
                      (0x00, "SP CE", "", 1, 1)],
                     records=2, data=member_data(b"member")),
    # The largest directory, every slot a one-record member.
    "full": library([(0x00, "M%d" % i, "", 64, 1) for i in range(255)], records=64,
                    data=member_data(b"m")),
    # A directory without its CRC, and one longer than the file.
    "no_crc": library([(0x00, "A", "", 1, 1)], data=member_data(b"a"), with_crc=False),
    "cut_directory": library([], records=8)[:3 * RECORD],
    # Entry 0 claims no directory, or one of 65 records.
    "not_a_library": b"\x00" + b" " * 11 + struct.pack("<HH", 0, 0) + bytes(16 + 96),
    "too_long": b"\x00" + b" " * 11 + struct.pack("<HH", 0, 65) + bytes(16 + 96),
    # A member whose index and length are the largest the fields hold.
    "huge_fields": library([(0x00, "HUGE", "", 0xFFFF, 0xFFFF)]),
    "short_file": b"\x00 ",
}

os.makedirs("lbr_directory", exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join("lbr_directory", name), "wb") as f:
        f.write(data)
