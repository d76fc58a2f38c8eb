// SPDX-License-Identifier: MIT
// Character stripping for cleaning pasted text before it is decoded.
#pragma once

#include <functional>
#include <string>

namespace mStripStr {

// Every occurrence of the one-character string find replaced by replacement, in one pass.
// An empty find, or one that does not occur, gives the text unchanged. The text is consumed:
// callers must not rely on its value afterwards. A yield given is called after each
// replacement, to let other work run during a long strip; the program gives none, as running
// pending events inside Decode could start another command there.
std::u16string StripStr(std::u16string& text, const std::u16string& find,
                        const std::u16string& replacement, const std::function<void()>& yield = {});

// Removes every leading ch from the text in place and returns the text itself (no copy: the
// texts are pastes of many megabytes).
std::u16string& StripLeading(std::u16string& text, const std::u16string& ch);

// Removes every trailing ch from the text in place and returns the text itself.
std::u16string& StripTrailing(std::u16string& text, const std::u16string& ch);

}  // namespace mStripStr
