// SPDX-License-Identifier: MIT
// The texts Decode shows about pasted mail: why nothing could be decoded, the notes on the part
// it took, and how the part chooser lists a part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "FormWindow.h"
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
std::u16string TwoEncodingsNote(const PastedMail::Part& part);
std::u16string UnclosedNote();
std::u16string TooDeepNote();
std::u16string TooManyNote();

// How the part chooser lists a part that gives size bytes.
MailPartEntry EntryOf(const PastedMail::Part& part, std::size_t size);
// A size for the user: "1 byte", "512 bytes", "12.5 KB", "1.4 MB".
std::u16string SizeText(std::size_t bytes);

}  // namespace MailMessages
