/*
 * Checks a parsed show file against an embedded JSON Schema, using a small validator that reads
 * only the keywords that schema uses: $ref, type, const, minLength, minItems, items, required,
 * properties and a false additionalProperties. validate_show_file parses the schema text.
 * validate_against_schema then walks the data and the schema together, following $ref through
 * resolve_schema_ref, and appends one finding per problem with a JsonPath naming where it sits.
 * Every finding is gathered before the answer, which joins them into one message. Constants are
 * compared with json_equal, which compares integers by value whatever their stored sign.
 */
#include "show/schema.hpp"

#include <charconv>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/json/json.hpp"
#include "platform/text/text.hpp"

namespace kivo {

// Sections and cues may be left out, but any id present needs at least one character. Every object
// refuses keys it does not list, and version must be the integer 0.
const std::string_view SHOW_FILE_SCHEMA = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "ShowFile",
  "description": "Top-level kivo show file envelope. Show files use the .kivo extension and are compact JSON.",
  "type": "object",
  "required": ["format", "version", "show"],
  "properties": {
    "format": {
      "description": "Always \"kivo\" for valid show files.",
      "const": "kivo"
    },
    "version": {
      "description": "Show file format version. 0 is pre-release and subject to change.",
      "const": 0
    },
    "show": { "$ref": "#/definitions/Show" }
  },
  "additionalProperties": false,
  "definitions": {
    "Show": {
      "type": "object",
      "required": ["title", "description"],
      "properties": {
        "title": { "type": "string" },
        "description": { "type": "string" },
        "sections": { "type": "array", "items": { "$ref": "#/definitions/Section" } }
      },
      "additionalProperties": false
    },
    "Section": {
      "type": "object",
      "required": ["id", "title"],
      "properties": {
        "id": { "type": "string", "minLength": 1 },
        "title": { "type": "string" },
        "sections": { "type": "array", "items": { "$ref": "#/definitions/Section" } },
        "cues": { "type": "array", "items": { "$ref": "#/definitions/Cue" } }
      },
      "additionalProperties": false
    },
    "Cue": {
      "type": "object",
      "required": ["id", "text"],
      "properties": {
        "id": { "type": "string", "minLength": 1 },
        "text": { "type": "string" }
      },
      "additionalProperties": false
    }
  }
}
)";

namespace {

// Looks a key up in place; object must already be an object, as each caller checks first, since
// get_ref throws for any other type.
const nlohmann::json* member_of(const nlohmann::json& object, std::string_view key) {
    const auto& members = object.get_ref<const nlohmann::json::object_t&>();
    const auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

// Unknown type names match nothing, so they always add a finding; integer means stored as an
// integer, so 1.0 is a number but not an integer.
bool matches_type(const nlohmann::json& data, std::string_view name) {
    if (name == "null") return data.is_null();
    if (name == "boolean") return data.is_boolean();
    if (name == "number") return data.is_number();
    if (name == "integer") return data.is_number_integer();
    if (name == "string") return data.is_string();
    if (name == "array") return data.is_array();
    if (name == "object") return data.is_object();
    return false;
}

// A non-negative integer held as an integer (not 1.0, not a string).
bool as_count(const nlohmann::json* value, std::uint64_t& out) {
    if (value == nullptr) return false;
    if (value->is_number_unsigned()) {
        out = value->get<std::uint64_t>();
        return true;
    }
    // Non-negative values may be stored signed; negative ones and floats are refused, so a
    // minLength of -1 or 2.5 is not applied.
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        out = static_cast<std::uint64_t>(value->get<std::int64_t>());
        return true;
    }
    return false;
}

// Takes an optional leading plus and then digits only; a value past the 64-bit range fails in
// from_chars, and the reference then resolves to nothing.
bool parse_index(std::string_view token, std::uint64_t& out) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty()) return false;
    for (const char c : token)
        if (c < '0' || c > '9') return false;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

// A reference token with "~1" read as "/" and then "~0" as "~".
std::string unescape_token(std::string_view token) {
    // The two passes run in this order, so "~01" becomes "~1" and not "/".
    std::string slashes;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() && token[i + 1] == '1') {
            slashes.push_back('/');
            ++i;
        } else {
            slashes.push_back(token[i]);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < slashes.size(); ++i) {
        if (slashes[i] == '~' && i + 1 < slashes.size() && slashes[i + 1] == '0') {
            out.push_back('~');
            ++i;
        } else {
            out.push_back(slashes[i]);
        }
    }
    return out;
}

}  // namespace

