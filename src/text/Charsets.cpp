// SPDX-License-Identifier: MIT
#include "Charsets.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace Charsets {
namespace {

using K = Kind;
using Form = Charsets::Form;

// One row a charset. Where both systems read a charset as a superset that senders use under
// its name, the system names are the superset's: Shift_JIS as Windows-31J (the only one Windows
// has), Big5 as CP950, GB2312 as GBK, EUC-KR as Windows-949. Windows-1255 and Windows-1258 are
// read a byte at a time, as Windows reads them: glibc's own loop would join a letter and the
// marks after it into one character.
constexpr Charset kCharsets[] = {
    {"UTF-8", "UTF-8", 65001, K::Utf8, Form::None, "utf8 unicode11utf8 unicode20utf8 csutf8"},
    {"windows-1252", "CP1252", 1252, K::Windows1252, Form::None,
     "windows1252 cp1252 win1252 msansi usascii ascii us ansix341968 ansix341986 iso646us isoir6 "
     "ibm367 cp367 csascii iso88591 iso885911987 latin1 l1 isoir100 ibm819 cp819 csisolatin1"},
    {"ISO-8859-2", "ISO-8859-2", 28592, K::SingleByte, Form::None,
     "iso88592 iso885921987 latin2 l2 isoir101 csisolatin2"},
    {"ISO-8859-3", "ISO-8859-3", 28593, K::SingleByte, Form::None,
     "iso88593 iso885931988 latin3 l3 isoir109 csisolatin3"},
    {"ISO-8859-4", "ISO-8859-4", 28594, K::SingleByte, Form::None,
     "iso88594 iso885941988 latin4 l4 isoir110 csisolatin4"},
    {"ISO-8859-5", "ISO-8859-5", 28595, K::SingleByte, Form::None,
     "iso88595 iso885951988 cyrillic isoir144 csisolatincyrillic"},
    {"ISO-8859-6", "ISO-8859-6", 28596, K::SingleByte, Form::None,
     "iso88596 iso885961987 iso88596e iso88596i arabic isoir127 ecma114 asmo708 csisolatinarabic"},
    {"ISO-8859-7", "ISO-8859-7", 28597, K::SingleByte, Form::None,
     "iso88597 iso885971987 iso885972003 greek greek8 isoir126 ecma118 elot928 csisolatingreek"},
    {"ISO-8859-8", "ISO-8859-8", 28598, K::SingleByte, Form::None,
     "iso88598 iso885981988 iso88598e hebrew isoir138 csisolatinhebrew"},
    {"ISO-8859-8-I", "ISO-8859-8", 28598, K::SingleByte, Form::None,
     "iso88598i csiso88598i logical"},
    {"ISO-8859-9", "ISO-8859-9", 28599, K::SingleByte, Form::None,
     "iso88599 iso885991989 latin5 l5 isoir148 csisolatin5"},
    {"ISO-8859-10", "ISO-8859-10", 0, K::SingleByte, Form::None,
     "iso885910 iso8859101992 latin6 l6 isoir157 csisolatin6"},
    {"ISO-8859-11", "ISO-8859-11", 874, K::SingleByte, Form::None, "iso885911"},
    {"ISO-8859-13", "ISO-8859-13", 28603, K::SingleByte, Form::None,
     "iso885913 latin7 l7 csiso885913"},
    {"ISO-8859-14", "ISO-8859-14", 0, K::SingleByte, Form::None,
     "iso885914 iso8859141998 latin8 l8 isoceltic isoir199"},
    {"ISO-8859-15", "ISO-8859-15", 28605, K::SingleByte, Form::None,
     "iso885915 latin9 latin0 l9 csiso885915"},
    {"ISO-8859-16", "ISO-8859-16", 0, K::SingleByte, Form::None,
     "iso885916 iso8859162001 latin10 l10 isoir226"},
    {"windows-1250", "CP1250", 1250, K::SingleByte, Form::None, "windows1250 cp1250 win1250"},
    {"windows-1251", "CP1251", 1251, K::SingleByte, Form::None, "windows1251 cp1251 win1251"},
    {"windows-1253", "CP1253", 1253, K::SingleByte, Form::None, "windows1253 cp1253 win1253"},
    {"windows-1254", "CP1254", 1254, K::SingleByte, Form::None, "windows1254 cp1254 win1254"},
    {"windows-1255", "CP1255", 1255, K::SingleByte, Form::None, "windows1255 cp1255 win1255"},
    {"windows-1256", "CP1256", 1256, K::SingleByte, Form::None, "windows1256 cp1256 win1256"},
    {"windows-1257", "CP1257", 1257, K::SingleByte, Form::None, "windows1257 cp1257 win1257"},
    {"windows-1258", "CP1258", 1258, K::SingleByte, Form::None, "windows1258 cp1258 win1258"},
    {"windows-874", "CP874", 874, K::SingleByte, Form::None, "windows874 cp874 dos874"},
    {"TIS-620", "TIS-620", 874, K::SingleByte, Form::None, "tis620 cstis620"},
    {"KOI8-R", "KOI8-R", 20866, K::SingleByte, Form::None, "koi8r koi8 koi cskoi8r"},
    {"KOI8-U", "KOI8-U", 21866, K::SingleByte, Form::None, "koi8u cskoi8u"},
    {"IBM866", "CP866", 866, K::SingleByte, Form::None, "ibm866 cp866 866 csibm866"},
    {"IBM437", "IBM437", 437, K::SingleByte, Form::None, "ibm437 cp437 437 cspc8codepage437"},
    {"IBM850", "IBM850", 850, K::SingleByte, Form::None, "ibm850 cp850 850 cspc850multilingual"},
    {"IBM852", "IBM852", 852, K::SingleByte, Form::None, "ibm852 cp852 852 cspcp852"},
    {"IBM037", "IBM037", 37, K::SingleByte, Form::None,
     "ibm037 cp037 ebcdiccpus ebcdiccpca csibm037"},
    {"macintosh", "MACINTOSH", 10000, K::SingleByte, Form::None,
     "macintosh mac macroman csmacintosh"},
    {"x-mac-cyrillic", "MAC-CYRILLIC", 10007, K::SingleByte, Form::None,
     "maccyrillic macukrainian"},
    {"VISCII", "VISCII", 0, K::SingleByte, Form::None, "viscii csviscii"},
    {"ARMSCII-8", "ARMSCII-8", 0, K::SingleByte, Form::None, "armscii8"},
    {"Shift_JIS", "CP932", 932, K::DoubleByte, Form::None,
     "shiftjis sjis mskanji csshiftjis windows31j cswindows31j cp932 ms932"},
    {"EUC-JP", "EUC-JP", 20932, K::Whole, Form::None, "eucjp cseucpkdfmtjapanese ujis"},
    {"ISO-2022-JP", "ISO-2022-JP", 50220, K::Whole, Form::None, "iso2022jp csiso2022jp"},
    {"ISO-2022-JP-2", "ISO-2022-JP-2", 0, K::Whole, Form::None, "iso2022jp2 csiso2022jp2"},
    {"EUC-KR", "CP949", 949, K::DoubleByte, Form::None,
     "euckr cseuckr ksc56011987 ksc56011989 ksc5601 isoir149 korean csksc56011987 windows949 cp949 "
     "uhc"},
    {"ISO-2022-KR", "ISO-2022-KR", 50225, K::Whole, Form::None, "iso2022kr csiso2022kr"},
    {"GB2312", "GBK", 936, K::DoubleByte, Form::None,
     "gb2312 csgb2312 euccn gb231280 chinese isoir58 csiso58gb231280"},
    {"GBK", "GBK", 936, K::DoubleByte, Form::None, "gbk cp936 ms936 windows936 csgbk"},
    {"GB18030", "GB18030", 54936, K::Whole, Form::None, "gb18030 csgb18030"},
    {"HZ-GB-2312", "HZ", 52936, K::Whole, Form::None, "hzgb2312 hz"},
    {"Big5", "CP950", 950, K::DoubleByte, Form::None, "big5 csbig5 cnbig5 xxbig5 cp950 ms950"},
    {"Big5-HKSCS", "BIG5-HKSCS", 0, K::Whole, Form::None, "big5hkscs csbig5hkscs"},
    {"EUC-TW", "EUC-TW", 0, K::Whole, Form::None, "euctw cseuctw"},
    {"UTF-7", "UTF-7", 65000, K::Whole, Form::None, "utf7 csutf7 unicode11utf7"},
    {"UTF-16", "UTF-16", 1200, K::Whole, Form::Utf16, "utf16 csutf16"},
    {"UTF-16LE", "UTF-16LE", 1200, K::Whole, Form::Utf16LE, "utf16le csutf16le"},
    {"UTF-16BE", "UTF-16BE", 1201, K::Whole, Form::Utf16BE, "utf16be csutf16be"},
    {"UTF-32", "UTF-32", 12000, K::Whole, Form::Utf32, "utf32 csutf32"},
    {"UTF-32LE", "UTF-32LE", 12000, K::Whole, Form::Utf32LE, "utf32le csutf32le"},
    {"UTF-32BE", "UTF-32BE", 12001, K::Whole, Form::Utf32BE, "utf32be csutf32be"},
};

// No label is this long; a longer one is no charset's.
constexpr std::size_t kMaxLabel = 64;

// The label in lower case without separators; empty for a label with a character no label has.
template <typename Char>
std::string Key(std::basic_string_view<Char> label) {
    // Spaces, tabs and both kinds of quotes are trimmed from the ends only, so `"utf-8"` and '
    // latin1 ' find their rows; a tab or quote inside the label still fails the check below.
    const auto blank = [](Char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
    while (!label.empty() && blank(label.front())) label.remove_prefix(1);
    while (!label.empty() && blank(label.back())) label.remove_suffix(1);
    std::string key;
    // The length is checked after trimming; a longer label gives the empty key, which ByKey turns
    // away at once, so a long label costs no more work.
    if (label.size() > kMaxLabel) return key;
    for (Char c : label) {
        // Separators are dropped wherever they stand: "ISO_8859-1:1987" becomes "iso885911987",
        // one of the windows-1252 row's keys.
        if (c == '-' || c == '_' || c == '.' || c == ':' || c == ' ') continue;
        // Only ASCII letters are folded; any other character reaches the next check unchanged and
        // fails it.
        if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
        // A character outside a-z and 0-9, such as '/' or a non-ASCII letter, empties the whole
        // key rather than skipping the character, so a label like "utf/8" cannot match the "utf8"
        // key.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
        // Only ASCII letters and digits get here, so narrowing a char16_t keeps its value.
        key += static_cast<char>(c);
    }
    return key;
}

// Whether key is one of the space-separated keys.
bool Among(std::string_view key, std::string_view keys) {
    // Keys are compared whole, word by word: "l1" matches the word "l1" in the windows-1252 row,
    // but neither "latin1" nor the prefix "utf" of "utf8" does.
    while (!keys.empty()) {
        // For the last word find gives npos, and min turns that into the end of keys.
        const std::size_t space = std::min(keys.find(' '), keys.size());
        if (keys.substr(0, space) == key) return true;
        // On the last word space + 1 is past the end; min limits the removal to what is left,
        // which empties keys and ends the loop.
        keys.remove_prefix(std::min(space + 1, keys.size()));
    }
    return false;
}

// The rows are tried in table order and the first whose keys hold the key wins. The empty key that
// Key gives for an unknown or overlong label is turned away here.
const Charset* ByKey(std::string_view key) {
    if (key.empty()) return nullptr;
    for (const Charset& charset : kCharsets) {
        if (Among(key, charset.keys)) return &charset;
    }
    return nullptr;
}

// One body for char and char16_t labels, so both Find overloads follow the same rules.
template <typename Char>
const Charset* FindLabel(std::basic_string_view<Char> label) {
    // The label's own key is tried first, so the prefix below is only looked at when the whole
    // label is not in the table.
    const std::string key = Key(label);
    if (const Charset* charset = ByKey(key)) return charset;
    // "x-sjis", "x-euc-jp", "X_UTF-16LE": a private name for a charset that has a public one.
    while (!label.empty() && (label.front() == ' ' || label.front() == '"')) label.remove_prefix(1);
    // The label needs more than the two prefix characters, and the second must be '-' or '_':
    // "X_UTF-16LE" passes, "xsjis" does not.
    if (label.size() > 2 && (label[0] == 'x' || label[0] == 'X') &&
        (label[1] == '-' || label[1] == '_')) {
        // One prefix comes off and the rest is keyed afresh: "X_UTF-16LE" gives "utf16le", the
        // UTF-16LE row. A second prefix stays, so "x-x-sjis" keys to "xsjis" and finds nothing.
        return ByKey(Key(label.substr(2)));
    }
    return nullptr;
}

}  // namespace

// The bytes in one code unit of a charset, decided by its form alone.
unsigned UnitSize(const Charset& charset) {
    switch (charset.form) {
        case Form::Utf16:
        case Form::Utf16LE:
        case Form::Utf16BE:
            return 2;
        case Form::Utf32:
        case Form::Utf32LE:
        case Form::Utf32BE:
            return 4;
        case Form::None:
            break;
    }
    // Every Form::None row lands here, the double-byte ones and UTF-7 included, as does a form
    // matching no case.
    return 1;
}

// A UTF-16 label with a character beyond ASCII gives no charset, since Key empties its key.
const Charset* Find(std::u16string_view label) {
    return FindLabel(label);
}

// Narrow labels take the same path; a byte of 0x80 or above fails the letter-and-digit check like
// any other character.
const Charset* Find(std::string_view label) {
    return FindLabel(label);
}

// The rows in table order, as a view of the static table that stays valid while the program runs.
std::span<const Charset> All() {
    return kCharsets;
}

}  // namespace Charsets
