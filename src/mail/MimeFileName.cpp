// SPDX-License-Identifier: MIT
#include "MimeFileName.h"

#include "MimeHeader.h"

namespace MimeFileName {

std::optional<std::u16string> FromHeader(std::u16string_view header) {
    const std::vector<MimeHeader::Field> fields = MimeHeader::Fields(header);
    const struct {
        const char* field;
        const char* parameter;
    } places[] = {{"content-disposition", "filename"}, {"content-type", "name"}};
    for (const auto& place : places) {
        const std::optional<std::u16string> value = MimeHeader::FieldValue(fields, place.field);
        if (!value) continue;
        const std::optional<std::u16string> name =
            MimeHeader::ParameterValue(MimeHeader::Parameters(*value), place.parameter);
        if (!name) continue;
        if (std::optional<std::u16string> safe = MakeSafe(*name)) return safe;
    }
    return std::nullopt;
}

}  // namespace MimeFileName
