/*
 * Implements argument lookup by key and the typed readers built on it. Each typed reader passes a
 * JSON value reader to the required or optional template, so all of them share the same
 * missing-key and failure wording.
 */
#include "shell/args.hpp"

#include <fmt/format.h>

#include "show/show_json.hpp"

namespace kivo::args {

std::expected<const nlohmann::json*, std::string> find_arg(const nlohmann::json& args, std::string_view command,
                                                           std::string_view key) {
    // A bytes payload fails for every key, and the message says so.
    if (args.is_binary()) {
        return std::unexpected(json::invalid_args(
            key, command,
            fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key)));
    }
    // Arguments that are not an object are treated as having no keys, so required readers report
    // them as missing.
    if (!args.is_object()) return nullptr;
    const auto& members = args.get_ref<const nlohmann::json::object_t&>();
    const auto it = members.find(key);
    // The pointer refers into args and is valid only while args lives.
    return it == members.end() ? nullptr : &it->second;
}

std::expected<std::string, std::string> required_string(const nlohmann::json& args, std::string_view command,
                                                        std::string_view key) {
    return required(args, command, key, json::string_from_value);
}

std::expected<std::optional<std::string>, std::string> optional_string(const nlohmann::json& args,
                                                                       std::string_view command, std::string_view key) {
    return optional(args, command, key, json::string_from_value);
}

std::expected<bool, std::string> required_bool(const nlohmann::json& args, std::string_view command,
                                               std::string_view key) {
    return required(args, command, key, json::bool_from_value);
}

std::expected<Show, std::string> required_show(const nlohmann::json& args, std::string_view command,
                                               std::string_view key) {
    // show_from_value's reason, when it fails, is wrapped with the key and command like every
    // other reader's.
    return required(args, command, key, show_from_value);
}

}  // namespace kivo::args
