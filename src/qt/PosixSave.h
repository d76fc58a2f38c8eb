// SPDX-License-Identifier: MIT
// Replaces a file all or nothing: the bytes go to a temporary file in the same folder, which
// takes the file's place only once written and on disk. A failure leaves the old file as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace PosixSave {

// The prefix of the temporary files, so that a user can tell what a leftover is and the next
// Save can clear it away.
inline constexpr std::string_view kTemporaryPrefix = ".ostrane-save-";

enum class Durability {
    kSynced,    // the data and the rename reach the disk before Save reports success
    kUnsynced,  // left to the kernel's write-back; for measuring what the syncing costs
};

// Writes bytes at path (native bytes). A symbolic link is followed and the file it leads to is
// replaced, keeping its owner, group and mode where this process may set them; but never a link
// that leads nowhere (the file would be created wherever it points), nor one that another user
// made in a shared sticky folder such as /tmp (see PosixSave.cpp). Only a regular file is
// replaced. Returns nothing on success, else the reason (native bytes, as it may name a folder).
std::optional<std::string> Replace(const std::string& path, std::string_view bytes,
                                   Durability durability = Durability::kSynced);

}  // namespace PosixSave
