/*
 * Builds the fixed permission catalogue, expands capabilities into per-command allow and deny
 * lists bound to window label patterns, and answers whether a window may call a command.
 * permission_catalogue builds the catalogue once. Its ids and commands are string_views into
 * literals or into a function-local static set, so they stay valid for the program's life.
 * resolve_grants walks each capability's permission ids recursively, merges window patterns per
 * command and sorts both lists, which the binary search behind Grants::allows needs. A matching
 * deny beats any allow.
 */
#include "platform/webview/permissions.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace kivo::webview {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Backtracking match: star holds the position of the last '*' and mark the text position that
    // '*' currently stands up to. For "ma*n" against "main", m and a match and '*' is saved with
    // mark 2. 'n' fails against 'i', so the star absorbs 'i', t becomes 3, and 'n' matches.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            // No star seen yet, so the mismatch is final.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

namespace {

const Grant* find_grant(const std::vector<Grant>& grants, std::string_view command) {
    // Binary search, so grants must be sorted by command; resolve_grants sorts them before
    // returning. Null when the command has no entry.
    auto it = std::lower_bound(grants.begin(), grants.end(), command,
                               [](const Grant& g, std::string_view c) { return g.command < c; });
    return it != grants.end() && it->command == command ? &*it : nullptr;
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return glob_match(p, label); });
}

Permission allow(std::string_view id, std::vector<std::string_view> commands) {
    return Permission{.id = id, .allow = std::move(commands)};
}
Permission deny(std::string_view id, std::vector<std::string_view> commands) {
    return Permission{.id = id, .deny = std::move(commands)};
}
Permission set(std::string_view id, std::vector<std::string_view> members) {
    return Permission{.id = id, .sets = std::move(members)};
}

std::vector<Permission> make_catalogue() {
    std::vector<Permission> c;
    // Every command gets one allow- and one deny- permission named after it.
    auto group = [&](std::string_view prefix, std::string_view group_name,
                     std::initializer_list<std::string_view> names) {
        // The set is shared by every call, and the Permissions keep string_views into it. Its
        // nodes never move, so those views stay valid as later inserts arrive. Inserting an
        // existing text returns the element already there.
        static std::set<std::string, std::less<>> texts;  // owns the generated ids
        for (auto name : names) {
            std::string dashed(name);
            std::replace(dashed.begin(), dashed.end(), '_', '-');
            const auto& command = *texts.insert(fmt::format("{}|{}", group_name, name)).first;
            const auto& allow_id = *texts.insert(fmt::format("{}allow-{}", prefix, dashed)).first;
            const auto& deny_id = *texts.insert(fmt::format("{}deny-{}", prefix, dashed)).first;
            c.push_back(allow(allow_id, {command}));
            c.push_back(deny(deny_id, {command}));
        }
    };
    group("core:app:", "app", {"name", "version", "identifier", "shell_version", "hide", "show"});
    group("core:event:", "event", {"emit", "emit_to", "listen", "unlisten"});
    group("core:window:", "window",
          {"title", "inner_size", "outer_size", "scale_factor", "is_focused", "is_visible", "is_resizable",
           "is_maximized", "is_fullscreen", "create", "close", "set_title", "set_size", "show", "hide", "set_focus",
           "maximize", "minimize", "set_fullscreen"});
    group("core:webview:", "webview", {"get_all_webviews", "create_webview", "webview_close"});
    group("dialog:", "dialog", {"message", "open", "save"});
    group("opener:", "opener", {"open_url", "open_path", "reveal_item_in_dir"});

    // ask and confirm are message dialogs with other buttons: they allow the same command.
    c.push_back(allow("dialog:allow-ask", {"dialog|message"}));
    c.push_back(allow("dialog:allow-confirm", {"dialog|message"}));
    c.push_back(
        Permission{.id = "opener:allow-default-urls", .url_scope = {"mailto:*", "tel:*", "http://*", "https://*"}});

    // Set members are ids that resolve_grants expands later. Here core:app:default leaves out hide
    // and show.
    c.push_back(set("core:app:default", {"core:app:allow-name", "core:app:allow-version", "core:app:allow-identifier",
                                         "core:app:allow-shell-version"}));
    c.push_back(set("core:event:default", {"core:event:allow-emit", "core:event:allow-emit-to",
                                           "core:event:allow-listen", "core:event:allow-unlisten"}));
    c.push_back(
        set("core:window:default",
            {"core:window:allow-title", "core:window:allow-inner-size", "core:window:allow-outer-size",
             "core:window:allow-scale-factor", "core:window:allow-is-focused", "core:window:allow-is-visible",
             "core:window:allow-is-resizable", "core:window:allow-is-maximized", "core:window:allow-is-fullscreen"}));
    c.push_back(set("core:webview:default", {"core:webview:allow-get-all-webviews"}));
    c.push_back(
        set("core:default", {"core:app:default", "core:event:default", "core:window:default", "core:webview:default"}));
    c.push_back(set("dialog:default", {"dialog:allow-message", "dialog:allow-save", "dialog:allow-open"}));
    c.push_back(set("opener:default",
                    {"opener:allow-open-url", "opener:allow-reveal-item-in-dir", "opener:allow-default-urls"}));
    std::sort(c.begin(), c.end(), [](const Permission& a, const Permission& b) { return a.id < b.id; });
    return c;
}

