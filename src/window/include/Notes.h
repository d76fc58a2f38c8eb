// SPDX-License-Identifier: MIT
// What a command has to tell the user besides its result (the character set a part is shown in,
// bytes that could not be read, the part taken, ...), collected on the way and said in one
// message when the command is over.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Notes {
  public:
    // A note of one or more whole sentences.
    void Add(std::u16string note) { notes_.push_back(std::move(note)); }
    bool Empty() const { return notes_.empty(); }
    // Every note in the order they came, each a paragraph of its own.
    std::u16string Text() const {
        std::u16string text;
        for (const std::u16string& note : notes_) {
            if (!text.empty()) text += u"\r\n\r\n";
            text += note;
        }
        return text;
    }

  private:
    std::vector<std::u16string> notes_;
};
