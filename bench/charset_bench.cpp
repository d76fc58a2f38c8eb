// SPDX-License-Identifier: MIT
// 10 MB of decoded bytes read as text in other charsets through the system's converter (glibc's
// iconv: KOI8-R and Shift_JIS, through the tables the program keeps and through iconv's own
// loop), beside the Windows-1252 reading of the same size in the same run; the same with the
// Base64 decoding before it, as Decode does both; and the other readings Decode will do on
// every text: what it skips as not Base64, quoted-printable.
//
//   ostrane_charset_bench [RUNS]   medians of RUNS runs (default 7)
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchData.h"
#include "Charsets.h"
#include "IconvConverter.h"
#include "QuotedPrintable.h"
#include "Windows1252.h"
#include "mRadix64.h"

namespace {

constexpr std::size_t kSize = 10 * BenchData::kMegabyte;

// Cyrillic prose in KOI8-R: words of 2 to 9 letters (0xC0 to 0xFF), spaces, a comma now and
// then, lines of about 70 bytes ending in CR LF.
std::string Koi8rText(std::size_t n) {
    std::string text;
    text.reserve(n + 16);
    unsigned seed = 2397;
    std::size_t column = 0;
    while (text.size() < n) {
        seed = seed * 1103515245 + 12345;
        const std::size_t letters = 2 + (seed >> 16) % 8;
        for (std::size_t k = 0; k < letters; ++k) {
            seed = seed * 1103515245 + 12345;
            text += static_cast<char>(0xC0 + (seed >> 16) % 64);
        }
        column += letters + 1;
        if ((seed >> 8) % 11 == 0) text += ',';
        if (column > 70) {
            text += "\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(n);
    return text;
}

// The bytes of a text in a charset, through iconv (to make the input only); characters the
// charset has not are left out.
std::string Encoded(const std::u16string& text, const char* charset) {
    const iconv_t cd = iconv_open(charset, "UTF-16LE");
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char* o = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) {
        in += sizeof(char16_t);
        inLeft -= sizeof(char16_t);
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The bytes as a pasted Base64 attachment: lines of 76 characters, each ending in CR LF.
std::u16string Pasted(const std::string& bytes) {
    const std::string lines = mRadix64::EncodeBytesToAscii(bytes, 76, true).lines;
    std::u16string pasted;
    pasted.reserve(lines.size() + lines.size() / 76 + 1);
    for (const char c : lines) {
        if (c == '\n') pasted += u'\r';
        pasted += static_cast<char16_t>(c);
    }
    return pasted;
}

double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

const Charsets::Charset& Named(const char* label) {
    const Charsets::Charset* charset = Charsets::Find(std::string_view(label));
    if (!charset) std::abort();
    return *charset;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string windows1252 = BenchData::Bytes(BenchData::MailText(kSize));
    const std::string koi8r = Koi8rText(kSize);
    // The Chinese words of the text have no Shift_JIS: left out, the Japanese ones stay.
    std::string shiftJis = Encoded(BenchData::CjkText(kSize), "CP932");
    shiftJis.resize(std::min(shiftJis.size(), kSize));
    IconvConverter converter;
    const Charsets::Charset& cp1252 = Named("windows-1252");
    const Charsets::Charset& koi = Named("koi8-r");
    const Charsets::Charset& sjis = Named("shift_jis");
    // The tables are built on the first reading of a charset, once a run of the program: timed
    // apart.
    const double koiTable = MedianMs(1, [&] { converter.Read(koi, "a"); });
    const double sjisTable = MedianMs(1, [&] { converter.Read(sjis, "a"); });

    std::size_t sink = 0;
    const auto read = [&](const Charsets::Charset& charset, const std::string& bytes) {
        return [&] { sink += converter.Read(charset, bytes)->text.size(); };
    };
    const auto whole = [&](const Charsets::Charset& charset, const std::string& bytes) {
        return [&] { sink += converter.Convert(charset, bytes)->text.size(); };
    };
    struct Row {
        const char* what;
        double ms;
        std::size_t bytes;
    };
    std::vector<Row> rows;
    const double base = MedianMs(runs, read(cp1252, windows1252));
    rows.push_back({"Windows-1252, read here", base, windows1252.size()});
    rows.push_back({"KOI8-R, the program's table", MedianMs(runs, read(koi, koi8r)), koi8r.size()});
    rows.push_back(
        {"Shift_JIS, the program's table", MedianMs(runs, read(sjis, shiftJis)), shiftJis.size()});
    rows.push_back({"KOI8-R, iconv's own loop", MedianMs(runs, whole(koi, koi8r)), koi8r.size()});
    rows.push_back(
        {"Shift_JIS, iconv's own loop", MedianMs(runs, whole(sjis, shiftJis)), shiftJis.size()});

    // Decode's whole work on a pasted attachment of those bytes: the Base64, the bytes from its
    // characters, their reading.
    const auto decodeAndRead = [&](const Charsets::Charset& charset, const std::u16string& paste) {
        return [&] {
            const std::u16string decoded = mRadix64::DecodeText(paste);
            sink += converter.Read(charset, *Windows1252::ToBytes(decoded))->text.size();
        };
    };
    const std::u16string paste1252 = Pasted(windows1252);
    const std::u16string pasteKoi = Pasted(koi8r);
    const std::u16string pasteSjis = Pasted(shiftJis);
    const double decodeBase = MedianMs(runs, decodeAndRead(cp1252, paste1252));
    std::vector<Row> decodeRows;
    decodeRows.push_back({"Windows-1252", decodeBase, windows1252.size()});
    decodeRows.push_back({"KOI8-R", MedianMs(runs, decodeAndRead(koi, pasteKoi)), koi8r.size()});
    decodeRows.push_back(
        {"Shift_JIS", MedianMs(runs, decodeAndRead(sjis, pasteSjis)), shiftJis.size()});

    const double decodeOnly =
        MedianMs(runs, [&] { sink += mRadix64::DecodeText(paste1252).size(); });
    const double skipped =
        MedianMs(runs, [&] { sink += mRadix64::CountSkipped(paste1252).nonSpace; });
    std::u16string quoted;
    for (const char byte : windows1252) {
        static const char hex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 || b == '=') {
            quoted += u'=';
            quoted += static_cast<char16_t>(hex[b >> 4]);
            quoted += static_cast<char16_t>(hex[b & 15]);
        } else {
            quoted += static_cast<char16_t>(b);
        }
    }
    const double qp = MedianMs(runs, [&] { sink += QuotedPrintable::Decode(quoted).bytes.size(); });

    std::printf(
        "Reading decoded bytes as text, medians of %d runs (x: time relative to the\n"
        "Windows-1252 reading of the same size in this run):\n",
        runs);
    for (const Row& row : rows) {
        std::printf("  %-32s %5.1f MB %8.2f ms %6.2fx\n", row.what,
                    static_cast<double>(row.bytes) / BenchData::kMegabyte, row.ms, row.ms / base);
    }
    std::printf("  tables built once a run: KOI8-R %.2f ms, Shift_JIS %.2f ms\n", koiTable,
                sjisTable);
    std::printf(
        "Decode's work on the same bytes pasted as Base64 (DecodeText, the bytes, their\n"
        "reading):\n");
    for (const Row& row : decodeRows) {
        std::printf("  %-32s %5.1f MB %8.2f ms %6.2fx\n", row.what,
                    static_cast<double>(row.bytes) / BenchData::kMegabyte, row.ms,
                    row.ms / decodeBase);
    }
    std::printf(
        "On the Windows-1252 paste (%.1f M characters): DecodeText %.2f ms, CountSkipped "
        "%.2f ms (%.2fx)\n",
        static_cast<double>(paste1252.size()) / 1e6, decodeOnly, skipped, skipped / decodeOnly);
    std::printf("Quoted-printable, %.1f M characters: %.2f ms\n",
                static_cast<double>(quoted.size()) / 1e6, qp);
    return sink == 42 ? 1 : 0;
}