void add_bound(std::vector<Grant>& grants, std::string_view command, const std::vector<std::string>& windows) {
    // A linear search, since the lists are unsorted until resolve_grants finishes. Each command
    // gets at most one Grant.
    auto it = std::find_if(grants.begin(), grants.end(), [&](const Grant& g) { return g.command == command; });
    if (it == grants.end()) it = grants.insert(grants.end(), Grant{std::string(command), {}});
    // Window patterns are deduplicated and keep the order they first appeared in.
    for (const auto& w : windows)
        if (std::find(it->windows.begin(), it->windows.end(), w) == it->windows.end()) it->windows.push_back(w);
}

}  // namespace

bool Grants::allows(std::string_view command, std::string_view window_label) const {
    // Deny is checked first. With allowed windows {"*"} and denied {"settings"}, "settings" is
    // refused and "main" is allowed.
    if (const Grant* d = find_grant(denied, command); d && matches_any(d->windows, window_label)) return false;
    const Grant* a = find_grant(allowed, command);
    // A command absent from the allowed list is refused for every window.
    return a && matches_any(a->windows, window_label);
}

std::span<const Permission> permission_catalogue() {
    // Built on the first call only; C++ makes this static's initialisation thread-safe.
    static const std::vector<Permission> catalogue = make_catalogue();
    return catalogue;
}

// Only allow lists are scanned. Every generated command has an allow permission, so every
// catalogue command is found; the cost is a linear scan of all permissions.
bool is_shell_command(std::string_view command) {
    for (const auto& p : permission_catalogue())
        for (auto c : p.allow)
            if (c == command) return true;
    return false;
}

Grants resolve_grants(std::span<const Permission> catalogue, std::span<const Capability> capabilities) {
    Grants grants;
    // A linear search by id; an id not in the catalogue throws logic_error.
    auto lookup = [&](std::string_view id) -> const Permission& {
        for (const auto& p : catalogue)
            if (p.id == id) return p;
        throw std::logic_error(fmt::format("unknown permission {}", id));
    };
    for (const auto& capability : capabilities) {
        // Sets are expanded before the permission's own lists. Each command reached is bound to
        // this capability's window patterns. A command reached through several capabilities
        // collects all their patterns in one Grant.
        std::function<void(std::string_view)> expand = [&](std::string_view id) {
            const Permission& p = lookup(id);
            for (auto member : p.sets) expand(member);
            for (auto command : p.allow) add_bound(grants.allowed, command, capability.windows);
            for (auto command : p.deny) add_bound(grants.denied, command, capability.windows);
            // URL patterns are deduplicated and not bound to any window.
            for (auto pattern : p.url_scope)
                if (std::find(grants.url_scope.begin(), grants.url_scope.end(), pattern) == grants.url_scope.end())
                    grants.url_scope.emplace_back(pattern);
        };
        for (const auto& id : capability.permissions) expand(id);
    }
    auto by_command = [](const Grant& a, const Grant& b) { return a.command < b.command; };
    // Sorting here is what lets find_grant use lower_bound.
    std::sort(grants.allowed.begin(), grants.allowed.end(), by_command);
    std::sort(grants.denied.begin(), grants.denied.end(), by_command);
    return grants;
}

}  // namespace kivo::webview
