/*
 * Makes the invocation key of this run from sixteen random bytes and builds an AppBuilder around
 * it. Start-up then adds plugins and the command handler through chained calls. page_script turns
 * the builder into a window's start script: it passes the key and the window label as one JSON
 * object to the bridge script, then appends each plugin's script in the order the plugins were
 * added.
 */
#include "platform/webview/builder.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/random.h>

#include "platform/hex.hpp"
#include "platform/webview/scripts.hpp"

namespace kivo::webview {

std::expected<std::string, std::string> make_invocation_key() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked, so the loop keeps filling from where the last
    // call stopped until all sixteen are in.
    while (got < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            // A signal interrupted the call before any bytes came, so it is retried rather than
            // reported.
            if (errno == EINTR) continue;
            return std::unexpected(fmt::format("failed to make the invocation key: {}", std::strerror(errno)));
        }
        got += static_cast<std::size_t>(n);
    }
    std::string key;
    for (auto b : bytes) {
        // High nibble first, so a byte 0xA7 yields DIGITS[10] then DIGITS[7].
        key += hex::DIGITS[b >> 4];
        key += hex::DIGITS[b & 0xF];
    }
    return key;
}

std::expected<AppBuilder, std::string> AppBuilder::with_defaults() {
    auto key = make_invocation_key();
    if (!key) return std::unexpected(key.error());
    AppBuilder builder;
    builder.key_ = std::move(*key);
    return builder;
}

AppBuilder& AppBuilder::plugin(Plugin plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

std::string page_script(const AppBuilder& builder, std::string_view window_label) {
    nlohmann::json boot = {{"key", builder.invocation_key()}, {"label", window_label}};
    // The boot object reaches the script as JSON text, so the label arrives as a JSON string
    // literal. The result reads like ({bridge})({"key":"…","label":"main"});.
    std::string script = fmt::format("({})({});\n", bridge_script, boot.dump());
    // Each plugin's script goes on its own line, in the order plugin() was called.
    for (const auto& plugin : builder.plugins()) (script += plugin.page_script) += '\n';
    return script;
}

}  // namespace kivo::webview
