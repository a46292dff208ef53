#pragma once
// The show-file schema carried in the program, and the small interpreter that applies it:
// nine keywords, every finding collected with the JSON path where it was made.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kivo {

extern const std::string_view SHOW_FILE_SCHEMA;

// A place in the validated value: "$", then ".key" per member and "[i]" per element. It is
// kept as a chain of stack frames and written out only when a finding needs it.
class JsonPath {
public:
    static JsonPath root() { return JsonPath(); }
    JsonPath member(std::string_view key) const { return JsonPath(this, key, 0); }
    JsonPath element(std::size_t index) const { return JsonPath(this, {}, index + 1); }
    std::string to_string() const;

private:
    JsonPath() = default;
    JsonPath(const JsonPath* parent, std::string_view key, std::size_t index_plus_one)
        : parent_(parent), key_(key), index_plus_one_(index_plus_one) {}
    void append_to(std::string& out) const;

    const JsonPath* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_plus_one_ = 0;  // 0 for a member or the root
};

// Success, or "Show file is invalid:\n" and the findings, one a line.
std::expected<void, std::string> validate_show_file(const nlohmann::json& data);

void validate_against_schema(const nlohmann::json& data, const nlohmann::json& node, const nlohmann::json& root,
                             const JsonPath& path, std::vector<std::string>& findings);

// JSON equality of the "const" keyword: an integer never equals a floating-point number.
bool json_equal(const nlohmann::json& a, const nlohmann::json& b);

// Resolves a "#/a/b" reference against the schema; nullptr when it does not resolve.
const nlohmann::json* resolve_schema_ref(std::string_view ref, const nlohmann::json& root);

}  // namespace kivo
