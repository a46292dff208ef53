#pragma once
// The bodies of the four show-file commands, given arguments already read. They own the
// show file's dialogs, its default name and extension, and the reading of show files.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialogs/dialogs.hpp"
#include "show/records.hpp"

namespace kivo {

inline constexpr std::string_view SHOW_FILE_FILTER_NAME = "kivo show";
inline constexpr std::string_view DISCARD_TITLE = "Unsaved changes";
inline constexpr std::string_view DISCARD_MESSAGE = "The current show has unsaved changes that will be lost.";
// Asked when the show-file extension turns the chosen name into one that is already taken.
inline constexpr std::string_view REPLACE_TITLE = "File already exists";
inline constexpr std::string_view REPLACE_MESSAGE = "A file named \"{}\" already exists. Do you want to replace it?";

dialogs::FileFilter show_file_filter();

// std::nullopt when the open dialog was cancelled. A given path is used and answered
// exactly as sent; no dialog is shown then.
std::expected<std::optional<LoadedShow>, std::string> load_show(dialogs::DialogService& dialogs,
                                                                const std::optional<std::string>& path);
std::expected<void, std::string> save_show(const Show& show, const std::string& path);
// The final path as text, or std::nullopt when the save dialog was cancelled, or when the
// extension rule led to another file and the operator would not have it replaced.
std::expected<std::optional<std::string>, std::string> save_show_as(dialogs::DialogService& dialogs, const Show& show);
bool confirm_discard_changes(dialogs::DialogService& dialogs, bool is_dirty);

std::string default_show_file_name(std::string_view title);
std::string ensure_show_extension(const std::string& path);

// The whole file as UTF-8 text, or "Failed to read {path_text}: {reason}".
std::expected<std::string, std::string> read_text_file(const std::string& path, std::string_view path_text);

}  // namespace kivo
