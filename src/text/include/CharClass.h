// SPDX-License-Identifier: MIT
// Which characters a message can quote and still read as meant.
#pragma once

namespace CharClass {

// True for a letter, digit, punctuation mark or symbol, which shows as itself between quotes.
// False for what draws nothing on its own or acts on the text around it: controls, format
// characters (such as U+202E, which turns the rest of a line around), line and paragraph
// separators, spaces, combining marks, private use, surrogates, unassigned code points and the
// blank fillers; a message names those by their code alone.
bool IsVisibleAlone(char32_t c);

}  // namespace CharClass
