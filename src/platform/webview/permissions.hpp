#pragma once
// Which of the shell's own commands a window's page may call. The catalogue names this
// shell's permissions; a capability grants some of them to windows matched by label.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::webview {

// One permission of the catalogue: either a set of other permissions, or a list of
// commands ("group|name") that it allows or denies, or a URL scope.
struct Permission {
    std::string_view id;  // e.g. "core:event:allow-listen", "dialog:default"
    std::vector<std::string_view> sets{};
    std::vector<std::string_view> allow{};
    std::vector<std::string_view> deny{};
    std::vector<std::string_view> url_scope{};
};

struct Capability {
    std::string identifier;
    std::vector<std::string> windows;      // label patterns, '*' matches any rest
    std::vector<std::string> permissions;  // permission ids granted
};

struct Grant {
    std::string command;               // "group|name"
    std::vector<std::string> windows;  // label patterns
};

struct Grants {
    std::vector<Grant> allowed;  // sorted by command
    std::vector<Grant> denied;
    std::vector<std::string> url_scope;  // glob patterns of the opener

    bool allows(std::string_view command, std::string_view window_label) const;
};

// Shell-style glob over the whole text: '*' any run (also empty), '?' one byte.
bool glob_match(std::string_view pattern, std::string_view text);

// Every permission this shell knows, and whether a command name is one of its own.
std::span<const Permission> permission_catalogue();
bool is_shell_command(std::string_view command);

// Expands sets recursively, binds every command reached to the capability's windows and
// gathers the URL scope. An id that is not in the catalogue is a broken invariant.
Grants resolve_grants(std::span<const Permission> catalogue, std::span<const Capability> capabilities);

}  // namespace kivo::webview
