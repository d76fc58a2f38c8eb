// SPDX-License-Identifier: MIT
#include "MimeFileName.h"

#include "MimeHeader.h"
#include "MimeWords.h"

namespace MimeFileName {
namespace {

// Media types and their usual extensions: the types data: URIs and attachments carry most.
struct Extension {
    // Stored in lowercase; lookups compare without regard to case.
    const char* mediaType;
    const char* extension;
};
// Searched in order, and the first match wins. Several types share one extension.
constexpr Extension kExtensions[] = {
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/pjpeg", "jpg"},
    {"image/gif", "gif"},
    {"image/webp", "webp"},
    {"image/svg+xml", "svg"},
    {"image/bmp", "bmp"},
    {"image/x-icon", "ico"},
    {"image/vnd.microsoft.icon", "ico"},
    {"image/tiff", "tif"},
    {"image/avif", "avif"},
    {"image/heic", "heic"},
    {"application/pdf", "pdf"},
    {"application/zip", "zip"},
    {"application/gzip", "gz"},
    {"application/x-gzip", "gz"},
    {"application/json", "json"},
    {"application/xml", "xml"},
    {"application/javascript", "js"},
    {"application/msword", "doc"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    {"application/vnd.ms-excel", "xls"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    {"application/vnd.ms-powerpoint", "ppt"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
    {"application/vnd.oasis.opendocument.text", "odt"},
    {"application/rtf", "rtf"},
    {"application/pkcs7-signature", "p7s"},
    {"application/pgp-signature", "asc"},
    {"application/ics", "ics"},
    {"application/octet-stream", "bin"},
    {"text/plain", "txt"},
    {"text/html", "html"},
    {"text/css", "css"},
    {"text/csv", "csv"},
    {"text/xml", "xml"},
    {"text/javascript", "js"},
    {"text/calendar", "ics"},
    {"text/vcard", "vcf"},
    {"text/x-vcard", "vcf"},
    {"message/rfc822", "eml"},
    {"audio/mpeg", "mp3"},
    {"audio/ogg", "ogg"},
    {"audio/wav", "wav"},
    {"audio/x-wav", "wav"},
    {"audio/webm", "weba"},
    {"video/mp4", "mp4"},
    {"video/webm", "webm"},
    {"video/ogg", "ogv"},
    {"font/woff", "woff"},
    {"font/woff2", "woff2"},
    {"font/ttf", "ttf"},
    {"font/otf", "otf"},
};

}  // namespace

std::u16string ForMediaType(std::u16string_view mediaType) {
    // Parameters and surrounding blanks are dropped before the lookup, so " Image/PNG ; name=x"
    // matches "image/png" and gives "decoded.png".
    mediaType = mediaType.substr(0, mediaType.find(u';'));
    mediaType = MimeWords::Trim(mediaType);
    // Any type not in the table gets "bin".
    const char* extension = "bin";
    for (const Extension& known : kExtensions) {
        if (MimeWords::EqualsNoCase(mediaType, known.mediaType)) {
            extension = known.extension;
            break;
        }
    }
    std::u16string name = u"decoded.";
    // Every extension is ASCII, so each character widens one-to-one.
    for (const char* c = extension; *c; ++c) name += static_cast<char16_t>(*c);
    return name;
}

// Looks for the Content-Disposition filename first, then the Content-Type name, and returns the
// first value MakeSafe accepts. It returns nothing when neither place holds an acceptable name.
std::optional<std::u16string> FromHeader(std::u16string_view header, CharsetConverter* converter) {
    const std::vector<MimeHeader::Field> fields = MimeHeader::Fields(header);
    const struct {
        const char* field;
        const char* parameter;
    } places[] = {{"content-disposition", "filename"}, {"content-type", "name"}};
    for (const auto& place : places) {
        const std::optional<std::u16string> value = MimeHeader::FieldValue(fields, place.field);
        if (!value) continue;
        const std::optional<std::u16string> name =
            MimeHeader::ParameterValue(MimeHeader::Parameters(*value), place.parameter,
                                       MimeHeader::EncodedWords::Decoded, converter);
        if (!name) continue;
        // A name that MakeSafe turns down falls through to the next place.
        if (std::optional<std::u16string> safe = MakeSafe(*name)) return safe;
    }
    return std::nullopt;
}

}  // namespace MimeFileName
