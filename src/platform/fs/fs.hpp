#pragma once
// Whole files, read and written: one read, one write loop and one staged replace for every
// part of the program. A failure is the reason in the words the messages give after the
// path ("Failed to read {path}: {reason}").

#include <expected>
#include <string>
#include <string_view>

namespace kivo::fs {

// "{description} (os error {number})", as kivo's messages word an error of the system.
std::string os_error_text(int error_number);

// Every byte of the regular file at `path`, whatever it holds. Anything else (a pipe, a
// device, a socket) is refused at once with "not a regular file (a named pipe)" and the like,
// unopened; a folder fails with the system's reason.
std::expected<std::string, std::string> read_file(const std::string& path);

// Writes all of `bytes` to `fd`, going on after interruptions and short writes; answers 0 or
// the error number of the write that failed.
int write_all(int fd, std::string_view bytes);

// Replaces the file at `path` with `bytes` so that a failed or killed write leaves the old
// file whole: the bytes are staged in a file beside it (unnamed until just before the
// rename, where the system allows) and renamed over it. A replaced file keeps its permission
// bits; a symbolic link keeps pointing where it did and its target is replaced. A file that
// may not be written is refused; another user's file, and anything that is not a regular
// file, is written in place after reserving the new length.
std::expected<void, std::string> replace_file(const std::string& path, std::string_view bytes);

}  // namespace kivo::fs
