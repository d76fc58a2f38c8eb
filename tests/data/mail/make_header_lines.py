#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes header_lines.tsv (words in UTF-8 and the Windows-1252 family, which the program reads
# itself) and header_lines_charsets.tsv (words in charsets a system converter reads): pasted
# header lines with RFC 2047 encoded words, and the text they show, made with Python's email
# package (each field parsed by email.policy.default, whose str() is the field decoded and
# unfolded). CR, LF, tab and backslash are written as \r, \n, \t and \\. Run once by hand; the
# tests read the files and never run Python.
import base64
import email
import email.policy
import email.quoprimime
import pathlib

IN_HOUSE = [
    "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=",
    "From: =?iso-8859-1?Q?J=FCrgen_M=FCller?= <j@example.com>",
    "Subject: =?utf-8?q?a?= =?utf-8?q?b?=",
    "Subject: =?utf-8?q?first?=\r\n =?utf-8?q?_second?=",
    "Subject: Hello =?utf-8?q?W=C3=B6rld?= again",
    "Subject: =?utf-8?q?W=C3=B6rld?=, again",
    "Subject: =?utf-8?b?4oK?= =?utf-8?b?sA==?=",
    "Subject: =?utf-8?q?=E2=82?= =?utf-8?q?=AC_rates?=",
    "Subject: =?utf-8?q?a_b?= c",
    "Subject: =?utf-8?q?a?= =?windows-1252?q?=80?=",
    "Subject: =?US-ASCII?Q?Keith_Moore?=",
    "Subject: plain words,\r\n folded onto a second line",
    "Subject: =?UTF-8?B?8J+YgA==?= and =?utf-8?Q?=F0=9F=98=80?=",
    "Subject: =?utf-8?q?one?=\r\nTo: someone@example.com\r\nSubject: =?iso-8859-1?q?t=E9l=E9?=",
    "Subject: =?UTF-8?B?SGVsbG8?=",
]
# (charset as the word names it, Python codec, text, B or Q): the words are made here.
WORDS = [
    ("koi8-r", "koi8_r", "Привет", "B"),
    ("windows-1251", "cp1251", "Привет", "B"),
    ("ISO-8859-2", "iso8859_2", "Zażółć", "Q"),
    ("ISO-8859-15", "iso8859_15", "12 €", "Q"),
    ("ISO-8859-7", "iso8859_7", "Καλημέρα", "B"),
    ("ISO-2022-JP", "iso2022_jp", "日本語", "B"),
    ("shift_jis", "shift_jis", "日本語", "B"),
    ("EUC-JP", "euc_jp", "日本語", "B"),
    ("EUC-KR", "euc_kr", "한국어", "B"),
    ("GB2312", "gb2312", "简体中文", "B"),
    ("Big5", "big5", "繁體中文", "B"),
    ("UTF-7", "utf-7", "Hi ☺", "Q"),
]


def word(charset, codec, text, encoding):
    data = text.encode(codec)
    if encoding == "B":
        return f"=?{charset}?B?{base64.b64encode(data).decode()}?="
    return f"=?{charset}?Q?{email.quoprimime.header_encode(data).split('?')[3]}?="


CHARSETS = [f"Subject: {word(*w)}" for w in WORDS] + [
    # A KOI8-R text split over two adjacent words, on folded lines.
    "Subject: =?koi8-r?Q?=F0=D2=C9?=\r\n =?koi8-r?Q?=D7=C5=D4?=",
]


def escape(text):
    return (text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
            .replace("\t", "\\t"))


def shown(pasted):
    message = email.message_from_string(pasted + "\r\n\r\n", policy=email.policy.default)
    return "\r\n".join(f"{name}: {value}" for name, value in message.items())


here = pathlib.Path(__file__).parent
for file, cases in (("header_lines.tsv", IN_HOUSE), ("header_lines_charsets.tsv", CHARSETS)):
    lines = ["# pasted header lines\ttheir text, as Python's email shows them"
             " (make_header_lines.py)"]
    lines += [f"{escape(c)}\t{escape(shown(c))}" for c in cases]
    (here / file).write_text("\n".join(lines) + "\n", encoding="utf-8")
