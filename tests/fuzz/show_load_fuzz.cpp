// Fuzzes the load path of a show file: the generic parse, the schema validation and the
// typed parse, and checks what must hold between them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/json/json.hpp"
#include "show/schema.hpp"
#include "show/show_json.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto value = kivo::json::parse(text);
    bool valid = false;
    if (value) {
        valid = kivo::validate_show_file(*value).has_value();
        // The compact writer's text reads back as the same value.
        const auto again = kivo::json::parse(kivo::json::to_compact(*value));
        require(again.has_value() && kivo::json_equal(*again, *value));
    } else {
        require(value.error().find(" at line ") != std::string::npos);
    }

    const auto typed = kivo::parse_show_file(text);
    if (!typed) {
        require(typed.error().find(" at line ") != std::string::npos);
        return 0;
    }
    // What the typed reader accepts it writes back, and reads again as the same records.
    std::string written;
    kivo::serialize_show_file(*typed, written);
    const auto back = kivo::parse_show_file(written);
    require(back.has_value() && *back == *typed);

    // A valid file holds only the record's own keys, so reading the parsed value gives the
    // same show as reading the text.
    if (valid) {
        const auto from_value = kivo::show_from_value(value->at("show"));
        require(from_value.has_value() && *from_value == typed->show);
    }
    return 0;
}
