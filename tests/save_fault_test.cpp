// Save through the real file output when the disk or the folder says no. Whatever goes wrong,
// the previous file stays as it was, no stray file is left behind, the user gets one "Save error"
// naming the path and the reason, the program's state is untouched and the next Save works.
//
// Each case runs in a child process, because its fault belongs to the process: a user without
// write permission (the tests usually run as root, which ignores permission bits), a file size
// limit, or a small disk mounted in a private mount namespace.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "FakeWindow.h"
#include "Form1.h"
#include "QtFileOutput.h"
#include "ReferenceCodec.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSkipExit = 77;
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

// What the child saw, sent back through a pipe as length-prefixed strings.
struct Outcome {
    std::vector<std::string> fields;
    std::string skipReason;
};

void SendField(int fd, const std::string& field) {
    const std::uint64_t size = field.size();
    if (write(fd, &size, sizeof size) != sizeof size ||
        write(fd, field.data(), field.size()) != static_cast<ssize_t>(field.size())) {
        _exit(3);
    }
}

// Runs body in a child; body returns the fields, or throws a string to skip with that reason.
Outcome InChild(const std::function<std::vector<std::string>()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {{}, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        try {
            for (const auto& field : body()) SendField(pipeEnds[1], field);
        } catch (const std::string& reason) {
            SendField(pipeEnds[1], reason);
            _exit(kSkipExit);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::vector<std::string> fields;
    std::uint64_t size;
    while (read(pipeEnds[0], &size, sizeof size) == sizeof size) {
        std::string field(size, '\0');
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = read(pipeEnds[0], field.data() + got, size - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        fields.push_back(field);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit) {
        return {{}, fields.empty() ? "skipped" : fields[0]};
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return {fields, ""};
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
    Form1 form{window, files};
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
                if (unshare(CLONE_NEWNS) != 0 ||
                    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("ostrane-test", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
                    throw std::string("cannot mount a small tmpfs here (needs CAP_SYS_ADMIN)");
                }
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

}  // namespace
