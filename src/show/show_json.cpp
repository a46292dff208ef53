/*
 * Converts the show records (ShowFile, Show, Section, Cue) to and from JSON. The writers append
 * compact text to a caller's string, with keys in a fixed order and every field present, and
 * nested sections are written recursively through serialize_sections. TextReader parses raw text
 * with a streaming lexer, accepts each record as an object keyed by field name or as an array in
 * field order, places each error at a text position, and counts open containers against a depth
 * limit. The value readers walk an already parsed nlohmann::json through record_from_value with
 * the same shapes, so their messages carry no position. Both readers fill a record through a
 * lambda that maps a field index to its member.
 */
#include "show/show_json.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "platform/json/json.hpp"
#include "show/record_shape.hpp"

namespace kivo {

namespace {

using json::Lexer;

// Each shape holds two type names for messages, the field names in order, and the count of leading
// fields an array form must hold. The reading lambdas switch on the position of a field in this
// list. All three envelope fields are required.
constexpr RecordShape<3> SHOW_FILE_SHAPE{"struct ShowFile",
                                         "struct ShowFile with 3 elements",
                                         {"format", "version", "show"},
                                         3};
// A Show in array form needs only title and description, so ["T","D"] is accepted and sections
// stays an empty vector.
constexpr RecordShape<3> SHOW_SHAPE{"struct Show",
                                    "struct Show with 3 elements",
                                    {"title", "description", "sections"},
                                    2};
// A Section array needs id and title, so ["s1","Intro"] is read with no subsections and no cues.
constexpr RecordShape<4> SECTION_SHAPE{"struct Section",
                                       "struct Section with 4 elements",
                                       {"id", "title", "sections", "cues"},
                                       2};
// Both cue fields are required; in both readers field 0 maps to id and field 1 to text.
constexpr RecordShape<2> CUE_SHAPE{"struct Cue", "struct Cue with 2 elements", {"id", "text"}, 2};

// ---- writing ----

// `prefix` holds the punctuation and the key before the string value.
void write_string_member(std::string& out, std::string_view prefix, std::string_view value) {
    out.append(prefix);
    json::write_string(out, value);
}

// `opening` is `"key":[`.
template <class Element, class WriteElement>
void write_list(std::string& out, std::string_view opening, const std::vector<Element>& elements,
                WriteElement&& write_element) {
    // The caller's opening already names the key and the `[`. A comma goes before every element
    // but the first, so an empty vector writes `"key":[]`.
    out.append(opening);
    bool first = true;
    for (const auto& element : elements) {
        if (!first) out.push_back(',');
        first = false;
        write_element(element);
    }
    out.push_back(']');
}

void serialize_cues(const std::vector<Cue>& cues, std::string& out) {
    // A cue with id "c1" and text "Hi" becomes {"id":"c1","text":"Hi"}, each string written
    // through json::write_string.
    write_list(out, "\"cues\":[", cues, [&](const Cue& cue) {
        write_string_member(out, "{\"id\":", cue.id);
        write_string_member(out, ",\"text\":", cue.text);
        out.push_back('}');
    });
}

// serialize_sections is declared in show_json.hpp and defined further down. It writes the
// `"sections":` key itself, so only the comma is put before it.
void serialize_show(const Show& show, std::string& out) {
    write_string_member(out, "{\"title\":", show.title);
    write_string_member(out, ",\"description\":", show.description);
    out.push_back(',');
    serialize_sections(show.sections, out);
    out.push_back('}');
}

// ---- reading from text ----

class TextReader {
public:
    explicit TextReader(std::string_view text) : lex_(text) {}

    // run reads exactly one ShowFile record and then requires the lexer to be at the end, so
    // `{...} x` fails with "trailing characters". Every failure returns the message that the
    // failing lexer call recorded.
    std::expected<ShowFile, std::string> run() {
        ShowFile file;
        if (!read_show_file(file)) return std::unexpected(lex_.error());
        if (!lex_.at_end()) {
            lex_.fail_here("trailing characters");
            return std::unexpected(lex_.error());
        }
        return file;
    }

private:
    // open_ counts the containers entered through records and lists. Reaching
    // json::MAX_OPEN_CONTAINERS fails before the bracket is consumed, which bounds the mutual
    // recursion of read_section and parse_sections on deeply nested sections.
    bool open_container() {
        if (open_ >= json::MAX_OPEN_CONTAINERS) return lex_.fail_here("recursion limit exceeded");
        ++open_;
        lex_.advance();
        return true;
    }
    // Steps past the closing bracket and lowers the depth. Each successful open_container is
    // paired with one call here.
    void close_container() {
        --open_;
        lex_.advance();
    }