// Writes the parent chain first, so a path ends with its own step: "$" for the root, then ".key"
// per member and "[i]" per element, as in "$.show.sections[0]".
void JsonPath::append_to(std::string& out) const {
    if (parent_ == nullptr) {
        out.push_back('$');
        return;
    }
    parent_->append_to(out);
    // An index_plus_one_ of zero marks a member step; otherwise the element index is stored one
    // higher, so 3 prints "[2]".
    if (index_plus_one_ == 0) {
        out.push_back('.');
        out.append(key_);
    } else {
        fmt::format_to(std::back_inserter(out), "[{}]", index_plus_one_ - 1);
    }
}

std::string JsonPath::to_string() const {
    std::string out;
    append_to(out);
    return out;
}

// Integers compare by value whatever their stored type. A negative one can only be held signed, so
// the sign is checked first, and two non-negative ones are both read as unsigned. An integer never
// equals a float, so 0.0 fails the version constant 0.
bool json_equal(const nlohmann::json& a, const nlohmann::json& b) {
    using T = nlohmann::json::value_t;
    const bool a_int = a.is_number_integer();
    const bool b_int = b.is_number_integer();
    if (a_int || b_int) {
        if (!a_int || !b_int) return false;
        const bool a_neg = a.type() == T::number_integer && a.get<std::int64_t>() < 0;
        const bool b_neg = b.type() == T::number_integer && b.get<std::int64_t>() < 0;
        if (a_neg != b_neg) return false;
        if (a_neg) return a.get<std::int64_t>() == b.get<std::int64_t>();
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case T::array: {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!json_equal(a[i], b[i])) return false;
        return true;
    }
    case T::object: {
        const auto& x = a.get_ref<const nlohmann::json::object_t&>();
        const auto& y = b.get_ref<const nlohmann::json::object_t&>();
        if (x.size() != y.size()) return false;
        // object_t keeps its keys sorted, so once the sizes match, equal objects line up entry by
        // entry.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !json_equal(i->second, j->second)) return false;
        return true;
    }
    // Strings, booleans, floats and null use the library's own comparison.
    default: return a == b;
    }
}

// Follows only references inside this document: "" or "#" is the root, and anything else must
// start with "#/" or "/" followed by tokens. For "#/definitions/Cue" the walk takes member
// definitions, then member Cue. Answers null when a member is missing, when an index is bad or out
// of range, or when a step lands inside a scalar.
const nlohmann::json* resolve_schema_ref(std::string_view ref, const nlohmann::json& root) {
    if (ref.empty() || ref == "#") return &root;
    if (ref.front() == '#') ref.remove_prefix(1);
    if (ref.empty() || ref.front() != '/') return nullptr;
    ref.remove_prefix(1);
    const nlohmann::json* current = &root;
    for (;;) {
        const std::size_t slash = ref.find('/');
        const std::string_view raw = ref.substr(0, slash);
        std::string unescaped;
        // A token is unescaped only when it has a tilde, so most tokens stay views into ref.
        if (raw.find('~') != std::string_view::npos) unescaped = unescape_token(raw);
        const std::string_view token = unescaped.empty() ? raw : std::string_view(unescaped);
        if (current->is_object()) {
            current = member_of(*current, token);
            if (current == nullptr) return nullptr;
        } else if (current->is_array()) {
            std::uint64_t index = 0;
            if (!parse_index(token, index) || index >= current->size()) return nullptr;
            current = &(*current)[static_cast<std::size_t>(index)];
        } else {
            return nullptr;
        }
        if (slash == std::string_view::npos) return current;
        ref.remove_prefix(slash + 1);
    }
}

