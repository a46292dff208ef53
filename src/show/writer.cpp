#include "show/writer.hpp"

#include <fmt/format.h>

#include "platform/fs/fs.hpp"
#include "platform/json/json.hpp"
#include "platform/text/text.hpp"
#include "show/schema.hpp"
#include "show/show_json.hpp"

namespace kivo {

std::expected<void, std::string> write_show_file(const std::string& path, const Show& show) {
    // The envelope is written straight from the borrowed show; the text is the same as that
    // of a ShowFile holding a copy of it.
    std::string buffer;
    buffer.reserve(128);
    serialize_show_file(SHOW_FILE_FORMAT, SHOW_FILE_VERSION, show, buffer);

    {
        auto value = json::parse(buffer);
        if (!value) return std::unexpected(fmt::format("Failed to parse serialized show file: {}", value.error()));
        if (auto valid = validate_show_file(*value); !valid) return valid;
    }

    if (auto replaced = fs::replace_file(path, buffer); !replaced)
        return std::unexpected(fmt::format("Failed to write {}: {}", text::to_utf8_lossy(path), replaced.error()));
    return {};
}

}  // namespace kivo