    // Builds a type-mismatch message at the start of the offending value. A scalar is read in full
    // so the message can name it. If that read itself fails, the lexer's own error stands and
    // false is returned.
    bool invalid_type_here(std::string_view expected) {
        const std::size_t at = lex_.offset();
        const int c = lex_.peek();
        // A container is named by its kind alone, so it is not read.
        nlohmann::json found;
        if (c == '{') {
            found = nlohmann::json::value_t::object;
        } else if (c == '[') {
            found = nlohmann::json::value_t::array;
        } else if (!lex_.read_scalar(found)) {
            return false;
        }
        return lex_.fail(json::invalid_type(found, expected), at);
    }

    // Reads one record in object or array form; `read_field(i)` reads the value of field i.
    template <std::size_t N, class ReadField>
    bool read_record(const RecordShape<N>& shape, ReadField&& read_field) {
        // Dispatches on the first character: object form, array form, end of input, or anything
        // else, which becomes a type error naming the shape.
        const int c = lex_.peek();
        if (c == '{') return read_object_form(shape, read_field);
        if (c == '[') return read_array_form(shape, read_field);
        if (c < 0) return lex_.fail_here("EOF while parsing a value");
        return invalid_type_here(shape.name);
    }

    template <std::size_t N, class ReadField>
    bool read_object_form(const RecordShape<N>& shape, ReadField& read_field) {
        // seen marks each known field once. It lets the loop reject a second occurrence, and it
        // lets missing_field report an absent required field.
        if (!open_container()) return false;
        std::array<bool, N> seen{};
        int c = lex_.peek();
        if (c != '}') {
            for (;;) {
                if (c < 0) return lex_.fail_here("EOF while parsing an object");
                if (c != '"') return lex_.fail_here("key must be a string");
                const std::size_t key_at = lex_.offset();
                key_.clear();
                if (!lex_.read_string(key_)) return false;
                const int index = shape.index_of(key_);
                c = lex_.peek();
                // The duplicate check runs before the colon is examined, so `{"id":"a","id"` fails
                // with the duplicate message at the second key even though its value never
                // arrives. Keys that are not in the shape are skipped whole, with no duplicate
                // check.
                if (index >= 0 && seen[static_cast<std::size_t>(index)])
                    return lex_.fail(fmt::format("duplicate field `{}`", key_), key_at);
                if (c < 0) return lex_.fail_here("EOF while parsing an object");
                if (c != ':') return lex_.fail_here("expected `:`");
                lex_.advance();
                if (index >= 0) {
                    seen[static_cast<std::size_t>(index)] = true;
                    if (!read_field(static_cast<std::size_t>(index))) return false;
                } else if (!lex_.skip_value()) {
                    return false;
                }
                // after_element decides between another member and the end of the object. On `}`
                // the loop breaks and close_container consumes it.
                const auto next = lex_.after_element('}');
                if (next == json::Lexer::Next::failed) return false;
                if (next == json::Lexer::Next::closed) break;
                c = lex_.peek();
            }
        }
        // The offset is taken before closing, so a missing-field error points at the `}`.
        const std::size_t close_at = lex_.offset();
        close_container();
        if (auto missing = shape.missing_field(seen)) return lex_.fail(*missing, close_at);
        return true;
    }

    template <std::size_t N, class ReadField>
    bool read_array_form(const RecordShape<N>& shape, ReadField& read_field) {
        // Field i of the array is field i of the shape. Reading stops after N fields or at an
        // earlier `]`. An empty array leaves count at 0.
        if (!open_container()) return false;
        std::size_t count = 0;
        for (; count < N; ++count) {
            int c = lex_.peek();
            if (count > 0) {
                const auto next = lex_.after_element(']');
                if (next == json::Lexer::Next::failed) return false;
                if (next == json::Lexer::Next::closed) break;
                c = lex_.peek();
            } else if (c == ']') {
                break;
            }
            if (c < 0) return lex_.fail_here("EOF while parsing a list");
            if (!read_field(count)) return false;
        }
        // After N fields only `]` may follow. For a cue, ["a","b",] fails as "trailing comma" and
        // ["a","b","c"] fails as "trailing characters".
        int c = lex_.peek();
        if (count == N && c != ']') {
            if (c < 0) return lex_.fail_here("EOF while parsing a list");
            if (c == ',') {
                lex_.advance();
                if (lex_.peek() == ']') return lex_.fail_here("trailing comma");
            }
            return lex_.fail_here("trailing characters");
        }
        // A count below shape.required fails at the current position. For a Section, ["s1"] gives
        // count 1 against the required 2.
        if (count < shape.required) return lex_.fail_here(shape.too_short(count));
        close_container();
        return true;
    }