// Appends findings instead of stopping, so sibling members and elements are all reported; a wrong
// type is the one case that skips the node's other keywords.
void validate_against_schema(const nlohmann::json& data, const nlohmann::json& node, const nlohmann::json& root,
                             const JsonPath& path, std::vector<std::string>& findings) {
    // An empty or non-object node, such as {}, places no constraint.
    if (!node.is_object() || node.empty()) return;

    // A $ref replaces the node: keywords beside it are not read, and the same path carries on into
    // the target.
    if (const auto* ref = member_of(node, "$ref"); ref != nullptr && ref->is_string()) {
        const auto& target = ref->get_ref<const std::string&>();
        if (const auto* resolved = resolve_schema_ref(target, root)) {
            validate_against_schema(data, *resolved, root, path, findings);
        } else {
            findings.push_back(fmt::format("{}: unable to resolve $ref '{}'", path.to_string(), target));
        }
        return;
    }

    if (const auto* type = member_of(node, "type"); type != nullptr && type->is_string()) {
        const auto& name = type->get_ref<const std::string&>();
        if (!matches_type(data, name)) {
            findings.push_back(fmt::format("{}: expected type '{}'", path.to_string(), name));
            return;
        }
    }

    // A const mismatch is reported, and checking goes on.
    if (const auto* constant = member_of(node, "const"); constant != nullptr && !json_equal(data, *constant)) {
        findings.push_back(fmt::format("{}: expected constant {}, found {}", path.to_string(),
                                       json::to_compact(*constant), json::to_compact(data)));
    }

    if (data.is_string()) {
        std::uint64_t min_length = 0;
        // The length counts characters, not bytes, so "é" has length 1.
        if (as_count(member_of(node, "minLength"), min_length) &&
            text::char_count(data.get_ref<const std::string&>()) < min_length) {
            findings.push_back(fmt::format("{}: must be at least {} characters", path.to_string(), min_length));
        }
    } else if (data.is_array()) {
        std::uint64_t min_items = 0;
        if (as_count(member_of(node, "minItems"), min_items) && data.size() < min_items)
            findings.push_back(fmt::format("{}: expected at least {} items", path.to_string(), min_items));
        if (const auto* items = member_of(node, "items")) {
            for (std::size_t i = 0; i < data.size(); ++i)
                validate_against_schema(data[i], *items, root, path.element(i), findings);
        }
    } else if (data.is_object()) {
        const auto& members = data.get_ref<const nlohmann::json::object_t&>();
        // Each missing required key adds its own finding; entries in required that are not strings
        // are passed over.
        if (const auto* required = member_of(node, "required"); required != nullptr && required->is_array()) {
            for (const auto& key : *required) {
                if (key.is_string() && !members.contains(key.get_ref<const std::string&>()))
                    findings.push_back(fmt::format("{}: missing required field '{}'", path.to_string(),
                                                   key.get_ref<const std::string&>()));
            }
        }
        // A properties value that is not an object is treated as absent, which also makes a false
        // additionalProperties reject every key.
        const auto* properties = member_of(node, "properties");
        if (properties != nullptr && !properties->is_object()) properties = nullptr;
        if (properties != nullptr) {
            // Keys listed in properties but absent from data are left to required.
            for (const auto& [key, schema] : properties->get_ref<const nlohmann::json::object_t&>()) {
                if (const auto it = members.find(key); it != members.end())
                    validate_against_schema(it->second, schema, root, path.member(key), findings);
            }
        }
        // Only the boolean false form is applied; a schema given as additionalProperties is not.
        if (const auto* additional = member_of(node, "additionalProperties");
            additional != nullptr && additional->is_boolean() && !additional->get<bool>()) {
            for (const auto& [key, member] : members) {
                if (properties == nullptr || !properties->get_ref<const nlohmann::json::object_t&>().contains(key))
                    findings.push_back(fmt::format("{}: unexpected field '{}'", path.to_string(), key));
            }
        }
    }
}

// The schema text is parsed on every call, and a parse failure is answered as an error. Findings
// come back one per line under a single heading line.
std::expected<void, std::string> validate_show_file(const nlohmann::json& data) {
    auto schema = json::parse(SHOW_FILE_SCHEMA);
    if (!schema) return std::unexpected(fmt::format("Failed to load embedded schema: {}", schema.error()));
    std::vector<std::string> findings;
    validate_against_schema(data, *schema, *schema, JsonPath::root(), findings);
    if (findings.empty()) return {};
    return std::unexpected(fmt::format("Show file is invalid:\n{}", fmt::join(findings, "\n")));
}

}  // namespace kivo
