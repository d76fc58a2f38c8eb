// SPDX-License-Identifier: MIT
// The main window's state, start-up and one handler per button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CharsetConverter.h"
#include "Charsets.h"
#include "FileInput.h"
#include "FileOutput.h"
#include "FormMessages.h"
#include "FormWindow.h"
#include "Notes.h"
#include "PasteLimit.h"
#include "PastedMail.h"
#include "Shell.h"
#include "Windows1252.h"
#include "mRadix64.h"

class Form1 {
  public:
    // All must outlive the form. The converter is the system's, which the front end supplies:
    // Decode shows a part in the charset its header names through it.
    Form1(FormWindow& window, FileOutput& files, FileInput& input, Shell& shell,
          CharsetConverter& converter);

    // Start-up: resets the state, sets the caption and file names, centres and shows the window.
    void Form_Load();

    void Command7_Click();    // Paste
    void Command4_Click();    // Encode
    void Command1_Click();    // Decode
    void Command5_Click();    // Clear
    void Command6_Click();    // Copy
    void Command3_Click();    // Save
    void SaveAs_Click();      // Save As: the result's bytes alone, to a file the user picks
    void EncodeFile_Click();  // Encode File: a file the user picks, as EncodeFile
    void OpenMail_Click();    // Open Mail: a mail file the user picks, as OpenMail
    void cmdWebsite_Click();  // Website
    void Command2_Click();    // Exit
    // The UTF-8 box was ticked or cleared: right after a Decode, while the box still holds its
    // result unedited, the result shows again: as UTF-8 when ticked; when clear, as the part
    // said (in the charset its header named, else Windows-1252).
    void chkUtf8_Click();

    // The largest file EncodeFile takes: its encoding and what the box shows of it stay within
    // what a desktop can hold.
    static constexpr std::size_t kMostFileBytes = std::size_t{1} << 30;
    // The largest mail file OpenMail takes: what Paste takes.
    static constexpr std::size_t kMostMailBytes = PasteLimit::kMostBytes;

    // A file handed over whole (dropped on the window, or picked with Encode File): its bytes
    // encoded exactly as they are, with no line-break or character-set change, and shown as
    // Encode shows a result. path is the file input's. A file that cannot be read is said, and
    // changes nothing.
    void EncodeFile(const std::u16string& path);
    // A file that cannot be encoded, named as the user knows it, and why: said, and nothing
    // changes.
    void FileUnreadable(const std::u16string& shown, const FileFailure& failure);
    // count files dropped at once: encoded one at a time only, so nothing changes.
    void SeveralFilesDropped(std::size_t count);

    // A saved message (an .eml file, or an mbox holding one message; picked with Open Mail, or
    // named on the command line): it goes into the box as Paste would put it there and is
    // decoded. A file that cannot be read, or is no text, changes nothing and says so.
    void OpenMail(const std::u16string& path);

    // Where Save writes an encoding and a decoding.
    std::u16string EncodedFileName;
    std::u16string DecodedFileName;
    // True when the latest result is an encoding, false when it is a decoding.
    bool Encoded = false;

    // The latest result, exactly as the codec returned it (never wrapped), each byte as its
    // Windows-1252 character.
    std::u16string LatestResult() const { return Windows1252::FromBytes(ResultText); }
    // The same as the bytes Save writes.
    const std::string& LatestBytes() const { return ResultText; }

    // The file name Save As offers: the one the header of the part the latest Decode decoded
    // gives, else "decoded.bin" for a decoding; for an encoding of a file, its name with ".b64"
    // added, else "encoded.txt".
    std::u16string SuggestedName() const;

    static const std::u16string kAppTitle;  // "Project1", the title of untitled messages
    static const std::u16string kCaption;
    static const std::u16string kHomePage;

  private:
    void ShowMessage(const std::u16string& text, const std::u16string& title = kAppTitle);
    // The bytes of a file read for EncodeFile, encoded and shown; shown names the file.
    void EncodeBytes(const std::u16string& shown, const std::string& bytes);
    // The bytes of a mail file read for OpenMail, put in the box and decoded.
    void PutMail(const std::u16string& shown, const std::string& bytes);
    // A decoded result read as text for the box: as UTF-8 when utf8 is set, else in charset
    // (through the converter), else as Windows-1252.
    struct Reading;
    Reading ReadResult(const std::string& result, bool utf8, const Charsets::Charset* charset);
    // Shows the reading of result in the box; its fingerprint.
    struct Fingerprint;
    Fingerprint ShowReading(Reading& reading, const std::string& result);