    template <class Element, class ReadElement>
    bool read_list(std::vector<Element>& out, ReadElement&& read_element) {
        // The `[` is checked before opening, so a non-list gets a type error naming "a sequence".
        // Each element is default-constructed in place and then filled, and the first failing
        // element ends the whole read.
        if (lex_.peek() != '[') return invalid_type_here("a sequence");
        if (!open_container()) return false;
        int c = lex_.peek();
        if (c != ']') {
            for (;;) {
                if (c < 0) return lex_.fail_here("EOF while parsing a list");
                out.emplace_back();
                if (!read_element(out.back())) return false;
                const auto next = lex_.after_element(']');
                if (next == json::Lexer::Next::failed) return false;
                if (next == json::Lexer::Next::closed) break;
                c = lex_.peek();
            }
        }
        close_container();
        return true;
    }

    bool read_string_field(std::string& out) {
        if (lex_.peek() != '"') return invalid_type_here("a string");
        return lex_.read_string(out);
    }

    // A version must start like a JSON number; anything else is a type error naming u32. The
    // number is read as a scalar and converted by json::u32_from_value, whose error is placed at
    // the number's first character.
    bool read_version(std::uint32_t& out) {
        const int c = lex_.peek();
        if (c != '-' && !(c >= '0' && c <= '9')) return invalid_type_here("u32");
        const std::size_t at = lex_.offset();
        nlohmann::json number;
        if (!lex_.read_scalar(number)) return false;
        auto version = json::u32_from_value(number);
        if (!version) return lex_.fail(version.error(), at);
        out = *version;
        return true;
    }

    bool read_cue(Cue& cue) {
        return read_record(CUE_SHAPE,
                           [&](std::size_t field) { return read_string_field(field == 0 ? cue.id : cue.text); });
    }

    // The indices follow SECTION_SHAPE: index 2 recurses into nested sections and index 3 reads
    // the cues.
    bool read_section(Section& section) {
        return read_record(SECTION_SHAPE, [&](std::size_t field) {
            switch (field) {
            case 0: return read_string_field(section.id);
            case 1: return read_string_field(section.title);
            case 2: return parse_sections(section.sections);
            default: return parse_cues(section.cues);
            }
        });
    }

    // read_list only appends, so the vector is cleared first and holds only what this read
    // produced.
    bool parse_sections(std::vector<Section>& out) {
        out.clear();
        return read_list(out, [&](Section& s) { return read_section(s); });
    }

    bool parse_cues(std::vector<Cue>& out) {
        out.clear();
        return read_list(out, [&](Cue& c) { return read_cue(c); });
    }

    bool parse_show(Show& show) {
        return read_record(SHOW_SHAPE, [&](std::size_t field) {
            switch (field) {
            case 0: return read_string_field(show.title);
            case 1: return read_string_field(show.description);
            default: return parse_sections(show.sections);
            }
        });
    }

    // The envelope's third field is the show itself, read through the same record logic as every
    // nested record.
    bool read_show_file(ShowFile& file) {
        return read_record(SHOW_FILE_SHAPE, [&](std::size_t field) {
            switch (field) {
            case 0: return read_string_field(file.format);
            case 1: return read_version(file.version);
            default: return parse_show(file.show);
            }
        });
    }

