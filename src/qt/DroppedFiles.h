// SPDX-License-Identifier: MIT
// What a drop of addresses (file: URLs and others) on the window asks for: one file on this
// computer is encoded; several, or one elsewhere, are refused with a word why.
#pragma once

#include <QList>
#include <QUrl>
#include <cstddef>
#include <string>

namespace DroppedFiles {

struct Drop {
    enum class Kind { kLocalFile, kSeveral, kRemote } kind = Kind::kSeveral;
    // kLocalFile: the file's path, the bytes of its name exactly as the URL's escapes give them
    // (a name that is not UTF-8 too).
    std::string path;
    // kRemote: the address as people read it, without any password in it.
    QString address;
    std::size_t count = 0;  // addresses dropped
};

Drop Examine(const QList<QUrl>& urls);

}  // namespace DroppedFiles
