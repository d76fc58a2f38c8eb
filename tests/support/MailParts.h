// SPDX-License-Identifier: MIT
// Real mail from tests/data/mail, cut the way a user copies a part out of a mail client.
#pragma once

#include <string>

// The whole file, or "" when it cannot be read.
std::string ReadBinaryFile(const std::string& path);

// A whole message as a user pastes it: its line breaks made CR LF, as the text box holds them,
// each byte as its Windows-1252 character.
std::u16string PastedWholeMessage(const std::string& message);

// The n-th Base64 part (from 1) of a stored message: from its boundary line to the boundary line
// after it, with CR LF line ends, each byte as its Windows-1252 character.
std::u16string PastedMailPart(const std::string& message, int n);

// One Base64 part of a stored message and what comes of it.
struct MailSample {
    const char* message;  // file name in tests/data/mail
    int part;
    const char* fileName;  // UTF-8: the name the part's header gives, or the fallback
};

// Every Base64 part of every stored message: the attachments, and text parts without a name.
inline constexpr MailSample kMailSamples[] = {
    {"thunderbird_inlineBinaryAttachment.eml", 1, "Simple_file.pdf"},
    {"mikel_mail_attachment_with_quoted_filename.eml", 1, "Eelanal\u00fc\u00fcsi p\u00e4ring.jpg"},
    {"thunderbird_sample02.eml", 1, "blueball2.png"},
    {"thunderbird_sample02.eml", 2, "greenball.png"},
    {"thunderbird_sample02.eml", 3, "redball.png"},
    {"cpython_msg_10.txt", 1, "decoded.bin"},
    {"cpython_msg_10.txt", 2, "decoded.bin"},
};

// tests/data/mail/<message stem>.part<n>.bin: the part's bytes as Python's email package gives
// them.
std::string ExpectedMailPartBytes(const MailSample& sample);
