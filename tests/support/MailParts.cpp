// SPDX-License-Identifier: MIT
#include "MailParts.h"

#include <cctype>
#include <cstddef>
#include <fstream>
#include <sstream>

#include "Windows1252.h"

std::string ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts a CR before each LF that does not already follow one, so existing CR LF pairs stay as they
// are and "a\nb" becomes "a\r\nb".
std::u16string PastedWholeMessage(const std::string& message) {
    std::string crlf;
    for (char c : message) {
        if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
        crlf += c;
    }
    return Windows1252::FromBytes(crlf);
}

std::u16string PastedMailPart(const std::string& message, int n) {
    std::string text;
    for (char c : message) {
        if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
        text += c;
    }
    // Lowering byte by byte keeps every offset equal to the offset in text, so positions found in
    // lower can index text.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) {
        at = lower.find("content-transfer-encoding: base64", at + 1);
        if (at == std::string::npos) return u"";
    }
    // Steps back from the n-th header to the boundary line above it; the + 2 skips that line's CR
    // LF, so the part starts at the boundary's "--".
    const std::size_t start = text.rfind("\r\n--", at) + 2;
    const std::size_t data = text.find("\r\n\r\n", at);
    const std::size_t next = text.find("\r\n--", data);
    // The cut ends at the CR LF closing the next boundary line, so that line is kept without its
    // break; with no CR LF after it, substr runs to the end.
    const std::size_t end = text.find("\r\n", next + 2);
    return Windows1252::FromBytes(text.substr(start, end == std::string::npos ? end : end - start));
}

std::string ExpectedMailPartBytes(const MailSample& sample) {
    const std::string message = sample.message;
    // For example, {"thunderbird_sample02.eml", 2} reads mail/thunderbird_sample02.part2.bin.
    return ReadBinaryFile(OSTRANE_TEST_DATA_DIR "/mail/" + message.substr(0, message.rfind('.')) +
                          ".part" + std::to_string(sample.part) + ".bin");
}
