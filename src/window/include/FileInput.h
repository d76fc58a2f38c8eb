// SPDX-License-Identifier: MIT
// Files the user hands over to a command (Encode File, Open Mail, a drop): the front end's dialog
// that picks one and its way of reading one's bytes, and why one could not be read, so that the
// command can say it in its own words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

struct FileFailure {
    enum class Kind {
        kSystem,    // the system's own words say why (no permission, no such file, ...)
        kFolder,    // it is a folder
        kNotAFile,  // a device, a FIFO, a socket: nothing waits on one
        kTooLarge,  // larger than the command takes
        kNoMemory,  // not enough memory to hold it
    };
    Kind kind = Kind::kSystem;
    std::u16string reason;  // kSystem: the system's words, without a full stop
};

// The file input the file commands use. A path is the front end's own: as its dialog or a drop
// gave it, handed back unchanged to read the file.
class FileInput {
  public:
    virtual ~FileInput() = default;
    // A file to open, picked in the front end's dialog titled title that opens in folder (as
    // FileOutput::HomeFolder or FolderOf give folders). Nothing when the user cancels.
    virtual std::optional<std::u16string> AskOpenPath(const std::u16string& title,
                                                      const std::u16string& folder) = 0;
    // The bytes of the file at path, or why they cannot be had: it is no regular file, it cannot
    // be opened or read, it is larger than mostBytes, or memory runs out holding it.
    virtual std::variant<std::string, FileFailure> ReadAll(const std::u16string& path,
                                                           std::size_t mostBytes) = 0;
    // path as messages name it, and as the file's name is taken from it.
    virtual std::u16string Shown(const std::u16string& path) const = 0;
};
