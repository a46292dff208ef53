#pragma once
// Reading a command's arguments from the JSON object of the call, by key, in the order that
// the command gives, before it does any work. Every failure reads
// "invalid args `{key}` for command `{command}`: {reason}" (json::invalid_args).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/json.hpp"
#include "show/records.hpp"

namespace kivo::args {

// The value under `key`, or nullptr when the key is absent (arguments that are no object
// have no keys). A call whose arguments are raw bytes (a binary value) fails here.
std::expected<const nlohmann::json*, std::string> find_arg(const nlohmann::json& args, std::string_view command,
                                                           std::string_view key);

// `read` turns a present value into the argument's type: std::expected<T, std::string>
// whose message is the reason.
template <class Read>
auto required(const nlohmann::json& args, std::string_view command, std::string_view key, Read&& read)
    -> std::expected<typename std::invoke_result_t<Read, const nlohmann::json&>::value_type, std::string> {
    auto value = find_arg(args, command, key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == nullptr)
        return std::unexpected(json::invalid_args(key, command, json::missing_required_key(command, key)));
    auto result = std::forward<Read>(read)(**value);
    if (!result) return std::unexpected(json::invalid_args(key, command, result.error()));
    return std::move(*result);
}

// Absent or null: not given.
template <class Read>
auto optional(const nlohmann::json& args, std::string_view command, std::string_view key, Read&& read)
    -> std::expected<std::optional<typename std::invoke_result_t<Read, const nlohmann::json&>::value_type>,
                     std::string> {
    using T = typename std::invoke_result_t<Read, const nlohmann::json&>::value_type;
    auto value = find_arg(args, command, key);
    if (!value) return std::unexpected(std::move(value.error()));
    if (*value == nullptr || (*value)->is_null()) return std::optional<T>{};
    auto result = std::forward<Read>(read)(**value);
    if (!result) return std::unexpected(json::invalid_args(key, command, result.error()));
    return std::optional<T>{std::move(*result)};
}

std::expected<std::string, std::string> required_string(const nlohmann::json& args, std::string_view command,
                                                        std::string_view key);
std::expected<std::optional<std::string>, std::string> optional_string(const nlohmann::json& args,
                                                                       std::string_view command, std::string_view key);
std::expected<bool, std::string> required_bool(const nlohmann::json& args, std::string_view command,
                                               std::string_view key);
// A `Show` read with show_from_value.
std::expected<Show, std::string> required_show(const nlohmann::json& args, std::string_view command,
                                               std::string_view key);

}  // namespace kivo::args
