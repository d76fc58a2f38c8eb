// SPDX-License-Identifier: MIT
#include "Charsets.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace Charsets {
namespace {

using K = Kind;

// One row a charset. Where both systems read a charset as a superset that senders use under
// its name, the system names are the superset's: Shift_JIS as Windows-31J (the only one Windows
// has), Big5 as CP950, GB2312 as GBK, EUC-KR as Windows-949. Windows-1255 and Windows-1258 are
// read a byte at a time, as Windows reads them: glibc's own loop would join a letter and the
// marks after it into one character.
constexpr Charset kCharsets[] = {
    {"UTF-8", "UTF-8", 65001, K::Utf8},
    {"windows-1252", "CP1252", 1252, K::Windows1252},
    {"ISO-8859-2", "ISO-8859-2", 28592, K::SingleByte},
    {"ISO-8859-3", "ISO-8859-3", 28593, K::SingleByte},
    {"ISO-8859-4", "ISO-8859-4", 28594, K::SingleByte},
    {"ISO-8859-5", "ISO-8859-5", 28595, K::SingleByte},
    {"ISO-8859-6", "ISO-8859-6", 28596, K::SingleByte},
    {"ISO-8859-7", "ISO-8859-7", 28597, K::SingleByte},
    {"ISO-8859-8", "ISO-8859-8", 28598, K::SingleByte},
    {"ISO-8859-8-I", "ISO-8859-8", 28598, K::SingleByte},
    {"ISO-8859-9", "ISO-8859-9", 28599, K::SingleByte},
    {"ISO-8859-10", "ISO-8859-10", 0, K::SingleByte},
    {"ISO-8859-11", "ISO-8859-11", 874, K::SingleByte},
    {"ISO-8859-13", "ISO-8859-13", 28603, K::SingleByte},
    {"ISO-8859-14", "ISO-8859-14", 0, K::SingleByte},
    {"ISO-8859-15", "ISO-8859-15", 28605, K::SingleByte},
    {"ISO-8859-16", "ISO-8859-16", 0, K::SingleByte},
    {"windows-1250", "CP1250", 1250, K::SingleByte},
    {"windows-1251", "CP1251", 1251, K::SingleByte},
    {"windows-1253", "CP1253", 1253, K::SingleByte},
    {"windows-1254", "CP1254", 1254, K::SingleByte},
    {"windows-1255", "CP1255", 1255, K::SingleByte},
    {"windows-1256", "CP1256", 1256, K::SingleByte},
    {"windows-1257", "CP1257", 1257, K::SingleByte},
    {"windows-1258", "CP1258", 1258, K::SingleByte},
    {"windows-874", "CP874", 874, K::SingleByte},
    {"TIS-620", "TIS-620", 874, K::SingleByte},
    {"KOI8-R", "KOI8-R", 20866, K::SingleByte},
    {"KOI8-U", "KOI8-U", 21866, K::SingleByte},
    {"IBM866", "CP866", 866, K::SingleByte},
    {"IBM437", "IBM437", 437, K::SingleByte},
    {"IBM850", "IBM850", 850, K::SingleByte},
    {"IBM852", "IBM852", 852, K::SingleByte},
    {"IBM037", "IBM037", 37, K::SingleByte},
    {"macintosh", "MACINTOSH", 10000, K::SingleByte},
    {"x-mac-cyrillic", "MAC-CYRILLIC", 10007, K::SingleByte},
    {"VISCII", "VISCII", 0, K::SingleByte},
    {"ARMSCII-8", "ARMSCII-8", 0, K::SingleByte},
    {"Shift_JIS", "CP932", 932, K::DoubleByte},
    {"EUC-JP", "EUC-JP", 20932, K::Whole},
    {"ISO-2022-JP", "ISO-2022-JP", 50220, K::Whole},
    {"ISO-2022-JP-2", "ISO-2022-JP-2", 0, K::Whole},
    {"EUC-KR", "CP949", 949, K::DoubleByte},
    {"ISO-2022-KR", "ISO-2022-KR", 50225, K::Whole},
    {"GB2312", "GBK", 936, K::DoubleByte},
    {"GBK", "GBK", 936, K::DoubleByte},
    {"GB18030", "GB18030", 54936, K::Whole},
    {"HZ-GB-2312", "HZ", 52936, K::Whole},
    {"Big5", "CP950", 950, K::DoubleByte},
    {"Big5-HKSCS", "BIG5-HKSCS", 0, K::Whole},
    {"EUC-TW", "EUC-TW", 0, K::Whole},
    {"UTF-7", "UTF-7", 65000, K::Whole},
    {"UTF-16", "UTF-16", 1200, K::Whole, Form::Utf16},
    {"UTF-16LE", "UTF-16LE", 1200, K::Whole, Form::Utf16LE},
    {"UTF-16BE", "UTF-16BE", 1201, K::Whole, Form::Utf16BE},
    {"UTF-32", "UTF-32", 12000, K::Whole, Form::Utf32},
    {"UTF-32LE", "UTF-32LE", 12000, K::Whole, Form::Utf32LE},
    {"UTF-32BE", "UTF-32BE", 12001, K::Whole, Form::Utf32BE},
};

// Labels as Key makes them (lower case, no separators), each with the name of its charset.
struct Alias {
    const char* key;
    const char* name;
};
constexpr Alias kAliases[] = {
    // UTF-8 and the labels read as Windows-1252.
    {"utf8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"csutf8", "UTF-8"},
    {"windows1252", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"win1252", "windows-1252"},
    {"msansi", "windows-1252"},
    {"usascii", "windows-1252"},
    {"ascii", "windows-1252"},
    {"us", "windows-1252"},
    {"ansix341968", "windows-1252"},
    {"ansix341986", "windows-1252"},
    {"iso646us", "windows-1252"},
    {"isoir6", "windows-1252"},
    {"ibm367", "windows-1252"},
    {"cp367", "windows-1252"},
    {"csascii", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso885911987", "windows-1252"},
    {"latin1", "windows-1252"},
    {"l1", "windows-1252"},
    {"isoir100", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    // ISO 8859.
    {"iso88592", "ISO-8859-2"},
    {"iso885921987", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"isoir101", "ISO-8859-2"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso88593", "ISO-8859-3"},
    {"iso885931988", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"isoir109", "ISO-8859-3"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso88594", "ISO-8859-4"},
    {"iso885941988", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"isoir110", "ISO-8859-4"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso88595", "ISO-8859-5"},
    {"iso885951988", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"isoir144", "ISO-8859-5"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"iso88596", "ISO-8859-6"},
    {"iso885961987", "ISO-8859-6"},
    {"iso88596e", "ISO-8859-6"},
    {"iso88596i", "ISO-8859-6"},
    {"arabic", "ISO-8859-6"},
    {"isoir127", "ISO-8859-6"},
    {"ecma114", "ISO-8859-6"},
    {"asmo708", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"iso88597", "ISO-8859-7"},
    {"iso885971987", "ISO-8859-7"},
    {"iso885972003", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"isoir126", "ISO-8859-7"},
    {"ecma118", "ISO-8859-7"},
    {"elot928", "ISO-8859-7"},
    {"csisolatingreek", "ISO-8859-7"},
    {"iso88598", "ISO-8859-8"},
    {"iso885981988", "ISO-8859-8"},
    {"iso88598e", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"isoir138", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"iso88598i", "ISO-8859-8-I"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"iso88599", "ISO-8859-9"},
    {"iso885991989", "ISO-8859-9"},
    {"latin5", "ISO-8859-9"},
    {"l5", "ISO-8859-9"},
    {"isoir148", "ISO-8859-9"},
    {"csisolatin5", "ISO-8859-9"},
    {"iso885910", "ISO-8859-10"},
    {"iso8859101992", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"isoir157", "ISO-8859-10"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso885911", "ISO-8859-11"},
    {"iso885913", "ISO-8859-13"},
    {"latin7", "ISO-8859-13"},
    {"l7", "ISO-8859-13"},
    {"csiso885913", "ISO-8859-13"},
    {"iso885914", "ISO-8859-14"},
    {"iso8859141998", "ISO-8859-14"},
    {"latin8", "ISO-8859-14"},
    {"l8", "ISO-8859-14"},
    {"isoceltic", "ISO-8859-14"},
    {"isoir199", "ISO-8859-14"},
    {"iso885915", "ISO-8859-15"},
    {"latin9", "ISO-8859-15"},
    {"latin0", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"csiso885915", "ISO-8859-15"},
    {"iso885916", "ISO-8859-16"},
    {"iso8859162001", "ISO-8859-16"},
    {"latin10", "ISO-8859-16"},
    {"l10", "ISO-8859-16"},
    {"isoir226", "ISO-8859-16"},
    // Windows code pages.
    {"windows1250", "windows-1250"},
    {"cp1250", "windows-1250"},
    {"win1250", "windows-1250"},
    {"windows1251", "windows-1251"},
    {"cp1251", "windows-1251"},
    {"win1251", "windows-1251"},
    {"windows1253", "windows-1253"},
    {"cp1253", "windows-1253"},
    {"win1253", "windows-1253"},
    {"windows1254", "windows-1254"},
    {"cp1254", "windows-1254"},
    {"win1254", "windows-1254"},
    {"windows1255", "windows-1255"},
    {"cp1255", "windows-1255"},
    {"win1255", "windows-1255"},
    {"windows1256", "windows-1256"},
    {"cp1256", "windows-1256"},
    {"win1256", "windows-1256"},
    {"windows1257", "windows-1257"},
    {"cp1257", "windows-1257"},
    {"win1257", "windows-1257"},
    {"windows1258", "windows-1258"},
    {"cp1258", "windows-1258"},
    {"win1258", "windows-1258"},
    {"windows874", "windows-874"},
    {"cp874", "windows-874"},
    {"dos874", "windows-874"},
    {"tis620", "TIS-620"},
    {"cstis620", "TIS-620"},
    // Cyrillic, DOS and Macintosh.
    {"koi8r", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"cskoi8r", "KOI8-R"},
    {"koi8u", "KOI8-U"},
    {"cskoi8u", "KOI8-U"},
    {"ibm866", "IBM866"},
    {"cp866", "IBM866"},
    {"866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm437", "IBM437"},
    {"cp437", "IBM437"},
    {"437", "IBM437"},
    {"cspc8codepage437", "IBM437"},
    {"ibm850", "IBM850"},
    {"cp850", "IBM850"},
    {"850", "IBM850"},
    {"cspc850multilingual", "IBM850"},
    {"ibm852", "IBM852"},
    {"cp852", "IBM852"},
    {"852", "IBM852"},
    {"cspcp852", "IBM852"},
    {"ibm037", "IBM037"},
    {"cp037", "IBM037"},
    {"ebcdiccpus", "IBM037"},
    {"ebcdiccpca", "IBM037"},
    {"csibm037", "IBM037"},
    {"macintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macroman", "macintosh"},
    {"csmacintosh", "macintosh"},
    {"maccyrillic", "x-mac-cyrillic"},
    {"macukrainian", "x-mac-cyrillic"},
    {"viscii", "VISCII"},
    {"csviscii", "VISCII"},
    {"armscii8", "ARMSCII-8"},
    // Japanese.
    {"shiftjis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"mskanji", "Shift_JIS"},
    {"csshiftjis", "Shift_JIS"},
    {"windows31j", "Shift_JIS"},
    {"cswindows31j", "Shift_JIS"},
    {"cp932", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"eucjp", "EUC-JP"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"ujis", "EUC-JP"},
    {"iso2022jp", "ISO-2022-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso2022jp2", "ISO-2022-JP-2"},
    {"csiso2022jp2", "ISO-2022-JP-2"},
    // Korean.
    {"euckr", "EUC-KR"},
    {"cseuckr", "EUC-KR"},
    {"ksc56011987", "EUC-KR"},
    {"ksc56011989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"isoir149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"windows949", "EUC-KR"},
    {"cp949", "EUC-KR"},
    {"uhc", "EUC-KR"},
    {"iso2022kr", "ISO-2022-KR"},
    {"csiso2022kr", "ISO-2022-KR"},
    // Chinese.
    {"gb2312", "GB2312"},
    {"csgb2312", "GB2312"},
    {"euccn", "GB2312"},
    {"gb231280", "GB2312"},
    {"chinese", "GB2312"},
    {"isoir58", "GB2312"},
    {"csiso58gb231280", "GB2312"},
    {"gbk", "GBK"},
    {"cp936", "GBK"},
    {"ms936", "GBK"},
    {"windows936", "GBK"},
    {"csgbk", "GBK"},
    {"gb18030", "GB18030"},
    {"csgb18030", "GB18030"},
    {"hzgb2312", "HZ-GB-2312"},
    {"hz", "HZ-GB-2312"},
    {"big5", "Big5"},
    {"csbig5", "Big5"},
    {"cnbig5", "Big5"},
    {"xxbig5", "Big5"},
    {"cp950", "Big5"},
    {"ms950", "Big5"},
    {"big5hkscs", "Big5-HKSCS"},
    {"csbig5hkscs", "Big5-HKSCS"},
    {"euctw", "EUC-TW"},
    {"cseuctw", "EUC-TW"},
    // Unicode.
    {"utf7", "UTF-7"},
    {"csutf7", "UTF-7"},
    {"unicode11utf7", "UTF-7"},
    {"utf16", "UTF-16"},
    {"csutf16", "UTF-16"},
    {"utf16le", "UTF-16LE"},
    {"csutf16le", "UTF-16LE"},
    {"utf16be", "UTF-16BE"},
    {"csutf16be", "UTF-16BE"},
    {"utf32", "UTF-32"},
    {"csutf32", "UTF-32"},
    {"utf32le", "UTF-32LE"},
    {"csutf32le", "UTF-32LE"},
    {"utf32be", "UTF-32BE"},
    {"csutf32be", "UTF-32BE"},
};

constexpr bool EveryAliasNamesACharsetOnce() {
    for (std::size_t a = 0; a < std::size(kAliases); ++a) {
        bool named = false;
        for (const Charset& charset : kCharsets) {
            named = named || std::string_view(kAliases[a].name) == charset.name;
        }
        if (!named) return false;
        for (std::size_t b = a + 1; b < std::size(kAliases); ++b) {
            if (std::string_view(kAliases[a].key) == kAliases[b].key) return false;
        }
    }
    return true;
}
static_assert(EveryAliasNamesACharsetOnce());

// No label is this long; a longer one is no charset's.
constexpr std::size_t kMaxLabel = 64;

// The label in lower case without separators; empty for a label with a character no label has.
template <typename Char>
std::string Key(std::basic_string_view<Char> label) {
    const auto blank = [](Char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
    while (!label.empty() && blank(label.front())) label.remove_prefix(1);
    while (!label.empty() && blank(label.back())) label.remove_suffix(1);
    std::string key;
    if (label.size() > kMaxLabel) return key;
    for (Char c : label) {
        if (c == '-' || c == '_' || c == '.' || c == ':' || c == ' ') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<Char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
        key += static_cast<char>(c);
    }
    return key;
}

const Charset* Named(std::string_view name) {
    for (const Charset& charset : kCharsets) {
        if (name == charset.name) return &charset;
    }
    return nullptr;
}

const Charset* ByKey(std::string_view key) {
    if (key.empty()) return nullptr;
    for (const Alias& alias : kAliases) {
        if (key == alias.key) return Named(alias.name);
    }
    return nullptr;
}

template <typename Char>
const Charset* FindLabel(std::basic_string_view<Char> label) {
    const std::string key = Key(label);
    if (const Charset* charset = ByKey(key)) return charset;
    // "x-sjis", "x-euc-jp", "X_UTF-16LE": a private name for a charset that has a public one.
    while (!label.empty() && (label.front() == ' ' || label.front() == '"')) label.remove_prefix(1);
    if (label.size() > 2 && (label[0] == 'x' || label[0] == 'X') &&
        (label[1] == '-' || label[1] == '_')) {
        return ByKey(Key(label.substr(2)));
    }
    return nullptr;
}

}  // namespace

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
    return 1;
}

const Charset* Find(std::u16string_view label) {
    return FindLabel(label);
}

const Charset* Find(std::string_view label) {
    return FindLabel(label);
}

std::span<const Charset> All() {
    return kCharsets;
}

}  // namespace Charsets
