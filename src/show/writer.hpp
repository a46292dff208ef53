#pragma once

#include <expected>
#include <string>

#include "show/records.hpp"

namespace kivo {

// Wraps the show in the envelope ("kivo", 0), proves the text against the schema by reading
// it back, and only then writes it. The text is staged in a temporary file beside the target
// (unnamed until just before the rename, where the system allows) and renamed over it, so a
// failed or killed write leaves the old file whole; a replaced file keeps its permission
// bits. A file that may not be written is refused; another user's file, and anything that
// is not a regular file, is written in place after reserving the new length.
std::expected<void, std::string> write_show_file(const std::string& path, const Show& show);

// "{description} (os error {number})", as the show-file messages word a system error.
std::string os_error_text(int error_number);

}  // namespace kivo
