// SPDX-License-Identifier: MIT
#include "PosixSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    // Takes over f, closing the descriptor held so far.
    void Reset(int f) {
        if (fd >= 0) close(fd);
        fd = f;
    }
};

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks) lets this user
// follow a link: in a sticky folder that anyone may write in (/tmp), only links of the user or
// of the folder's owner are followed; anyone else's may have been put there to divert the file.
// The program applies the rule itself, to every link of the path, as it follows links itself
// and the system may not.
bool MayFollow(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

// Where a path leads: the folder it names its file in, open, and the file's name there.
struct Resolved {
    Descriptor folder{-1};
    std::string folderName;  // for messages
    std::string name;        // empty when the path names a folder
};

// The parts of a path still to walk: the path itself, and in front of it the target of each link
// met, which takes the link's place. Each part is read once.
class Parts {
  public:
    explicit Parts(std::string path) { texts_.push_back({std::move(path), 0}); }
    // The next part, and whether a slash or anything else follows it; nothing at the end.
    std::optional<std::string> Next(bool& more) {
        while (!texts_.empty()) {
            Text& top = texts_.back();
            top.at = top.text.find_first_not_of('/', top.at);
            if (top.at == std::string::npos) {
                texts_.pop_back();
                continue;
            }
            const std::size_t end = std::min(top.text.find('/', top.at), top.text.size());
            std::string part = top.text.substr(top.at, end - top.at);
            top.at = end;
            more = end < top.text.size() || HasPartsBelow();
            return part;
        }
        return std::nullopt;
    }
    void Push(std::string text) { texts_.push_back({std::move(text), 0}); }
    bool InLink() const { return texts_.size() > 1; }

  private:
    // Whether a text under the top one goes on: a slash left there still says that the part
    // before it is a folder.
    bool HasPartsBelow() const {
        for (std::size_t k = 0; k + 1 < texts_.size(); ++k) {
            if (texts_[k].at < texts_[k].text.size()) return true;
        }
        return false;
    }
    struct Text {
        std::string text;
        std::size_t at;
    };
    std::vector<Text> texts_;
};

// Walks path one part at a time, each opened relative to the folder before it and without
// following a link by itself: a link met (a folder on the way, or the last part) is checked by
// the rule above and its target read from the very link checked. A link that leads nowhere is
// refused as the last part (the file would be created wherever it points). The folder found
// stays open, so that a link put in the way after the walk is not followed.
std::optional<Resolved> Resolve(const std::string& path, std::string& reason) {
    Resolved out;
    // A path the system would refuse for its length is refused as the system would.
    if (NativePath::FolderOf(path).size() >= PATH_MAX) {
        reason = FolderReason(NativePath::FolderOf(path), ENAMETOOLONG);
        return std::nullopt;
    }
    const bool absolute = !path.empty() && path[0] == '/';
    out.folder.Reset(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (out.folder.fd < 0) {
        reason = FolderReason(absolute ? "/" : ".", errno);
        return std::nullopt;
    }
    std::string shown = absolute ? "/" : "";
    const auto shownFolder = [&shown] { return shown.empty() ? std::string(".") : shown; };
    // The last link followed when it was the path's last part: what it leads to must exist.
    std::optional<std::string> lastLink;
    Parts parts(path);
    int links = 0;
    bool more = false;
    while (const std::optional<std::string> part = parts.Next(more)) {
        if (*part == "." && more) continue;
        Descriptor next(openat(out.folder.fd, part->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (next.fd >= 0 && fstat(next.fd, &info) != 0) next.Reset(-1);
        if (next.fd < 0) {
            const int error = errno;
            if (lastLink && (error == ENOENT || error == ENOTDIR)) {
                reason = "it is a symbolic link to " + *lastLink +
                         ", which does not exist; links are followed only to a file that exists";
            } else if (!more && error == ENOENT) {
                out.folderName = shownFolder();
                out.name = *part;  // a new file
                return out;
            } else {
                reason = more ? FolderReason(NativePath::Join(shownFolder(), *part), error)
                              : Reason(error);
            }
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > kMostLinks) {
                reason = Reason(ELOOP);
                return std::nullopt;
            }
            struct stat folderInfo {};
            if (fstat(out.folder.fd, &folderInfo) != 0) {
                reason = Reason(errno);
                return std::nullopt;
            }
            if (!MayFollow(info, folderInfo)) {
                const std::string where = shownFolder();
                reason = more ? "its folder " + NativePath::Join(where, *part) + " is"
                              : std::string("it is");
                reason += " a symbolic link that another user made in the shared folder " + where +
                          "; such links are not followed, as they may lead anywhere";
                return std::nullopt;
            }
            // Read from the link checked, not from its name, which may lead elsewhere by now.
            std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX),
                               '\0');
            const ssize_t n = readlinkat(next.fd, "", target.data(), target.size());
            if (n < 0) {
                reason = Reason(errno);
                return std::nullopt;
            }
            target.resize(static_cast<std::size_t>(n));
            const bool fromRoot = !target.empty() && target[0] == '/';
            if (!more) lastLink = fromRoot ? target : NativePath::Join(shownFolder(), target);
            if (fromRoot) {
                out.folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                shown = "/";
                if (out.folder.fd < 0) {
                    reason = FolderReason("/", errno);
                    return std::nullopt;
                }
            }
            parts.Push(std::move(target));
            continue;
        }
        if (!more) {
            out.folderName = shownFolder();
            out.name = *part;
            return out;
        }
        if (!S_ISDIR(info.st_mode)) {
            reason = FolderReason(NativePath::Join(shownFolder(), *part), ENOTDIR);
            return std::nullopt;
        }
        out.folder.Reset(next.fd);
        next.fd = -1;
        shown = shown.empty() ? *part : NativePath::Join(shown, *part);
    }
    // The path ended with a folder (a slash, or nothing at all).
    out.folderName = shownFolder();
    return out;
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
    std::optional<Resolved> resolved = Resolve(path, reason);
    if (!resolved) return reason;
    const std::string& folderName = resolved->folderName;
    const std::string& name = resolved->name;
    if (name.empty()) return std::string("it is a folder");

    // Everything from here on is relative to the folder the walk opened, so that only the
    // file's own name, never the whole path, has to fit the system's limits. A folder that may
    // be written but not listed still takes the file.
    Descriptor folder(openat(resolved->folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0 && errno == EACCES) std::swap(folder.fd, resolved->folder.fd);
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
