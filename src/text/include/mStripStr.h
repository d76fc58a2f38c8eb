// SPDX-License-Identifier: MIT
// Character stripping for cleaning pasted text before it is decoded.
#pragma once

#include <functional>
#include <string>

namespace mStripStr {

// Called between replacements when StripStr is asked to yield. The program never asks (a hook
// that ran pending events could start another command inside Decode) and installs none; tests
// set one to see that yielding happens where it should.
void SetYieldHook(std::function<void()> hook);

// Every occurrence of the one-character string find replaced by replacement, in one pass.
// An empty find, or one that does not occur, gives the text unchanged. The text is consumed:
// callers must not rely on its value afterwards. With yield true the yield hook runs after
// each replacement.
std::u16string StripStr(std::u16string& text, const std::u16string& find,
                        const std::u16string& replacement, bool yield);

// Removes every leading ch from the text in place and returns the text itself (no copy: the
// texts are pastes of many megabytes).
std::u16string& StripLeading(std::u16string& text, const std::u16string& ch);

// Removes every trailing ch from the text in place and returns the text itself.
std::u16string& StripTrailing(std::u16string& text, const std::u16string& ch);

}  // namespace mStripStr
