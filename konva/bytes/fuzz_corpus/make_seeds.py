#!/usr/bin/env python3
"""Writes the seeds of the fuzz target of byte-sequence files (byte_sequence_file/ here).
Each seed is one byte n, a byte-sequence file of n mod 40 bytes, one byte
that chooses the new sequence (n mod 4: delete, '#', reversed, doubled), and
the text that the replace runs over.

Run from this directory: python3 make_seeds.py
"""
import os

TEXT = b"one\r\ntwo\r\n\r\nthe quick brown fox jumps over the lazy dog\r\n" * 3

SEEDS = {
    # CR LF replaced: a file of the count 2 and the two bytes.
    "crlf": bytes([3]) + b"\x02\r\n" + bytes([1]) + TEXT,
    # A 30-byte sequence, the longest, deleted.
    "longest": bytes([31]) + bytes([30]) + b"the quick brown fox jumps over" + bytes([0]) + TEXT,
    # A count larger than the bytes that follow: zeros make up the rest.
    "short_file": bytes([3]) + b"\x05ab" + bytes([2]) + b"ab\x00\x00\x00ab" + TEXT,
    # An empty sequence, which matches nothing.
    "empty_sequence": bytes([1]) + b"\x00" + bytes([3]) + TEXT,
    # An empty file.
    "empty_file": bytes([0]) + bytes([1]) + TEXT,
    # Refused: a count of 31; a file of 32 bytes.
    "count_too_large": bytes([2]) + b"\x1fx" + bytes([0]) + TEXT,
    "too_large": bytes([32]) + bytes([1]) + b"x" * 31 + bytes([0]) + TEXT,
    # Overlapping candidates: "aa" in "aaaaa".
    "overlaps": bytes([3]) + b"\x02aa" + bytes([1]) + b"aaaaa baaab aa" * 5,
}

os.makedirs("byte_sequence_file", exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join("byte_sequence_file", name), "wb") as f:
        f.write(data)
