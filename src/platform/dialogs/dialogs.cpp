/*
 * Turns a file dialog's answer into a local path: a path answer passes through unchanged, and a
 * URL must be a file: URL on no host or on localhost, whose path is cut at any query or fragment
 * and then percent-decoded byte by byte.
 */
#include "platform/dialogs/dialogs.hpp"

#include <fmt/format.h>

#include "platform/hex.hpp"
#include "platform/text/text.hpp"

namespace kivo::dialogs {

namespace {

// Only the bytes of `s` are folded, and only ASCII A to Z, so `prefix` must be written in
// lowercase to match.
bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::expected<std::string, std::string> into_local_path(const FileAnswer& answer) {
    if (answer.kind == FileAnswer::Kind::path) return answer.value;
    const std::string shown = text::to_utf8_lossy(answer.value);
    std::string_view rest = answer.value;
    if (!starts_with_ignoring_case(rest, "file:"))
        return std::unexpected(fmt::format("the URL {} does not name a local file", shown));
    // Drops the five bytes of "file:", which may be in any case.
    rest.remove_prefix(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !(host.size() == 9 && starts_with_ignoring_case(host, "localhost")))
            return std::unexpected(fmt::format("the URL {} names a file on another host", shown));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (!rest.starts_with("/")) return std::unexpected(fmt::format("the URL {} has no absolute path", shown));
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        // Each escape needs two hex digits (a negative value means none), so "%2" at the end
        // fails; "%20" gives 2*16+0 = 32, a space, and "%2F" gives a literal slash.
        const int high = i + 1 < rest.size() ? hex::digit_value(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hex::digit_value(rest[i + 2]) : -1;
        if (high < 0 || low < 0) return std::unexpected(fmt::format("the URL {} has a malformed escape", shown));
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // A decoded "%00" would end the path early wherever it is later used as a C string.
    if (path.find('\0') != std::string::npos) return std::unexpected(fmt::format("the URL {} holds a NUL byte", shown));
    return path;
}

}  // namespace kivo::dialogs
