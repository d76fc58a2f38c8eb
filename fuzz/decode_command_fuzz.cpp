// SPDX-License-Identifier: MIT
// The Decode command on any pasted text: no crash, the header and tail messages exactly when the
// text (without its spaces) has them, the box showing the text left at each message, and a
// result equal to the reference decoding of what remains. Save then writes that result.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FakeWindow.h"
#include "Form1.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeWindow window;
    FakeFileOutput files;
    Form1 form(window, files);
    form.Form_Load();
    window.text = FuzzText(data, size);

    // What the command should find, written out plainly.
    std::u16string rest = Reference::StripStr(window.text, u' ', u"");
    std::vector<ShownMessage> expected;
    const std::size_t header = rest.find(u"\r\n\r\n");
    if (!rest.empty() && rest[0] == u'-' && header != std::u16string::npos) {
        rest.erase(0, header + 4);
        expected.push_back({u"Found MIME header and removed it", u"Project1", rest});
        // The tail starts at a blank line or at a line beginning with "-", whichever is first.
        std::size_t tail = rest.empty() || rest[0] != u'-' ? rest.find(u"\r\n\r\n") : 0;
        tail = std::min(tail, rest.find(u"\r\n-"));
        if (tail != std::u16string::npos) {
            expected.push_back({u"Found MIME tail and removed it", u"Project1", rest});
            rest.erase(tail);
        }
    }
    const std::u16string result = Reference::Decode(rest);

    form.Command1_Click();
    FUZZ_CHECK(window.messages.size() == expected.size());
    for (std::size_t m = 0; m < expected.size(); ++m) {
        FUZZ_CHECK(window.messages[m].text == expected[m].text);
        FUZZ_CHECK(window.messages[m].title == expected[m].title);
        FUZZ_CHECK(window.messages[m].boxText == expected[m].boxText);
    }
    FUZZ_CHECK(form.LatestResult() == result && window.text == result);
    FUZZ_CHECK(!form.Encoded && window.saveEnabled == true);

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
