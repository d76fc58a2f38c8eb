// SPDX-License-Identifier: MIT
// The Decode command on any pasted text: no crash. A text whose first line is no boundary line,
// header field or mbox line is decoded whole, exactly as the reference decodes it with its spaces
// gone, unless a note says it is written otherwise (a data: URI, a web token, header lines).
// Otherwise: either one message says nothing could be decoded and the box keeps its text, or the
// header message shows the text from the data on, the tail message (if any) the same, and a part
// in Base64 gives the reference decoding of that text up to a line break (where the tail was
// cut), or of all of it without a tail; the notes come last, in one message. Save then writes
// the result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FakeShell.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "FuzzSupport.h"
#include "IconvConverter.h"

namespace {

const std::u16string kHeader = u"Found MIME header and removed it";
const std::u16string kTail = u"Found MIME tail and removed it";

// Whether the first line that is not blank once its spaces are gone may start a header: a line
// starting with "-", or one with a colon in it (a field, or an mbox "From " line before one).
bool MayHaveAHeader(const std::u16string& text) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = std::min(text.find_first_of(u"\r\n", at), text.size());
        const std::u16string_view line = std::u16string_view(text).substr(at, end - at);
        const std::size_t first = line.find_first_not_of(u' ');
        if (first != std::u16string_view::npos || end == text.size()) {
            return first != std::u16string_view::npos &&
                   (line[first] == u'-' || line.find(u':') != std::u16string_view::npos ||
                    line.substr(first, 5) == u"From ");
        }
        at = end + 1;
    }
}

bool Holds(const std::u16string& text, std::u16string_view part) {
    return text.find(part) != std::u16string::npos;
}

bool StartsWith(const std::u16string& text, std::u16string_view start) {
    return text.rfind(start, 0) == 0;
}

// Save writes the result exactly, or says there is none.
int SavesTheResult(Form1& form, FakeWindow& window, FakeFileOutput& files,
                   const std::u16string& result) {
    window.messages.clear();
    form.Command3_Click();
    FUZZ_CHECK(window.messages.size() == 1);
    if (result.empty()) {
        FUZZ_CHECK(window.messages[0].text == u"Nothing decoded yet!" && files.files.empty());
    } else {
        FUZZ_CHECK(window.messages[0].text == u"Saved to " + form.DecodedFileName);
        FUZZ_CHECK(files.files.at(form.DecodedFileName) == ReferenceBytes(result) + "\r\n");
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeWindow window;
    FakeFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    static IconvConverter converter;
    Form1 form(window, files, input, shell, converter);
    form.Form_Load();
    const std::u16string pasted = FuzzText(data, size);
    window.text = pasted;
    window.textWrites.clear();

    form.Command1_Click();
    const std::u16string result = form.LatestResult();
    FUZZ_CHECK(!form.Encoded && window.saveEnabled == true);
    FUZZ_CHECK(window.choosers.size() <= 1);
    const std::vector<ShownMessage>& messages = window.messages;
    const bool nothing =
        messages.size() == 1 && StartsWith(messages[0].text, u"Nothing could be decoded: ");
    if (nothing) {
        // Nothing decoded: the box as it was, never written.
        FUZZ_CHECK(result.empty() && window.text == pasted && window.textWrites.empty());
        FUZZ_CHECK(!pasted.empty());
    } else if (!MayHaveAHeader(pasted) || messages.empty() || messages[0].text != kHeader) {
        FUZZ_CHECK(messages.size() <= 1 && window.choosers.empty());
        const std::u16string note = messages.empty() ? u"" : messages[0].text;
        if (StartsWith(note, u"The text is a data: URI") ||
            StartsWith(note, u"The text is URL-safe Base64") ||
            StartsWith(note, u"The text is header lines")) {
            FUZZ_CHECK(!result.empty());
        } else {
            // Read as plain Base64, as Decode always read such a text; at most a note that much
            // of it was not Base64.
            FUZZ_CHECK(note.empty() || StartsWith(note, u"The text is not all Base64"));
            FUZZ_CHECK(result == Reference::Decode(Reference::StripStr(pasted, u' ', u"")));
            FUZZ_CHECK(window.text == result);
        }
    } else {
        // A header cut: the data and what follows it shown while the messages are open.
        const std::u16string shown = messages[0].boxText;
        const bool tail = messages.size() > 1 && messages[1].text == kTail;
        FUZZ_CHECK(!tail || messages[1].boxText == shown);
        const std::size_t notes = tail ? 2 : 1;
        FUZZ_CHECK(messages.size() <= notes + 1);
        for (std::size_t m = 0; m < messages.size(); ++m) {
            FUZZ_CHECK(messages[m].title == u"Project1");
            FUZZ_CHECK(m < notes || (messages[m].text != kHeader && messages[m].text != kTail));
        }
        // A part read otherwise than as Base64 says so in the notes; its spaces are text.
        const std::u16string note = messages.size() > notes ? messages[notes].text : u"";
        if (Holds(note, u"quoted-printable, and was decoded") || Holds(note, u"shown as it is") ||
            Holds(note, u"came as characters")) {
            return SavesTheResult(form, window, files, result);
        }
        FUZZ_CHECK(shown.find(u' ') == std::u16string::npos);
        bool found = !tail && result == Reference::Decode(shown);
        for (std::size_t at = 0; tail && !found && at < shown.size(); ++at) {
            if (shown[at] == u'\r' || shown[at] == u'\n') {
                found = result == Reference::Decode(shown.substr(0, at));
            }
        }
        FUZZ_CHECK(found && !result.empty());
        // Shown as Windows-1252 unless the part's header named a charset.
        FUZZ_CHECK(window.utf8 || window.text == result || Holds(pasted, u"charset"));
    }
    return SavesTheResult(form, window, files, result);
}
