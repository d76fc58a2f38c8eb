// SPDX-License-Identifier: MIT
// Save and Save As through symbolic links that someone else may have put in the way. Another
// user who plants a link in a shared sticky folder such as /tmp, under a name the user is likely
// to save as, must not get to choose where the bytes go: a link that leads nowhere is never
// followed (the file would be created at its target), and a link in a shared sticky folder is
// followed only where the kernel would follow it (fs.protected_symlinks): the user's own, or the
// folder owner's, whether the link is the path's last part or one of its folders. The user's own
// links keep working, for Save's fixed files too.
//
// Another user is the user nobody; making a link as nobody needs root, so those cases are
// skipped elsewhere.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "QtFileOutput.h"
#include "SystemConverter.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
const std::string kPrevious = "the victim's file\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += name + " ";
    return joined;
}

// Where a link lies: a sticky folder anyone may write in, owned by root as /tmp is or by the
// other user; one anyone may write in that is not sticky; one only the user may write in.
enum class Folder { kSharedSticky, kOthersSticky, kSharedOpen, kPrivate };

struct LinkCase {
    const char* name;
    bool byOther;  // the link is nobody's, else the user's
    Folder folder;
    bool dangling;        // its target does not exist
    bool throughOwn;      // the path is the user's own link to that link
    bool saveAs;          // Save As, else Save to its fixed file
    const char* refusal;  // part of the reason the save is refused; nullptr: saved through
    // The link leads to the victim's folder and the file is saved in it, the link being a
    // folder of the path rather than its last part (through the user's own link to the shared
    // folder, with throughOwn).
    bool folderPart = false;
};

class SaveThroughLink : public ::testing::TestWithParam<LinkCase> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ostrane-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::permissions(root, fs::perms(0755));
        fs::create_directory(root / "victim");
        form.Form_Load();
        window.text = u"QQ==";  // decodes to "A"
        form.Command1_Click();
        ASSERT_EQ(form.LatestResult(), u"A");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    FakeWindow window;
    QtFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    Form1 form{window, files, input, shell, FrontEndConverter()};
};

TEST_P(SaveThroughLink, FollowsOnlyLinksTheKernelWouldFollow) {
    const LinkCase& c = GetParam();
    if (c.byOther && geteuid() != 0) {
        GTEST_SKIP() << "making a link as another user needs root";
    }
    const fs::path folder = root / "links";
    fs::create_directory(folder);
    const mode_t modes[] = {01777, 01777, 0777, 0755};
    ASSERT_EQ(chmod(folder.c_str(), modes[static_cast<int>(c.folder)]), 0);
    if (c.folder == Folder::kOthersSticky) {
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }

    const fs::path victim = root / "victim" / "autostart.desktop";
    if (!c.dangling) std::ofstream(victim, std::ios::binary) << kPrevious;
    const fs::path link = folder / "report.pdf";
    const fs::path linkTarget = c.folderPart ? root / "victim" : victim;
    if (c.byOther) {
        const ChildProcess::Outcome planted =
            ChildProcess::InChild([&]() -> std::vector<std::string> {
                if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
                    throw std::string("cannot become the user nobody");
                }
                return {symlink(linkTarget.c_str(), link.c_str()) == 0 ? "planted" : "refused"};
            });
        if (!planted.skipReason.empty()) GTEST_SKIP() << planted.skipReason;
        ASSERT_EQ(planted.fields, std::vector<std::string>{"planted"});
    } else {
        fs::create_symlink(linkTarget, link);
    }
    fs::path path = link;
    if (c.folderPart) {
        path = link / victim.filename();
        if (c.throughOwn) {
            fs::create_symlink(folder, root / "mine");
            path = root / "mine" / link.filename() / victim.filename();
        }
    } else if (c.throughOwn) {
        path = root / "mine";
        fs::create_symlink(link, path);
    }

    if (c.saveAs) {
        window.saveAsAnswer = path.u16string();
        form.SaveAs_Click();
    } else {
        form.DecodedFileName = path.u16string();
        form.Command3_Click();
    }
    ASSERT_EQ(window.messages.size(), 1u);
    const std::string message = U8(window.messages[0].text);
    if (c.refusal) {
        EXPECT_EQ(U8(window.messages[0].title), "Save error");
        EXPECT_EQ(message.rfind("Could not save to " + path.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        EXPECT_EQ(ReadFile(victim), c.dangling ? "<none>" : kPrevious);
    } else {
        EXPECT_EQ(message, "Saved to " + path.string());
        EXPECT_EQ(ReadFile(victim), c.saveAs ? "A" : "A\r\n");
    }
    // The links stay as they were, and nothing else appears beside them.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Listing(folder), "report.pdf ");
    EXPECT_EQ(Listing(root / "victim"), c.dangling ? "" : "autostart.desktop ");
}

constexpr const char* kNowhere = "which does not exist";
constexpr const char* kPlanted = "another user made in the shared folder";

INSTANTIATE_TEST_SUITE_P(
    Links, SaveThroughLink,
    ::testing::Values(
        // Planted in /tmp by another user: refused, whether it leads nowhere or to a file.
        LinkCase{"others_dangling_link_in_tmp", true, Folder::kSharedSticky, true, false, true,
                 kPlanted},
        LinkCase{"others_link_in_tmp", true, Folder::kSharedSticky, false, false, true, kPlanted},
        LinkCase{"others_link_in_tmp_reached_through_own", true, Folder::kSharedSticky, false, true,
                 true, kPlanted},
        // Where the kernel would follow it: the folder is the link maker's, or is not sticky.
        LinkCase{"folder_owners_link", true, Folder::kOthersSticky, false, false, true, nullptr},
        LinkCase{"others_link_in_open_folder", true, Folder::kSharedOpen, false, false, true,
                 nullptr},
        // The user's own links: followed to a file, in /tmp too; never to nowhere.
        LinkCase{"own_link_in_tmp", false, Folder::kSharedSticky, false, false, true, nullptr},
        LinkCase{"own_dangling_link_in_tmp", false, Folder::kSharedSticky, true, false, true,
                 kNowhere},
        LinkCase{"own_link_for_save", false, Folder::kPrivate, false, false, false, nullptr},
        LinkCase{"own_dangling_link_for_save", false, Folder::kPrivate, true, false, false,
                 kNowhere},
        // The same rule for a link that is a folder of the path: another user's link in /tmp to
        // the victim's folder is not followed, also when the user's own link leads to /tmp; the
        // folder owner's and the user's own are.
        LinkCase{"others_folder_link_in_tmp", true, Folder::kSharedSticky, false, false, true,
                 kPlanted, true},
        LinkCase{"others_folder_link_in_tmp_for_save", true, Folder::kSharedSticky, false, false,
                 false, kPlanted, true},
        LinkCase{"others_folder_link_in_tmp_reached_through_own", true, Folder::kSharedSticky,
                 false, true, true, kPlanted, true},
        LinkCase{"folder_owners_folder_link", true, Folder::kOthersSticky, false, false, true,
                 nullptr, true},
        LinkCase{"own_folder_link_in_tmp", false, Folder::kSharedSticky, false, true, true, nullptr,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
