// SPDX-License-Identifier: MIT
// Save through the real file output when the disk or the folder says no. Whatever goes wrong,
// the previous file stays as it was, no stray file is left behind, the user gets one "Save error"
// naming the path and the reason, the program's state is untouched and the next Save works.
//
// Each case runs in a child process, because its fault belongs to the process: a user without
// write permission (the tests usually run as root, which ignores permission bits), a file size
// limit, or a small disk mounted in a private mount namespace.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "ChildProcess.h"
#include "FakeWindow.h"
#include "Form1.h"
#include "QtFileOutput.h"
#include "ReferenceCodec.h"
#include "SystemConverter.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

using ChildProcess::InChild;
using ChildProcess::Outcome;
const std::string kPrevious = "the previous file\r\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<cannot read>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += name + " ";
    return joined;
}

enum class Fault { kReadOnlyFolder, kMissingFolder, kPathIsAFolder, kFileSizeLimit, kFullDisk };

// Becomes an ordinary user, for whom permission bits count.
void DropPrivileges() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
        throw std::string("cannot switch to the user nobody to make a folder read-only");
    }
}

class SaveFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/ostrane-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Open to the unprivileged user of the read-only case.
        fs::permissions(root, fs::perms(0755));
        fs::create_directory(root / "retry");
        fs::permissions(root / "retry", fs::perms(0777));

        // A large result, so that a limited disk fills up half-way through writing it.
        std::mt19937 random(7);
        for (int k = 0; k < 300000; ++k) resultBytes.push_back(static_cast<char>(random()));
        std::u16string result;
        for (char b : resultBytes)
            result.push_back(Reference::CharOf(static_cast<unsigned char>(b)));
        form.Form_Load();
        window.text = *Reference::Encode(result);
        form.Command1_Click();
        ASSERT_EQ(form.LatestResult(), result);
    }
    void TearDown() override {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0755), error);
        }
        fs::remove_all(root, error);
    }

    fs::path root;
    std::string resultBytes;
    FakeWindow window;
    QtFileOutput files;
    FakeFileInput input;
    FakeShell shell;
    Form1 form{window, files, input, shell, FrontEndConverter()};
};

struct FaultCase {
    Fault fault;
    const char* name;
    const char* reason;  // part of the reason the user is given
};

class FailedSave : public SaveFaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FailedSave, LosesNothingAndTheNextOneWorks) {
    {
        const FaultCase& c = GetParam();
        SCOPED_TRACE(c.name);
        const fs::path folder = root / c.name;
        fs::create_directory(folder);
        // The path Save is to use, and the file whose survival is checked.
        fs::path target = folder / "decoded-64.fil", previous = target;
        if (c.fault == Fault::kMissingFolder) {
            target = folder / "missing" / "decoded-64.fil";
            previous.clear();
        } else if (c.fault == Fault::kPathIsAFolder) {
            previous = target / "kept";
        }
        const std::u16string retryPath = (root / "retry" / "decoded-64.fil").u16string();

        const Outcome outcome = InChild([&]() -> std::vector<std::string> {
            if (c.fault == Fault::kFullDisk) {
                // A private mount namespace, so that the small disk is seen by this child only.
                // A step that fails skips the case with the call and the system's reason.
                const auto step = [](bool done, const std::string& call,
                                     const char* invalidMeans = nullptr) {
                    if (done) return;
                    const int error = errno;
                    std::string reason = "cannot mount a small tmpfs here: " + call +
                                         " failed: " + std::strerror(error);
                    if (error == EPERM) reason += " (it needs CAP_SYS_ADMIN)";
                    if (error == EINVAL && invalidMeans)
                        reason += std::string(" (") + invalidMeans + ")";
                    throw reason;
                };
                step(unshare(CLONE_NEWNS) == 0, "unshare(CLONE_NEWNS)");
                step(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0,
                     "making / private (mount MS_REC | MS_PRIVATE)",
                     "/ is not a mount point, as in a chroot");
                step(mount("ostrane-test", folder.c_str(), "tmpfs", 0, "size=64k") == 0,
                     "mount tmpfs on " + folder.string());
            }
            if (c.fault == Fault::kPathIsAFolder) fs::create_directory(target);
            if (!previous.empty()) WriteFile(previous, kPrevious);
            if (c.fault == Fault::kReadOnlyFolder) {
                // The user may write the file but not the folder, where the new file is made.
                if (geteuid() == 0 && chown(previous.c_str(), 65534, 65534) != 0) _exit(4);
                fs::permissions(folder, fs::perms(0555));
                DropPrivileges();
            }
            if (c.fault == Fault::kFileSizeLimit) {
                // Without this the kernel would kill the process instead of failing the write.
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 64 * 1024;
                setrlimit(RLIMIT_FSIZE, &limit);
            }

            const std::u16string boxBefore = window.text, resultBefore = form.LatestResult();
            form.DecodedFileName = target.u16string();
            form.Command3_Click();
            const bool stateKept = window.text == boxBefore &&
                                   form.LatestResult() == resultBefore && !form.Encoded &&
                                   window.saveEnabled == true;
            const std::string previousAfter = previous.empty() ? "" : ReadFile(previous);
            const std::string listing = Listing(folder);

            // The fault gone, the same result saves in full.
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_FSIZE, &limit);
            form.DecodedFileName = retryPath;
            form.Command3_Click();

            std::vector<std::string> fields = {stateKept ? "kept" : "changed", previousAfter,
                                               listing, ReadFile(fs::path(retryPath))};
            for (const ShownMessage& m : window.messages) {
                fields.push_back(U8(m.title));
                fields.push_back(U8(m.text));
            }
            return fields;
        });
        if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
        ASSERT_EQ(outcome.fields.size(), 8u);
        EXPECT_EQ(outcome.fields[0], "kept");
        if (c.fault != Fault::kMissingFolder) {
            EXPECT_EQ(outcome.fields[1], kPrevious);
        }
        // No temporary file left over, and no folder created on the way.
        EXPECT_EQ(outcome.fields[2], c.fault == Fault::kMissingFolder ? "" : "decoded-64.fil ");
        EXPECT_EQ(outcome.fields[3], resultBytes + "\r\n");

