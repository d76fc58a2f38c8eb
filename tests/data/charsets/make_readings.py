#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes readings.tsv: for each charset a short text in its script, the bytes Python's codecs
# give for it, and the text as UTF-16 code units: what reading those bytes in that charset must
# show. Run once by hand; the tests read the file and never run Python.
import pathlib

# charset label as mail names it, Python codec, text
CASES = [
    ("UTF-8", "utf-8", "Grüße, 日本, 😀"),
    ("windows-1252", "cp1252", "“Smart” quotes – 12 €"),
    ("ISO-8859-1", "cp1252", "Jürgen Müller, café"),
    ("US-ASCII", "cp1252", "Plain text."),
    ("ISO-8859-2", "iso8859_2", "Zażółć gęślą jaźń"),
    ("ISO-8859-3", "iso8859_3", "Ħażin ġurnata, ċ ż"),
    ("ISO-8859-4", "iso8859_4", "Ā ē ķ ļ ņ ŗ ŧ"),
    ("ISO-8859-5", "iso8859_5", "Привет, мир"),
    ("ISO-8859-6", "iso8859_6", "مرحبا بالعالم"),
    ("ISO-8859-7", "iso8859_7", "Καλημέρα κόσμε"),
    ("ISO-8859-8", "iso8859_8", "שלום עולם"),
    ("ISO-8859-8-I", "iso8859_8", "שלום"),
    ("ISO-8859-9", "iso8859_9", "İstanbul'da güzel bir gün: ğ ş"),
    ("ISO-8859-10", "iso8859_10", "Ŋ ŧ ū Þórr"),
    ("ISO-8859-11", "iso8859_11", "สวัสดีชาวโลก"),
    ("ISO-8859-13", "iso8859_13", "Lietuvių kalba: ąčęėįšųūž"),
    ("ISO-8859-14", "iso8859_14", "Ḃḟ ŵ ŷ Ẁ"),
    ("ISO-8859-15", "iso8859_15", "12 € Œuvre Ÿ"),
    ("ISO-8859-16", "iso8859_16", "Știință și țară €"),
    ("windows-1250", "cp1250", "Příliš žluťoučký kůň"),
    ("windows-1251", "cp1251", "Съешь же ещё этих мягких булок"),
    ("windows-1253", "cp1253", "Ελλάδα Ά"),
    ("windows-1254", "cp1254", "Ağaç İş Ğ"),
    ("windows-1255", "cp1255", "עברית ₪"),
    ("windows-1256", "cp1256", "اللغة العربية"),
    ("windows-1257", "cp1257", "Ąžuolas ų ē"),
    ("windows-1258", "cp1258", "Đông ơ ư ₫"),
    ("windows-874", "cp874", "ภาษาไทย €"),
    ("TIS-620", "tis_620", "ภาษาไทย"),
    ("KOI8-R", "koi8_r", "Съешь же ещё этих мягких французских булок"),
    ("KOI8-U", "koi8_u", "Ґанок, їжак, єнот, і"),
    ("IBM866", "cp866", "Привет ░▒▓"),
    ("IBM437", "cp437", "┌─┐ señor ü"),
    ("IBM850", "cp850", "Ñandú ©"),
    ("IBM852", "cp852", "Łódź ŕ"),
    ("IBM037", "cp037", "Hello, EBCDIC!"),
    ("macintosh", "mac_roman", "café ™ ∞"),
    ("x-mac-cyrillic", "mac_cyrillic", "Привет №"),
    ("Shift_JIS", "shift_jis", "日本語のテキスト、カタカナ ｶﾀｶﾅ"),
    ("windows-31j", "cp932", "日本語 ①"),
    ("EUC-JP", "euc_jp", "日本語のメール、かな"),
    ("ISO-2022-JP", "iso2022_jp", "日本語のメール ABC"),
    ("ISO-2022-JP-2", "iso2022_jp_2", "日本語 한국어"),
    ("EUC-KR", "euc_kr", "한국어 텍스트"),
    ("ISO-2022-KR", "iso2022_kr", "안녕하세요"),
    ("GB2312", "gb2312", "简体中文邮件"),
    ("GBK", "gbk", "中文 镕"),
    ("GB18030", "gb18030", "中文 𠀀 €"),
    ("HZ-GB-2312", "hz", "简体中文 abc"),
    ("Big5", "big5", "繁體中文郵件"),
    ("Big5-HKSCS", "big5hkscs", "香港 嘅"),
    ("UTF-7", "utf-7", "Hi Mom -☺-! 日本語"),
    ("UTF-16", "utf-16", "Grüße 😀"),
    ("UTF-16LE", "utf-16-le", "Grüße 😀"),
    ("UTF-16BE", "utf-16-be", "Grüße 😀"),
    ("UTF-32", "utf-32", "Grüße 😀"),
    ("UTF-32LE", "utf-32-le", "Grüße 😀"),
    ("UTF-32BE", "utf-32-be", "Grüße 😀"),
]


def units(text):
    data = text.encode("utf-16-be")
    return " ".join(data[k:k + 2].hex() for k in range(0, len(data), 2))


lines = ["# label\tbytes (hex)\ttext as UTF-16 code units (hex); made by make_readings.py"]
for label, codec, text in CASES:
    data = text.encode(codec)
    assert data.decode(codec) == text, label
    lines.append(f"{label}\t{data.hex()}\t{units(text)}")
here = pathlib.Path(__file__).parent
(here / "readings.tsv").write_text("\n".join(lines) + "\n")
