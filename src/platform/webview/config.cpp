/*
 * Computes the content security policy sent with a served file. A path that is not an HTML page
 * gets the built policy unchanged. An HTML page gets the global script hashes and its own page's
 * hashes added to the policy's script-src directive, or gets a new script-src directive holding
 * only those hashes when the policy has none.
 */
#include "platform/webview/config.hpp"

namespace kivo::webview {

std::string policy_for(const HostConfig& config, std::string_view path) {
    const std::string& policy = config.csp.built;
    if (!path.ends_with(".html")) return policy;
    std::string extra;
    for (auto hash : config.assets.global_hashes) (extra += ' ') += hash;
    for (auto hash : hashes_for_page(config.assets, path)) (extra += ' ') += hash;
    if (extra.empty()) return policy;

    constexpr std::string_view directive = "script-src";
    std::size_t at = 0;
    // Only a real directive name counts: it must open the policy or follow ';' and blanks, and be
    // followed by a space or the end. This skips "script-src-elem" and any token that merely ends
    // in script-src.
    while ((at = policy.find(directive, at)) != std::string::npos) {
        // A directive's name opens the policy or follows a ';' and white space.
        std::size_t before = at == 0 ? std::string::npos : policy.find_last_not_of(" \t", at - 1);
        bool starts = before == std::string::npos || policy[before] == ';';
        bool whole = at + directive.size() == policy.size() || policy[at + directive.size()] == ' ';
        if (starts && whole) break;
        at += directive.size();
    }
    // extra already starts with a space, so this appends e.g. "; script-src 'sha256-…'".
    if (at == std::string::npos) return policy + "; script-src" + extra;
    std::size_t end = policy.find(';', at);
    if (end == std::string::npos) end = policy.size();
    std::string widened = policy;
    // The hashes go just before the directive's ';' or at the end. So "script-src 'self'; img-src
    // *" becomes "script-src 'self' 'sha256-…'; img-src *".
    widened.insert(end, extra);
    return widened;
}

}  // namespace kivo::webview