        const std::string prefix = "Could not save to " + U8(target.u16string()) + ": ";
        EXPECT_EQ(outcome.fields[4], "Save error");
        EXPECT_EQ(outcome.fields[5].rfind(prefix, 0), 0u) << outcome.fields[5];
        EXPECT_NE(outcome.fields[5].find(c.reason, prefix.size()), std::string::npos)
            << outcome.fields[5];
        EXPECT_EQ(outcome.fields[6], "Save file");
        EXPECT_EQ(outcome.fields[7], "Saved to " + U8(retryPath));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedSave,
    ::testing::Values(FaultCase{Fault::kReadOnlyFolder, "read-only folder", "Permission denied"},
                      FaultCase{Fault::kMissingFolder, "missing folder",
                                "No such file or directory"},
                      FaultCase{Fault::kPathIsAFolder, "path is a folder", "it is a folder"},
                      FaultCase{Fault::kFileSizeLimit, "file size limit", "File too large"},
                      FaultCase{Fault::kFullDisk, "full disk", "No space left on device"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-') ch = '_';
        return name;
    });

// A saved file is the user's like any other: its permissions follow the umask, and an existing
// file keeps the permissions it had.
TEST_F(SaveFaultTest, SavedFileGetsTheUsersPermissions) {
    const fs::path target = root / "decoded-64.fil";
    form.DecodedFileName = target.u16string();
    for (const mode_t mask : {022u, 077u, 002u, 0u}) {
        fs::remove(target);
        const mode_t saved = umask(mask);
        form.Command3_Click();
        umask(saved);
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
    chmod(target.c_str(), 0640);
    form.Command3_Click();
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(target), resultBytes + "\r\n");
}

// What stands at the path (after following links) when it is not a regular file.
enum class Node { kFifo, kFifoThroughLink, kSocket, kDeviceThroughLink };

struct NodeCase {
    Node node;
    const char* name;
};

class NotARegularFile : public SaveFaultTest, public ::testing::WithParamInterface<NodeCase> {};

// Save writes only regular files: anything else, reached directly or through a link, is left
// exactly as it was, and the user is told why.
TEST_P(NotARegularFile, IsRefusedAndLeftAlone) {
    const NodeCase& c = GetParam();
    const fs::path target = root / "decoded-64.fil", node = root / "node";
    const bool linked = c.node == Node::kFifoThroughLink || c.node == Node::kDeviceThroughLink;
    const fs::path at = linked ? node : target;
    int socketFd = -1;
    if (c.node == Node::kDeviceThroughLink) {
        if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
        if (mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
        }
    } else if (c.node == Node::kSocket) {
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(at.native().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, at.c_str());
        ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } else {
        ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
    }
    if (linked) fs::create_symlink("node", target);
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);

    form.DecodedFileName = target.u16string();
    form.Command3_Click();
    if (socketFd >= 0) close(socketFd);

    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(fs::is_symlink(target), linked);
    EXPECT_EQ(Listing(root), linked ? "decoded-64.fil node retry " : "decoded-64.fil retry ");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(U8(window.messages[0].text),
              "Could not save to " + target.string() + ": it is not a regular file");
    EXPECT_EQ(U8(window.messages[0].title), "Save error");
}

