#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes the messages of this folder and what Python's email package reads in each of them, for
# mail_test to compare with. Run it here once after changing a message; the tests never run it.
#   python3 make_fixtures.py
# NAME.eml: a message (LF line breaks; the tests paste it with CR LF, as the text box holds it).
# NAME.expected: the message read with CR LF line breaks, one line per fact:
#   parts N                   the parts that hold no parts (email's walk(), in its order)
#   part K                    then, for part K (from 1):
#   type TYPE                 get_content_type()
#   encoding NAME             the first Content-Transfer-Encoding, lower case ("-": none)
#   charset NAME              the charset parameter as written ("-": none)
#   filename NAME             get_filename(), UTF-8 ("-": none)
#   fields A|B|...            the names of its header fields
#   decodable yes|no          the program decodes it: a part in base64, quoted-printable, 7bit,
#                             8bit or binary; one that names no encoding is Base64 in a message
#                             with a single body whose body is Base64, else 7bit (but a
#                             multipart read as one part is not decoded)
#   body HEX                  get_payload() as bytes: where its body lies
#   bytes HEX                 for a decodable part: get_payload(decode=True) (the Base64
#                             decoded for a single body that names no encoding but is Base64)
# The real messages one folder up are read the same way (their .expected files are written here).
import base64
import email
import os
import re

here = os.path.dirname(os.path.abspath(__file__))


def b64(data, width=76):
    s = base64.b64encode(data).decode()
    return "\n".join(s[i:i + width] for i in range(0, len(s), width))


pdf = bytes(range(256)) * 3 + b"%%EOF"
png = b"\x89PNG\r\n\x1a\n" + bytes((i * 37) % 256 for i in range(300))
V = {
    "single": b64("Grüße aus Köln\nund bis bald\n".encode()),
    "pdf": b64(pdf),
    "png": b64(png),
    "html": b64("<p>Café tomorrow?</p>\n".encode()),
    "jpeg": b64(bytes((i * 7 + 3) % 256 for i in range(200))),
    "data": b64(bytes(range(0, 256, 3))),
    "first": b64(b"first part\n"),
    "csv": b64(b"a,b\n1,2\n"),
    "zip": b64(b"PK\x03\x04 not really a zip"),
    "zweiter": b64("zweiter Teil, ä\n".encode()),
    "nogap": b64(b"the header had no blank line after it"),
    "second": b64(b"second"),
    "mbox": b64(b"kept in an mbox"),
    "whole": b64(b"first, whole"),
    "cut": b64(b"the last part runs to the end of the text"),
    "quoted": b64(b"the boundary is quoted in a parameter"),
    "secondpart": b64(b"second part"),
    "firstcounts": b64(b"base64, as the first field says"),
    "eins": b64("eins\n".encode()),
}

