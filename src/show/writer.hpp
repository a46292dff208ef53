#pragma once

#include <expected>
#include <string>

#include "show/records.hpp"

namespace kivo {

// Wraps the show in the envelope ("kivo", 0), proves the text against the schema by reading
// it back, and only then writes it with the staged replace of fs::replace_file, so a failed or
// killed write leaves the old file whole.
std::expected<void, std::string> write_show_file(const std::string& path, const Show& show);

}  // namespace kivo