INSTANTIATE_TEST_SUITE_P(Nodes, NotARegularFile,
                         ::testing::Values(NodeCase{Node::kFifo, "fifo"},
                                           NodeCase{Node::kFifoThroughLink, "fifo_through_link"},
                                           NodeCase{Node::kSocket, "socket"},
                                           NodeCase{Node::kDeviceThroughLink,
                                                    "device_through_link"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link to a file is saved through: the link stays, the file it leads to gets the result; when
// the folder it leads into cannot be written, the message names that folder.
TEST_F(SaveFaultTest, SavesThroughALinkAndNamesTheFolderItCannotWrite) {
    const fs::path target = root / "decoded-64.fil";
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable folder" : "read-only folder");
        const fs::path folder = root / (writable ? "open" : "closed");
        fs::create_directory(folder);
        WriteFile(folder / "file", kPrevious);
        fs::remove(target);
        fs::create_symlink(folder / "file", target);
        if (geteuid() == 0) {
            ASSERT_EQ(chown((folder / "file").c_str(), 65534, 65534), 0);
        }
        fs::permissions(folder, fs::perms(writable ? 0777 : 0555));
        const Outcome outcome = InChild([&]() -> std::vector<std::string> {
            DropPrivileges();
            form.DecodedFileName = target.u16string();
            form.Command3_Click();
            return {U8(window.messages.back().text), ReadFile(folder / "file"),
                    fs::is_symlink(target) ? "link" : "no link", Listing(folder)};
        });
        if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
        ASSERT_EQ(outcome.fields.size(), 4u);
        const std::string prefix = "Could not save to " + target.string() + ": ";
        EXPECT_EQ(outcome.fields[0], writable ? "Saved to " + target.string()
                                              : prefix + "cannot write in the folder " +
                                                    folder.string() + ": Permission denied");
        EXPECT_EQ(outcome.fields[1], writable ? resultBytes + "\r\n" : kPrevious);
        EXPECT_EQ(outcome.fields[2], "link");
        EXPECT_EQ(outcome.fields[3], "file ");
    }
}

// Replacing a file keeps whose it is and its mode, even when root saves over another user's
// read-only file.
TEST_F(SaveFaultTest, ReplacedFileKeepsItsOwnerGroupAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const fs::path target = root / "decoded-64.fil";
    form.DecodedFileName = target.u16string();
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    for (const Case c : {Case{65534, 65534, 0444}, Case{65534, 0, 02640}, Case{0, 65534, 0600}}) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
        WriteFile(target, kPrevious);
        ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        form.Command3_Click();
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.group);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadFile(target), resultBytes + "\r\n");
    }
}

// A Save cut short (here by the kernel, at a file size limit) leaves a temporary file that says
// whose it is, readable by no one else; the next Save clears away such leftovers from before the
// program started, and only those: a newer one may be another copy's Save in progress.
TEST_F(SaveFaultTest, NextSaveClearsAwayAnInterruptedSavesLeftover) {
    const fs::path target = root / "decoded-64.fil";
    WriteFile(target, kPrevious);
    fs::permissions(target, fs::perms(0600));
    form.DecodedFileName = target.u16string();
    const Outcome killed = InChild(
        [&]() -> std::vector<std::string> {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            form.Command3_Click();
            return {};
        },
        true);
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGXFSZ) << killed.status;
    EXPECT_EQ(ReadFile(target), kPrevious);
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename().string().find("ostrane") != std::string::npos) {
            leftovers.push_back(entry.path());
        }
    }
    ASSERT_EQ(leftovers.size(), 1u) << Listing(root);
    const fs::path old = leftovers[0];
    // The private file's new text, half-written, was never open to others.
    EXPECT_EQ(fs::status(old).permissions() & fs::perms(077), fs::perms::none);
    // As if from an earlier run, and beside it one being written by another copy just now.
    const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), hourAgo, 0), 0);
    const fs::path fresh = old.string().substr(0, old.string().size() - 6) + "Fresh1";
    WriteFile(fresh, "being written");

    form.Command3_Click();
    EXPECT_EQ(U8(window.messages.back().text), "Saved to " + target.string());
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(ReadFile(target), resultBytes + "\r\n");
}

// A path close to the system's limit saves over an existing file (the temporary file's name
// must not push it over), and a path beyond the limit is refused with the real reason.
TEST_F(SaveFaultTest, LongPathsSaveOrGiveTheRealReason) {
    fs::path folder = root;
    const std::size_t fileName = std::string("/decoded-64.fil").size();
    while (folder.native().size() + fileName < PATH_MAX - 1 - 200) {
        folder /= std::string(200, 'd');
        ASSERT_TRUE(fs::create_directory(folder));
    }
    const std::size_t last = PATH_MAX - 1 - fileName - folder.native().size() - 1;
    folder /= std::string(last, 'e');
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path nearLimit = folder / "decoded-64.fil";
    ASSERT_EQ(nearLimit.native().size(), PATH_MAX - 1u);
    WriteFile(nearLimit, kPrevious);

    struct Case {
        fs::path path;
        std::string message;
    };
    const fs::path beyond = folder / std::string(20, 'f') / "decoded-64.fil";
    for (const Case& c :
         {Case{nearLimit, "Saved to " + nearLimit.string()},
          Case{beyond, "Could not save to " + beyond.string() + ": cannot write in the folder " +
                           beyond.parent_path().string() + ": File name too long"}}) {
        SCOPED_TRACE(c.path.native().size());
        form.DecodedFileName = c.path.u16string();
        form.Command3_Click();
        EXPECT_EQ(U8(window.messages.back().text), c.message);
    }
    EXPECT_EQ(ReadFile(nearLimit), resultBytes + "\r\n");
    EXPECT_EQ(Listing(folder), "decoded-64.fil ");
}

}  // namespace
