// SPDX-License-Identifier: MIT
// The Windows clipboard as Paste reads it: text with CR LF line breaks, taken only up to Paste's
// limit, judged by the size of the clipboard's block before anything is copied.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <string>

#include "PasteLimit.h"
#include "TestText.h"
#include "Win32Clipboard.h"

namespace {

const char* NameOf(const ClipboardContent& content) {
    if (content.text) return "text";
    switch (content.failure) {
        case ClipboardFailure::kUnreadable:
            return "unreadable";
        case ClipboardFailure::kTooLarge:
            return "too large";
        case ClipboardFailure::kCancelled:
            return "cancelled";
        case ClipboardFailure::kTooSlow:
            return "too slow";
    }
    return "?";
}

class Win32ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An owner of its own: a clipboard emptied without one takes no new data.
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        if (owner_) DestroyWindow(owner_);
    }
    HWND owner_ = nullptr;
};

TEST_F(Win32ClipboardTest, TakesTextUpToTheLimitAndNoMore) {
    std::u16string lines;
    for (int k = 0; k < 200; ++k) lines += u"abcd\n";  // 1,000 units, LF line breaks
    ASSERT_TRUE(Win32Clipboard::SetText(owner_, lines));
    const struct {
        std::size_t most;
        const char* result;
    } cases[] = {
        {std::size_t{1} << 20, "text"},
        {PasteLimit::kMostBytes, "text"},
        {1000, "too large"},  // the text alone takes 2,000 bytes
        {0, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.most);
        const ClipboardContent content = Win32Clipboard::Text(owner_, c.most);
        EXPECT_STREQ(NameOf(content), c.result);
        if (content.text) {
            EXPECT_EQ(content.text->size(), 1200u);
            EXPECT_EQ(content.text->substr(0, 12), u"abcd\r\nabcd\r\n");
        } else {
            EXPECT_EQ(content.limit, c.most) << "the limit, for the message";
        }
    }
}

TEST_F(Win32ClipboardTest, NoTextIsAnEmptyText) {
    ASSERT_TRUE(Win32Clipboard::Clear(owner_));
    const ClipboardContent content = Win32Clipboard::Text(owner_, PasteLimit::kMostBytes);
    ASSERT_TRUE(content.text.has_value());
    EXPECT_EQ(*content.text, u"");
}

// The limit follows the memory left, never beyond Paste's own most.
TEST_F(Win32ClipboardTest, TheLimitIsWithinPastesMost) {
    const std::size_t most = Win32Clipboard::BytesWithinMemory();
    EXPECT_LE(most, PasteLimit::kMostBytes);
    EXPECT_GT(most, 0u);
}

}  // namespace