    // Decode's steps, each the one place that a new kind of mail extends. What the pasted text
    // is comes from PastedMail::Read, and a part's body is turned into bytes by PartBody.
    // Which part to decode: the only one that can be, else the one the user picks; size is then
    // how many bytes it gives. Nothing when the user picks none, or when there is none (why goes
    // into nothing).
    std::optional<std::size_t> ChoosePart(const PastedMail::Mail& mail, std::u16string_view text,
                                          std::size_t& size, std::u16string& nothing, Notes& notes);
    // Reads decoded bytes in the character set the part's header names (charset): UTF-8 ticks
    // the box, Windows-1252 (and the labels read as it) and any other the system converts clear
    // it; with none named, or one that cannot be read here (unknown then names it), in the one
    // the box says. utf8: the bytes are UTF-8 whatever the part says.
    Reading ReadAsDeclared(const std::string& result, const std::optional<std::u16string>& charset,
                           bool utf8);
    // Decode of a box that holds plain Base64 in one byte a character, straight from those
    // bytes, as the whole reading would decode it; false, having changed nothing, for any other
    // text.
    bool DecodePlainNarrow();
    // Nothing could be decoded, for the reason why: the box keeps its text, the result is empty.
    void NothingDecoded(const std::u16string& why);
    // The box's text as the command read it: in one byte a character where the box holds it so,
    // else in UTF-16.
    struct BoxText {
        std::optional<std::string> narrow;
        std::u16string wide;
    };
    BoxText ReadBox() const;
    // Shows encoding in the box (its lines when it has them, Wrap being ticked); once it is
    // there, makes it the result Save writes, from the file named file (empty: from the box).
    // before is what the box holds, taken back should it not take the lines. Throws
    // std::bad_alloc, and then changes nothing, when memory runs out (Form1.cpp's BoxLost when
    // it runs out again putting back the box's text).
    void ShowEncoding(mRadix64::Encoding& encoding, std::u16string file, BoxText& before);
    // Drops the result and its storage.
    void ForgetResult();
    // What Save and Save As say when there is no result to save.
    std::u16string NothingToSaveMessage() const;
    // Writes the result's bytes and then suffix to path, and tells the user how it went.
    void SaveResult(const std::u16string& path, const std::string& suffix);

    FormWindow& window_;
    FileOutput& files_;
    FileInput& input_;
    Shell& shell_;
    CharsetConverter& converter_;
    // What Save writes: the decoded bytes, or the encoding's ASCII.
    std::string ResultText;
    // The file name the header of the part the latest Decode decoded gives, if any.
    std::optional<std::u16string> DecodedName;
    // Where Save As opens: the user's home folder at first, then the folder it saved in last.
    std::u16string SaveAsFolder;
    // The name of the file the latest encoding came from; empty when it came from the box.
    std::u16string EncodedFile;
    // What a Decode put in the box, as a fingerprint of its text with CR LF line breaks (the
    // box's own line breaks), so that a toggle can tell it still holds that: no copy of a
    // large text is kept for it.
    struct Fingerprint {
        std::uint64_t hash = 0;
        std::size_t length = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    std::optional<Fingerprint> ShownDecoding;
    // The charset the result of the last Decode shows in while the box is clear: the one its
    // part named, when the system converts it; nullptr for Windows-1252.
    const Charsets::Charset* DecodedCharset = nullptr;
    static Fingerprint FingerprintOf(std::u16string_view text);
    static Fingerprint FingerprintOfNarrow(std::string_view text);
    // The fingerprint of what the box holds now.
    Fingerprint BoxFingerprint() const;
    struct Reading {
        bool utf8 = false;                           // read as UTF-8: the box ticked
        const Charsets::Charset* charset = nullptr;  // else in this charset; nullptr: Windows-1252
        // What the box shows, in UTF-16 or, where every character has a byte, in one byte a
        // character; neither when that is the result itself (Windows-1252).
        std::optional<std::u16string> text;
        std::optional<std::string> narrow;
        std::size_t badBytes = 0;  // bytes that could not be read, shown as U+FFFD
        // A charset the part named that cannot be shown here, as named.
        std::optional<std::u16string> unknown;
    };
};
