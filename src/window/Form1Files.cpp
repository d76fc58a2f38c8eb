// SPDX-License-Identifier: MIT
// The file commands: Encode File and Open Mail, and files dropped on the window. The front end
// picks and reads a file (FileInput); the form checks what it got, says why when it got
// nothing, and asks for the busy cursor once it knows how large the file is.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "CommandWork.h"
#include "Form1.h"
#include "FormMessages.h"

void Form1::EncodeFile_Click() {
    if (const std::optional<std::u16string> path =
            input_.AskOpenPath(u"Encode File", SaveAsFolder)) {
        EncodeFile(*path);
    }
}

void Form1::OpenMail_Click() {
    if (const std::optional<std::u16string> path = input_.AskOpenPath(u"Open Mail", SaveAsFolder)) {
        OpenMail(*path);
    }
}

void Form1::EncodeFile(const std::u16string& path) {
    const std::u16string shown = input_.Shown(path);
    const std::variant<std::string, FileFailure> read = input_.ReadAll(path, kMostFileBytes);
    if (const auto* failure = std::get_if<FileFailure>(&read)) {
        FileUnreadable(shown, *failure);
        return;
    }
    const std::string& bytes = std::get<std::string>(read);
    window_.WorkAhead(CommandWork::FileEncoding(bytes.size()));
    EncodeBytes(shown, bytes);
}

void Form1::FileUnreadable(const std::u16string& shown, const FileFailure& failure) {
    ShowMessage(u"Could not read " + shown + u": " +
                    FileFailureText(failure, kMostFileBytes, u"encodes") +
                    u". Nothing has changed.",
                u"Encode error");
}

void Form1::SeveralFilesDropped(std::size_t count) {
    const std::string digits = std::to_string(count);
    ShowMessage(std::u16string(digits.begin(), digits.end()) +
                    u" files were dropped: drop one file at a time to encode it. Nothing has "
                    u"changed.",
                u"Encode error");
}

void Form1::OpenMail(const std::u16string& path) {
    const std::u16string shown = input_.Shown(path);
    const std::variant<std::string, FileFailure> read = input_.ReadAll(path, kMostMailBytes);
    if (const auto* failure = std::get_if<FileFailure>(&read)) {
        ShowMessage(u"Could not open " + shown + u": " +
                        FileFailureText(*failure, kMostMailBytes, u"opens as mail") +
                        u". Nothing has changed.",
                    u"Open Mail error");
        return;
    }
    const std::string& bytes = std::get<std::string>(read);
    // Putting it in the box and decoding it is Paste's work and then Decode's.
    window_.WorkAhead(CommandWork::Pasted(bytes.size()));
    PutMail(shown, bytes);
}
