#pragma once
// Hands addresses and folders to the desktop's default handler. Which addresses may be
// opened is the caller's decision (the shell's URL scope).

#include <expected>
#include <string>
#include <string_view>

namespace kivo::opener {

std::expected<void, std::string> open_url(std::string_view url);

// Shows the folder that holds `path` in the file manager.
std::expected<void, std::string> reveal_item_in_dir(std::string_view path);

}  // namespace kivo::opener