MESSAGES = {}
MESSAGES["single"] = """From: Ana <ana@example.org>
To: Bo <bo@example.org>
Subject: =?UTF-8?B?R3LDvMOfZQ==?=
MIME-Version: 1.0
Content-Type: text/plain; charset="UTF-8"
Content-Transfer-Encoding: base64

{single}
"""
MESSAGES["multipart"] = """From: Ana <ana@example.org>
To: Bo <bo@example.org>
Subject: The report
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="----=_Part_17_1234.5678"

------=_Part_17_1234.5678
Content-Type: text/plain; charset=us-ascii
Content-Transfer-Encoding: 7bit

Here is the report, and the logo.

------=_Part_17_1234.5678
Content-Type: application/pdf; name="report.pdf"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="report.pdf"

{pdf}
------=_Part_17_1234.5678
Content-Type: image/png
Content-Transfer-Encoding: base64
Content-ID: <logo@example.org>
Content-Disposition: inline

{png}
------=_Part_17_1234.5678--
"""
MESSAGES["nested"] = """From: Ana <ana@example.org>
Subject: Fwd: photos
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=outer

--outer
Content-Type: multipart/alternative; boundary="inner"

--inner
Content-Type: text/plain; charset=iso-8859-1
Content-Transfer-Encoding: quoted-printable

Caf=E9 tomorrow?

--inner
Content-Type: text/html; charset=utf-8
Content-Transfer-Encoding: base64

{html}

--inner--

--outer
Content-Type: message/rfc822

From: Cy <cy@example.org>
Subject: photos
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="fwd"

--fwd
Content-Type: text/plain

See attached.
--fwd
Content-Type: image/jpeg; name="beach.jpg"
Content-Transfer-Encoding: base64

{jpeg}
--fwd--

--outer
Content-Type: application/octet-stream; name="data.bin"
Content-Transfer-Encoding: base64

{data}
--outer--
"""
MESSAGES["preamble_epilogue"] = """Subject: preamble and epilogue
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="b1"

This is a multi-part message in MIME format. Your mail reader does not
understand MIME; the lines up to the first boundary are the preamble.
 --b1 is not at the start of this line, and the next is no boundary either:
--b1x

--b1
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: base64

{first}
--b1
Content-Type: text/csv; name="table.csv"
Content-Transfer-Encoding: base64

{csv}
--b1--
This is the epilogue. It is ignored,
--b1
even when it holds a boundary line.
"""
MESSAGES["blank_lines"] = """From: Ana <ana@example.org>
Subject: blank lines
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="bl"



--bl
Content-Type: application/zip; name="a.zip"
Content-Transfer-Encoding: base64




{zip}



--bl
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: base64


{zweiter}
--bl--
"""
MESSAGES["no_blank_line"] = """From: Ana <ana@example.org>
Subject: no blank line
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary=b1

--b1
Content-Type: application/octet-stream; name="no-gap.bin"
Content-Transfer-Encoding: base64
{nogap}

--b1
Content-Type: text/plain; charset=us-ascii
Content-Transfer-Encoding: base64
{second}
--b1--
"""
MESSAGES["mbox"] = """From ana@example.org Mon Jan  1 00:00:00 2024
From: Ana <ana@example.org>
Subject: from an mbox
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="mb"

--mb
Content-Type: text/plain; charset=us-ascii

Hello.
--mb
Content-Type: application/octet-stream; name="mbox.bin"
Content-Transfer-Encoding: base64

{mbox}
--mb--
"""
MESSAGES["unclosed"] = """From: Ana <ana@example.org>
Subject: cut short
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="cut"

--cut
Content-Type: text/plain; charset=us-ascii
Content-Transfer-Encoding: base64

{whole}
--cut
Content-Type: application/octet-stream; name="cut.bin"
Content-Transfer-Encoding: base64

{cut}
"""
MESSAGES["boundary_in_parameter"] = """From: Ana <ana@example.org>
Subject: boundary inside a parameter
MIME-Version: 1.0
Content-Type: multipart/mixed;
 boundary="=_a; b=c --frontier ?"

--=_a; b=c --frontier ?
Content-Type: text/plain; charset=us-ascii; x-note="--=_a; b=c --frontier ?"
Content-Disposition: attachment;
 filename="--=_a; b=c --frontier ?.txt"
Content-Transfer-Encoding: base64

{quoted}
--=_a; b=c --frontier ?
Content-Type: application/octet-stream; name="second.bin"
Content-Transfer-Encoding: base64

{secondpart}
--=_a; b=c --frontier ?--
"""
MESSAGES["two_encodings"] = """From: Ana <ana@example.org>
Subject: two transfer encodings
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="te"

--te
Content-Type: application/octet-stream; name="first-counts.bin"
Content-Transfer-Encoding: base64
Content-Transfer-Encoding: quoted-printable

{firstcounts}
--te
Content-Type: text/plain; charset=us-ascii
Content-Transfer-Encoding: quoted-printable
Content-Transfer-Encoding: base64

caf=E9
--te--
"""
MESSAGES["digest"] = """From: list@example.org
Subject: digest
MIME-Version: 1.0
Content-Type: multipart/digest; boundary="dg"

--dg

From: one@example.org
Subject: one
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: base64

{eins}
--dg
Content-Type: text/plain

not a message: this part says what it is
--dg--
"""

BASE64_BODY = re.compile(rb"[A-Za-z0-9+/=\s]*")


def crlf(data):
    return re.sub(rb"\r?\n", b"\r\n", data)


def expected(message_bytes):
    root = email.message_from_bytes(crlf(message_bytes))
    single = not root.is_multipart()
    lines = []
    parts = [p for p in root.walk() if not p.is_multipart()]
    lines.append("count %d" % len(parts))  # leaves, in walk order
    for k, part in enumerate(parts, 1):
        cte = part.get("content-transfer-encoding")
        cte = str(cte).strip().lower() if cte is not None else "-"
        charset = part.get_param("charset")
        filename = part.get_filename()
        body = part.get_payload().encode("ascii", "surrogateescape")
        # The program's own rule (not the email package's): no encoding named in a message with
        # a single body that is Base64 all through is base64, else 7bit (RFC 2045's default).
        # The Base64 data it reads ends at the body's first blank line after the Base64 starts;
        # in any other encoding it is the whole body.
        bare_base64 = cte == "-" and single and BASE64_BODY.fullmatch(body)
        decodable = (cte in ("base64", "quoted-printable", "7bit", "8bit", "binary", "-")
                     and (part.get_content_maintype() != "multipart" or cte == "base64"))
        lines.append("part %d" % k)
        lines.append("type " + part.get_content_type())
        lines.append("encoding " + cte)
        lines.append("charset " + (charset if isinstance(charset, str) else "-"))
        lines.append("filename " + (filename if filename else "-"))
        lines.append("fields " + "|".join(part.keys()))
        lines.append("decodable " + ("yes" if decodable else "no"))
        lines.append("body " + body.hex())
        if decodable:
            data = base64.b64decode(body) if bare_base64 else part.get_payload(decode=True)
            lines.append("bytes " + data.hex())
    return "\n".join(lines) + "\n"


def main():
    for name, text in MESSAGES.items():
        data = text.format(**V).encode()
        with open(os.path.join(here, name + ".eml"), "wb") as f:
            f.write(data)
    names = sorted(MESSAGES)
    for name in names:
        with open(os.path.join(here, name + ".eml"), "rb") as f:
            data = f.read()
        with open(os.path.join(here, name + ".expected"), "w") as f:
            f.write(expected(data))
    # The real messages beside this folder.
    real = os.path.dirname(here)
    for name in sorted(os.listdir(real)):
        if name.endswith((".eml", ".txt")):
            with open(os.path.join(real, name), "rb") as f:
                data = f.read()
            stem = name.rsplit(".", 1)[0]
            with open(os.path.join(here, "real_" + stem + ".expected"), "w") as f:
                f.write(expected(data))


main()
