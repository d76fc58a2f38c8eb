// SPDX-License-Identifier: MIT
#include "PosixSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "NativePath.h"

namespace PosixSave {
namespace {

// When this program started: a leftover temporary older than that cannot be one of its own
// saves in progress.
const timespec kStarted = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

std::string Reason(int error) {
    return std::strerror(error);
}

std::string FolderReason(const std::string& folder, int error) {
    return "cannot write in the folder " + folder + ": " + Reason(error);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks) lets this user
// follow a link: in a sticky folder that anyone may write in (/tmp), only links of the user or
// of the folder's owner are followed; anyone else's may have been put there to divert the file.
// The program applies the rule itself, as it follows links itself and the system may not.
bool MayFollow(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// Follows symbolic links from path to the file they lead to. A path that is no link need not
// lead to a file yet; a link must lead to one that exists (a dangling one would have the file
// created wherever it points, unasked) and may be followed by the rule above.
std::optional<std::string> FollowLinks(std::string path, std::string& reason) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (hops == 0) return path;
            reason = errno == ENOENT || errno == ENOTDIR
                         ? "it is a symbolic link to " + path +
                               ", which does not exist; links are followed only to a file "
                               "that exists"
                         : Reason(errno);
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return path;
        if (hops == 40) {
            reason = Reason(ELOOP);
            return std::nullopt;
        }
        const std::string folder = NativePath::FolderOf(path);
        struct stat folderInfo {};
        if (stat(folder.c_str(), &folderInfo) != 0) {
            reason = Reason(errno);
            return std::nullopt;
        }
        if (!MayFollow(info, folderInfo)) {
            reason = "it is a symbolic link that another user made in the shared folder " + folder +
                     "; such links are not followed, as they may lead anywhere";
            return std::nullopt;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX),
                           '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            reason = Reason(errno);
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        path = !target.empty() && target[0] == '/' ? target : NativePath::Join(folder, target);
    }
}

bool IsLeftoverName(std::string_view name) {
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
    return name.size() == kTemporaryPrefix.size() + 6;
}

// Removes this program's temporary files that an interrupted Save left in the folder. Only
// those of this user and from before this program started: a newer one may be another copy's
// Save in progress.
void RemoveLeftovers(int folder) {
    const int listing = dup(folder);
    if (listing < 0) return;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!IsLeftoverName(entry->d_name)) continue;
        struct stat info {};
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool older =
            info.st_mtim.tv_sec < kStarted.tv_sec ||
            (info.st_mtim.tv_sec == kStarted.tv_sec && info.st_mtim.tv_nsec < kStarted.tv_nsec);
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && older) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(dir);
}

// A new, empty temporary file in the folder, its name in name.
int CreateTemporary(int folder, std::string& name, mode_t mode) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0;; ++attempt) {
        name = kTemporaryPrefix;
        for (int k = 0; k < 6; ++k) name += kLetters[pick(random)];
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

// Gives the new file the old one's owner, group and mode, as far as this process may.
void KeepOwnerAndMode(int fd, const struct stat& old) {
    bool sameOwner = fchown(fd, old.st_uid, old.st_gid) == 0;
    if (!sameOwner) {
        struct stat now {};
        sameOwner = fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 && fstat(fd, &now) == 0 &&
                    now.st_uid == old.st_uid;
    }
    // Set-user and set-group bits only ever for the file's own owner and group.
    const mode_t mode = old.st_mode & (sameOwner ? 07777u : 01777u);
    fchmod(fd, mode);
}

std::optional<std::string> WriteAllOf(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Reason(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Replace(const std::string& path, std::string_view bytes,
                                   Durability durability) {
    std::string reason;
    const std::optional<std::string> target = FollowLinks(path, reason);
    if (!target) return reason;
    const std::string folderName = NativePath::FolderOf(*target);
    const std::string name = target->substr(target->rfind('/') + 1);
    if (name.empty()) return std::string("it is a folder");

    // Everything from here on is relative to the folder, so that only the file's own name,
    // never the whole path, has to fit the system's limits.
    Descriptor folder(open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that may be written but not listed still takes the file.
    if (folder.fd < 0 && errno == EACCES) {
        folder.fd = open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder.fd < 0) return FolderReason(folderName, errno);

    // The name was no link a moment ago: one there now was put there since, and is not followed.
    struct stat old {};
    bool exists = fstatat(folder.fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return Reason(errno);
    if (exists && S_ISDIR(old.st_mode)) return std::string("it is a folder");
    if (exists && !S_ISREG(old.st_mode)) return std::string("it is not a regular file");
    if (exists && faccessat(folder.fd, name.c_str(), W_OK, AT_EACCESS) != 0) {
        return "cannot write the file: " + Reason(errno);
    }

    RemoveLeftovers(folder.fd);
    std::string temporary;
    // A file that replaces another gets that one's mode once written; until then only its
    // owner may read it, so that no one else reads the new text of a private file half-written.
    Descriptor file(CreateTemporary(folder.fd, temporary, exists ? 0600 : 0666));
    if (file.fd < 0) return FolderReason(folderName, errno);

    std::optional<std::string> failure = WriteAllOf(file.fd, bytes);
    if (!failure && exists) KeepOwnerAndMode(file.fd, old);
    if (!failure && durability == Durability::kSynced && fsync(file.fd) != 0) {
        failure = Reason(errno);
    }
    if (close(file.fd) != 0 && !failure) failure = Reason(errno);
    file.fd = -1;
    if (!failure && renameat(folder.fd, temporary.c_str(), folder.fd, name.c_str()) != 0) {
        failure =
            errno == EACCES || errno == EPERM ? FolderReason(folderName, errno) : Reason(errno);
    }
    if (failure) {
        unlinkat(folder.fd, temporary.c_str(), 0);
        return failure;
    }
    // The new name on disk too; a folder that cannot be synced has nothing more to give.
    if (durability == Durability::kSynced) fsync(folder.fd);
    return std::nullopt;
}

}  // namespace PosixSave
