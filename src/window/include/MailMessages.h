// SPDX-License-Identifier: MIT
// The texts Decode shows about pasted mail: why nothing could be decoded, the notes on the part
// it took, and how the part chooser lists a part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "FormWindow.h"
#include "PartBody.h"
#include "PastedMail.h"

namespace MailMessages {

// The one message when Decode decoded nothing, for the reason why (a clause such as "the text
// holds no Base64").
std::u16string NothingDecoded(std::u16string_view why);

// Why nothing in the text could be decoded, when no part of it can be: its parts' transfer
// encodings.
std::u16string NoPartWhy(const PastedMail::Mail& mail);
// Why the part taken gives no bytes: its data in text is empty, or too short.
std::u16string EmptyPartWhy(const PastedMail::Mail& mail, const PastedMail::Part& part,
                            std::u16string_view text);

// The notes on a part taken: which it is when it was the only one of several that could be
// decoded, what its header says that was passed over, where the text ended or nested too deep.
std::u16string OnlyPartNote(const PastedMail::Part& part, std::size_t parts);
// What Decode read when it was more than a Base64 part or text: quoted-printable, a body that
// is not encoded, a data: URI, a web token, header lines with encoded words; empty otherwise.
std::u16string ReadNote(const PastedMail::Mail& mail, const PastedMail::Part& part,
                        const PartBody::Decoded& decoded);
// More than a tenth of the Base64 read was skipped: count of nonSpace characters that are not
// white space, the first at line and column of the text pasted.
std::u16string SkippedNote(const PastedMail::Mail& mail, std::size_t count, std::size_t nonSpace,
                           std::size_t line, std::size_t column);
// A body that is not encoded held characters that are no bytes of its charset: it is shown as
// pasted, and kept as UTF-8.
std::u16string PastedAsTextNote(const PastedMail::Mail& mail);
std::u16string TwoEncodingsNote(const PastedMail::Part& part);
std::u16string UnclosedNote();
std::u16string TooDeepNote();
std::u16string TooManyNote();

// How the part chooser lists a part that gives size bytes.
MailPartEntry EntryOf(const PastedMail::Part& part, std::size_t size);
// A size for the user: "1 byte", "512 bytes", "12.5 KB", "1.4 MB".
std::u16string SizeText(std::size_t bytes);

}  // namespace MailMessages
