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

// True for a mark that draws nothing and only steers how the text around it shows or reads:
// every format character (Unicode's class Cf: the soft hyphen, the direction marks, overrides and
// isolates, the zero-width characters, the byte-order mark, the tags U+E0000-U+E007F ...) and
// every other code point Unicode says to leave undrawn when unknown (variation selectors, the
// Hangul fillers, the rest of the tag plane). None of them is visible alone.
bool IsInvisibleMark(char32_t c);

}  // namespace CharClass
