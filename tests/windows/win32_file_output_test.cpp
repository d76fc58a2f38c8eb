// SPDX-License-Identifier: MIT
// Save's file output on Windows: the profile folder, and files replaced all or nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "WideText.h"
#include "Win32FileOutput.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF and Ctrl+Z byte for byte. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, before the
// code under test touches the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Counts every entry, subfolders included. The tests use this count to catch temporary files left
// beside the target.
std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Every byte value, CR LF and Ctrl+Z included: the file holds exactly these bytes.
std::string AllBytes() {
    std::string bytes;
    // Three rounds of 256 values plus CR LF make 770 bytes.
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes + "\r\n";
}

class Win32FileOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A tick-count suffix gives each run its own folder under the system temp directory.
        folder_ = fs::temp_directory_path() / ("ostrane-save-" + std::to_string(GetTickCount64()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Attributes are reset first because the read-only file left by the failure test could
        // otherwise block remove_all.
        for (const auto& entry : fs::directory_iterator(folder_)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder_);
    }
    fs::path folder_;
    Win32FileOutput output_;
};

}  // namespace

TEST_F(Win32FileOutputTest, PathIsInTheProfileFolder) {
    const std::u16string path = output_.PathFor(u"encoded-64.fil");
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    ASSERT_NE(profile, nullptr);
    // The expected path is USERPROFILE, a backslash and the name, and its folder must already
    // exist.
    EXPECT_EQ(path, U16Of(std::wstring(profile) + L"\\encoded-64.fil"));
    EXPECT_TRUE(fs::is_directory(fs::path(WideOf(path)).parent_path()));
}

TEST_F(Win32FileOutputTest, WritesNewAndReplacesOldFilesExactly) {
    const fs::path file = folder_ / L"decoded-64.fil";
    struct Case {
        const char* what;
        std::optional<std::string> before;
        std::string bytes;
    };
    // The cases cover shrinking 100,000 bytes to 7, growing 3 bytes to 1,540, and emptying a file,
    // so no old tail may survive.
    const Case cases[] = {
        {"new file", std::nullopt, AllBytes()},
        {"longer old file", std::string(100000, 'x'), "short\r\n"},
        {"shorter old file", std::string("old"), AllBytes() + AllBytes()},
        {"empty content", std::string("old"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts clean; before holding nullopt means no file exists yet.
        fs::remove(file);
        if (c.before) WriteFile(file, *c.before);
        const auto failure = output_.WriteAll(file.u16string(), c.bytes);
        EXPECT_FALSE(failure.has_value());
        EXPECT_EQ(ReadFile(file), c.bytes);
        EXPECT_EQ(FilesIn(folder_), 1u) << "a temporary file was left behind";
    }
}

TEST_F(Win32FileOutputTest, FailuresLeaveTheOldFileAndSayWhy) {
    const fs::path readOnly = folder_ / L"read-only.fil";
    WriteFile(readOnly, "keep me\r\n");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const fs::path subfolder = folder_ / L"a folder";
    fs::create_directory(subfolder);

    struct Case {
        const char* what;
        fs::path path;
        std::u16string reason;
    };
    const Case cases[] = {
        {"read-only file", readOnly, SystemMessage(ERROR_ACCESS_DENIED)},
        {"a folder", subfolder, u"it is a folder"},
        {"missing folder", folder_ / L"missing" / L"x.fil", SystemMessage(ERROR_PATH_NOT_FOUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failure = output_.WriteAll(c.path.u16string(), "new content\r\n");
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(*failure, c.reason);
        EXPECT_FALSE(failure->empty());
        // The two entries are the read-only file and the subfolder: no temporary file remains and
        // the missing folder is not created.
        EXPECT_EQ(FilesIn(folder_), 2u) << "a temporary file was left behind";
    }
    EXPECT_EQ(ReadFile(readOnly), "keep me\r\n");
    EXPECT_FALSE(fs::exists(folder_ / L"missing"));
}