    Lexer lex_;
    std::size_t open_ = 0;
    // A single buffer serves every object key. It is cleared before each key and keeps its
    // capacity across the whole read.
    std::string key_;
};

// ---- reading from a value ----

using Fault = std::expected<void, std::string>;

Fault string_field(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) return std::unexpected(json::invalid_type(value, "a string"));
    out = value.get_ref<const std::string&>();
    return {};
}

template <class Element, class ReadElement>
Fault list_from_value(const nlohmann::json& value, std::vector<Element>& out, ReadElement&& read_element) {
    // Stops at the first element that fails and returns its fault. The earlier elements stay in
    // out, and the public callers discard them along with the error.
    if (!value.is_array()) return std::unexpected(json::invalid_type(value, "a sequence"));
    out.clear();
    out.reserve(value.size());
    for (const auto& element : value) {
        out.emplace_back();
        if (auto ok = read_element(element, out.back()); !ok) return ok;
    }
    return {};
}

Fault cue_from_value(const nlohmann::json& value, Cue& cue) {
    // record_from_value calls the lambda with each field's index and member value.
    return record_from_value(value, CUE_SHAPE, [&](std::size_t field, const nlohmann::json& member) {
        return string_field(member, field == 0 ? cue.id : cue.text);
    });
}

Fault read_cues(const nlohmann::json& value, std::vector<Cue>& out) {
    return list_from_value(value, out, cue_from_value);
}

// Declared ahead because read_sections and section_from_value call each other for nested sections.
Fault section_from_value(const nlohmann::json& value, Section& section);

Fault read_sections(const nlohmann::json& value, std::vector<Section>& out) {
    return list_from_value(value, out, section_from_value);
}

Fault section_from_value(const nlohmann::json& value, Section& section) {
    return record_from_value(value, SECTION_SHAPE, [&](std::size_t field, const nlohmann::json& member) -> Fault {
        switch (field) {
        case 0: return string_field(member, section.id);
        case 1: return string_field(member, section.title);
        case 2: return read_sections(member, section.sections);
        default: return read_cues(member, section.cues);
        }
    });
}

}  // namespace

// Each section writes its id and title, then its nested sections recursively, then its cues, so a
// leaf section still carries "sections":[] and "cues":[].
void serialize_sections(const std::vector<Section>& sections, std::string& out) {
    write_list(out, "\"sections\":[", sections, [&](const Section& section) {
        write_string_member(out, "{\"id\":", section.id);
        write_string_member(out, ",\"title\":", section.title);
        out.push_back(',');
        serialize_sections(section.sections, out);
        out.push_back(',');
        serialize_cues(section.cues, out);
        out.push_back('}');
    });
}

// The version is written as a plain decimal integer. Format "f" with version 3 gives
// {"format":"f","version":3,"show":{...}}.
void serialize_show_file(std::string_view format, std::uint32_t version, const Show& show, std::string& out) {
    write_string_member(out, "{\"format\":", format);
    out.append(",\"version\":");
    out.append(fmt::format_int(version).c_str());
    out.append(",\"show\":");
    serialize_show(show, out);
    out.push_back('}');
}

// Delegates to the borrowing overload, so a ShowFile and a borrowed Show produce identical text.
void serialize_show_file(const ShowFile& show_file, std::string& out) {
    serialize_show_file(show_file.format, show_file.version, show_file.show, out);
}

void serialize_loaded_show(const LoadedShow& loaded, std::string& out) {
    out.append("{\"path\":");
    json::write_string(out, loaded.path);
    out.append(",\"showFile\":");
    serialize_show_file(loaded.show_file, out);
    out.push_back('}');
}

// Each call uses a fresh reader, so the depth count and lexer state never carry over from one text
// to the next.
std::expected<ShowFile, std::string> parse_show_file(std::string_view text) { return TextReader(text).run(); }

// On a failure the partly filled Show is dropped and only the message is returned.
std::expected<Show, std::string> show_from_value(const nlohmann::json& value) {
    Show show;
    auto ok = record_from_value(value, SHOW_SHAPE, [&](std::size_t field, const nlohmann::json& member) -> Fault {
        switch (field) {
        case 0: return string_field(member, show.title);
        case 1: return string_field(member, show.description);
        default: return read_sections(member, show.sections);
        }
    });
    if (!ok) return std::unexpected(std::move(ok.error()));
    return show;
}

std::expected<std::vector<Section>, std::string> sections_from_value(const nlohmann::json& value) {
    std::vector<Section> sections;
    if (auto ok = read_sections(value, sections); !ok) return std::unexpected(std::move(ok.error()));
    return sections;
}

std::expected<std::vector<Cue>, std::string> cues_from_value(const nlohmann::json& value) {
    std::vector<Cue> cues;
    if (auto ok = read_cues(value, cues); !ok) return std::unexpected(std::move(ok.error()));
    return cues;
}

}  // namespace kivo
