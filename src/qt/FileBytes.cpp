// SPDX-License-Identifier: MIT
#include "FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace FileBytes {
namespace {

FileFailure Reason(int error) {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    return {FileFailure::Kind::kSystem, reason.toStdU16String()};
}

FileFailure Failure(FileFailure::Kind kind) {
    return {kind, {}};
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::variant<std::string, FileFailure> Read(const std::string& path, std::size_t mostBytes) {
    // Opened without waiting (a FIFO with no writer would hold the window forever), then asked
    // what it is: only a regular file is read.
    const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return Reason(errno);
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return Reason(errno);
    if (S_ISDIR(info.st_mode)) return Failure(FileFailure::Kind::kFolder);
    if (!S_ISREG(info.st_mode)) return Failure(FileFailure::Kind::kNotAFile);
    const auto size = static_cast<std::size_t>(info.st_size);
    const FileFailure tooLarge = Failure(FileFailure::Kind::kTooLarge);
    if (size > mostBytes) return tooLarge;
    std::string bytes;
    try {
        // One byte more than the file says it has, to see it grow while it is read.
        bytes.resize(size + 1);
    } catch (const std::bad_alloc&) {
        return Failure(FileFailure::Kind::kNoMemory);
    }
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > mostBytes) return tooLarge;
            try {
                bytes.resize(std::min(mostBytes + 1, 2 * bytes.size()));
            } catch (const std::bad_alloc&) {
                return Failure(FileFailure::Kind::kNoMemory);
            }
        }
        const ssize_t n = read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Reason(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace FileBytes
