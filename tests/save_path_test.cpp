// SPDX-License-Identifier: MIT
// Where Save writes: the home folder, whatever bytes its name holds, and the password
// database's home folder when $HOME is unset or empty. Each case runs in a child process with
// its own environment and user.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "NativePath.h"
#include "QtFileOutput.h"
#include "SystemConverter.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<cannot read>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string PasswordHome() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "<none>";
}

enum class Home { kSet, kUnset, kEmpty, kNone };

struct HomeCase {
    const char* name;
    Home home;
    std::string folder;  // under the scratch folder, native bytes
    bool save;           // whether to Save there (never into a real home folder)
};

class SavePathTest : public ::testing::TestWithParam<HomeCase> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ostrane-path-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
    }
    void TearDown() override { fs::remove_all(scratch); }
    std::string scratch;
};

TEST_P(SavePathTest, SavesAtTheExactHomeFolderAndShowsItReadably) {
    const HomeCase& c = GetParam();
    const std::string home = scratch + "/" + c.folder;
    if (c.home == Home::kSet) fs::create_directory(fs::path(scratch + "/" + c.folder));
    const ChildProcess::Outcome outcome = ChildProcess::InChild([&]() -> std::vector<std::string> {
        // The current folder is where a wrong fallback would write.
        if (chdir(scratch.c_str()) != 0) _exit(4);
        if (c.home == Home::kSet) setenv("HOME", home.c_str(), 1);
        if (c.home == Home::kEmpty) setenv("HOME", "", 1);
        if (c.home == Home::kUnset || c.home == Home::kNone) unsetenv("HOME");
        if (c.home == Home::kNone) {
            if (geteuid() != 0) throw std::string("needs root to become a user with no entry");
            const uid_t stranger = 54321;
            if (getpwuid(stranger)) throw std::string("user 54321 exists here");
            if (setuid(stranger) != 0) throw std::string("cannot become user 54321");
        }
        FakeWindow window;
        QtFileOutput files;
        FakeFileInput input;
        FakeShell shell;
        Form1 form(window, files, input, shell, FrontEndConverter());
        form.Form_Load();
        std::vector<std::string> fields = {U8(form.DecodedFileName), PasswordHome()};
        if (c.save) {
            window.text = u"QQ==";
            form.Command1_Click();
            form.Command3_Click();
            for (const ShownMessage& m : window.messages) fields.push_back(U8(m.text));
        }
        if (c.home == Home::kSet) {
            // Save As, in the folder its dialog is opened in.
            window.saveAsAnswer = files.HomeFolder() + u"/saved-as.bin";
            window.messages.clear();
            form.SaveAs_Click();
            for (const ShownMessage& m : window.messages) fields.push_back(U8(m.text));
        }
        return fields;
    });
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    ASSERT_GE(outcome.fields.size(), 2u);
    const std::string& passwordHome = outcome.fields[1];
    std::string shown;
    switch (c.home) {
        case Home::kSet:
            shown = U8(NativePath::DisplayForm(home));
            shown += shown.back() == '/' ? "decoded-64.fil" : "/decoded-64.fil";
            break;
        case Home::kUnset:
        case Home::kEmpty:
            shown = passwordHome + (passwordHome == "/" ? "" : "/") + "decoded-64.fil";
            break;
        case Home::kNone:
            shown = "decoded-64.fil";
            break;
    }
    EXPECT_EQ(outcome.fields[0], shown);
    if (c.home == Home::kSet) {
        // Save As opened in the home folder itself, whatever bytes its name holds, and nothing
        // was made beside it under a look-alike name.
        ASSERT_EQ(outcome.fields.size(), 4u);
        EXPECT_EQ(outcome.fields[3].rfind("Saved to ", 0), 0u) << outcome.fields[3];
        EXPECT_EQ(ReadFile(NativePath::Join(home, "saved-as.bin")), "A");
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(scratch)) {
            beside.push_back(entry.path().filename().string());
        }
        const std::string folderName = fs::path(home).parent_path() == fs::path(scratch)
                                           ? fs::path(home).filename().string()
                                           : fs::path(home).parent_path().filename().string();
        EXPECT_EQ(beside, std::vector<std::string>{folderName});
    }
    if (!c.save) return;
    ASSERT_EQ(outcome.fields.size(), c.home == Home::kSet ? 4u : 3u);
    if (c.home == Home::kNone) {
        EXPECT_EQ(outcome.fields[2],
                  "Could not save to decoded-64.fil: there is no home folder to save in (HOME is "
                  "not set and the user has none in the password database)");
        EXPECT_FALSE(fs::exists(scratch + "/decoded-64.fil"));
    } else {
        EXPECT_EQ(outcome.fields[2], "Saved to " + shown);
        EXPECT_EQ(ReadFile(NativePath::Join(home, "decoded-64.fil")), "A\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Homes, SavePathTest,
                         ::testing::Values(HomeCase{"latin1", Home::kSet, "h-\xe9", true},
                                           HomeCase{"utf8", Home::kSet,
                                                    "h-\xc3\xa9-\xf0\x9f\x99\x82", true},
                                           HomeCase{"cut_sequence", Home::kSet, "h-\xe2\x82", true},
                                           HomeCase{"trailing_slash", Home::kSet, "h/", true},
                                           HomeCase{"unset", Home::kUnset, "", false},
                                           HomeCase{"empty", Home::kEmpty, "", false},
                                           HomeCase{"none_at_all", Home::kNone, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// File names as bytes read as text, as the program reads all UTF-8: each ill-formed sequence
// shows as one U+FFFD for each maximal subpart (a character cut short is one, a byte that can
// start nothing one each), and a byte order mark is part of the name; text goes back to bytes
// only when it has a UTF-8 form.
TEST(NativePathTest, BytesShowAsTextAndTextGoesBackToBytes) {
    struct Case {
        std::string bytes;
        std::u16string shown;
    };
    for (const Case& c : {
             Case{"plain/name", u"plain/name"},
             Case{"\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82", u"\u00e9\u20ac\U0001F642"},
             Case{"a\xe9z", u"a\uFFFDz"}, Case{"\xc0\x80", u"\uFFFD\uFFFD"},  // overlong NUL
             Case{"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},                     // a surrogate's code
             Case{"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},           // beyond U+10FFFF
             Case{"x\xe2\x82", u"x\uFFFD"},                                   // cut off at the end
             Case{"\xf0\x9f\x99-\xe2\x82\xac", u"\uFFFD-\u20ac"},             // cut off before more
             Case{"\xef\xbb\xbfname", u"\uFEFFname"},  // a mark is the name's
         }) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(NativePath::DisplayForm(c.bytes), c.shown);
        if (c.shown.find(u'\uFFFD') == std::u16string::npos) {
            EXPECT_EQ(NativePath::Utf8Of(c.shown), c.bytes);
        }
    }
    EXPECT_EQ(NativePath::Utf8Of(u"\uFFFD"), "\xef\xbf\xbd");
    EXPECT_EQ(NativePath::Utf8Of(std::u16string(1, u'\xD800')), std::nullopt);
    EXPECT_EQ(NativePath::Utf8Of(std::u16string(u"a\xDC00")), std::nullopt);
}

}  // namespace
