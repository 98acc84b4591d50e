#include "storage/member_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <simdjson.h>
#include <nlohmann/json.hpp>

namespace quillmet::storage {
namespace {

using nlohmann::json;

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

// One object member inside a text the writer below made: `"key":value`.
struct MemberSlice {
    std::string key;
    std::string_view text;
};

// The members of an object's compact text (without its braces), split at the
// commas that separate them.
std::vector<MemberSlice> split_members(std::string_view body) {
    std::vector<MemberSlice> members;
    std::size_t depth = 0;
    std::size_t begin = 0;
    auto close = [&](std::size_t end) {
        std::string_view text = body.substr(begin, end - begin);
        std::size_t key_end = end_of_json_string(text, 0);
        members.push_back({json::parse(text.substr(0, key_end)).get<std::string>(), text});
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '"') {
            i = end_of_json_string(body, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            close(i);
            begin = i + 1;
        }
    }
    close(body.size());
    return members;
}

// Writes each top-level member's value as compact text while the library's
// reader walks the text, instead of building the value: the record lists of
// a long history are then one string each rather than a tree of maps. An
// object whose keys do not come in order (hand-edited, or repeated) is put in
// order when it closes, the last of a repeated key winning, as the built
// value would have it.
class MemberWriter {
  public:
    MemberWriter(ReadMembers& result, std::size_t max_depth)
        : m_result(result), m_max_depth(max_depth) {}

    bool null() { return scalar("null"); }
    bool boolean(bool value) { return scalar(value ? "true" : "false"); }
    bool number_integer(json::number_integer_t value) { return whole_number(value); }
    bool number_unsigned(json::number_unsigned_t value) { return whole_number(value); }
    bool number_float(json::number_float_t value, const json::string_t& /*text*/) {
        // The writer's own shortest form (and "null" where the text overflowed).
        return scalar(json(value).dump());
    }
    bool string(json::string_t& value) {
        before_value();
        append_json_string(*m_out, value);
        after_value();
        return true;
    }
    bool binary(json::binary_t& /*value*/) { return false; }  // not in JSON text

    bool start_object(std::size_t /*size*/) { return open('{', true); }
    bool start_array(std::size_t /*size*/) { return open('[', false); }
    bool end_object() { return close('}'); }
    bool end_array() { return close(']'); }

    bool key(json::string_t& name) {
        if (m_depth == 1 && m_root_is_object) {
            m_out = &m_result.members[name];
            m_out->clear();  // a repeated member: the last one counts
            return true;
        }
        Level& level = m_levels[m_depth - 1];
        if (level.count > 0) {
            m_out->push_back(',');
            if (!(level.last_key < name)) {
                level.unordered = true;
            }
        }
        ++level.count;
        level.last_key = name;
        append_json_string(*m_out, name);
        m_out->push_back(':');
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& /*error*/) {
        return false;
    }

  private:
    struct Level {
        bool is_object = false;
        std::size_t count = 0;
        std::size_t start = 0;  // where its opening bracket is in the output
        bool unordered = false;
        std::string last_key;
    };

    bool scalar(std::string_view text) {
        before_value();
        m_out->append(text);
        after_value();
        return true;
    }

    template <typename Number>
    bool whole_number(Number value) {
        char digits[24];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        return scalar(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void before_value() {
        if (m_depth == 0) {
            m_result.is_object = false;
            return;
        }
        Level& level = m_levels[m_depth - 1];
        if (!level.is_object && level.count++ > 0) {
            m_out->push_back(',');
        }
    }

    void after_value() {
        // A member of the document is complete: its text stays for as long as
        // the document, so it gives back what growing it left spare.
        if (m_depth == 1 && m_root_is_object && m_out->capacity() > m_out->size() * 9 / 8) {
            m_out->shrink_to_fit();
        }
    }

    bool open(char bracket, bool is_object) {
        if (m_depth >= m_max_depth) {
            return false;
        }
        if (m_depth == 0 && is_object) {
            m_root_is_object = true;
        } else {
            before_value();
        }
        if (m_levels.size() <= m_depth) {
            m_levels.emplace_back();
        }
        Level& level = m_levels[m_depth];
        level.is_object = is_object;
        level.count = 0;
        level.unordered = false;
        level.start = m_out->size();
        if (m_depth > 0 || !is_object) {
            m_out->push_back(bracket);
        }
        ++m_depth;
        return true;
    }

    bool close(char bracket) {
        --m_depth;
        if (m_depth == 0 && m_root_is_object) {
            return true;
        }
        Level& level = m_levels[m_depth];
        if (level.unordered) {
            put_in_order(level.start + 1);
        }
        m_out->push_back(bracket);
        after_value();
        return true;
    }

    // Sorts the members written since `from` by key, keeping only the last
    // of each key.
    void put_in_order(std::size_t from) {
        std::vector<MemberSlice> members = split_members(std::string_view(*m_out).substr(from));
        std::stable_sort(members.begin(), members.end(),
                         [](const MemberSlice& a, const MemberSlice& b) { return a.key < b.key; });
        std::string ordered;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].key == members[i].key) {
                continue;
            }
            if (!ordered.empty()) {
                ordered.push_back(',');
            }
            ordered.append(members[i].text);
        }
        m_out->resize(from);
        m_out->append(ordered);
    }

    ReadMembers& m_result;
    std::size_t m_max_depth;
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    bool m_root_is_object = false;
    std::string m_outside;  // where a value that is no object is written
    std::string* m_out = &m_outside;
};

// The usual path: the data file is checked (syntax, UTF-8, nesting) by a
// parser that works on blocks of bytes at a time and leaves a compact record
// of the values, from which the member texts are written. Where that parser's
// reading and the building reader's could differ (numbers it refuses or
// reads otherwise: beyond 64 bits, out of range, a minus zero; nesting near
// the limit), or the text is refused, it steps back and the event reader
// above decides, with the building reader's words.
class BlockReader {
  public:
    BlockReader(std::size_t max_depth, ElementSink* sink) : m_max_depth(max_depth), m_sink(sink) {}

    // Empty when this reader cannot decide alone.
    std::optional<ReadMembers> read(std::string_view text, std::size_t spare_after) {
        simdjson::dom::parser parser;
        // One level of room beyond the limit, so that the limit itself is
        // judged here and not by the parser's own count.
        if (parser.allocate(text.size(), m_max_depth + 2) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        // Without room after the text the parser copies it into a padded
        // buffer of its own: for a long history, tens of megabytes more.
        const bool copy_first = spare_after < in_place_spare;
        simdjson::dom::element root;
        if (parser.parse(text.data(), text.size(), copy_first).get(root) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        ReadMembers result;
        if (root.type() != simdjson::dom::element_type::OBJECT) {
            std::string ignored;
            write(root, ignored, 1);
            result.is_object = false;
        } else {
            // Each member is written into one buffer of the file's size (its
            // compact text is smaller) and then copied out at its own size,
            // rather than grown by doubling, which would copy it several
            // times over and leave up to half of it spare.
            std::string scratch;
            scratch.reserve(text.size());
            for (simdjson::dom::key_value_pair field : simdjson::dom::object(root)) {
                // A repeated member: the last one counts.
                if (m_sink && m_sink->takes(field.key)) {
                    if (field.value.type() == simdjson::dom::element_type::ARRAY) {
                        if (auto held = result.members.find(field.key);
                            held != result.members.end()) {
                            result.members.erase(held);
                        }
                        give_elements(field.key, simdjson::dom::array(field.value), scratch);
                        continue;
                    }
                    m_sink->forget(field.key);
                }
                scratch.clear();
                write(field.value, scratch, 2);
                result.members.insert_or_assign(std::string(field.key), scratch);
            }
        }
        if (m_undecided) {
            return std::nullopt;
        }
        return result;
    }

  private:
    // An array member's elements, one by one, each written as the array's
    // own text would hold it.
    void give_elements(std::string_view key, simdjson::dom::array elements, std::string& scratch) {
        m_sink->begin(key);
        if (2 > m_max_depth) {
            m_undecided = true;
            return;
        }
        for (simdjson::dom::element element : elements) {
            scratch.clear();
            write(element, scratch, 3);
            m_sink->element(scratch);
        }
    }

    void write(simdjson::dom::element value, std::string& out, std::size_t depth) {
        using Type = simdjson::dom::element_type;
        switch (value.type()) {
            case Type::OBJECT:
                write_object(simdjson::dom::object(value), out, depth);
                break;
            case Type::ARRAY: {
                if (depth > m_max_depth) {
                    m_undecided = true;
                    return;
                }
                out.push_back('[');
                bool first = true;
                for (simdjson::dom::element element : simdjson::dom::array(value)) {
                    if (!first) {
                        out.push_back(',');
                    }
                    first = false;
                    write(element, out, depth + 1);
                }
                out.push_back(']');
                break;
            }
            case Type::STRING:
                append_json_string(out, std::string_view(value));
                break;
            case Type::INT64:
                append_number(out, int64_t(value));
                break;
            case Type::UINT64:
                append_number(out, uint64_t(value));
                break;
            case Type::DOUBLE: {
                double number = double(value);
                if (number == 0 && std::signbit(number)) {
                    m_undecided = true;  // "-0" is a whole number to the other reader
                    return;
                }
                out += json(number).dump();
                break;
            }
            case Type::BOOL:
                out += bool(value) ? "true" : "false";
                break;
            case Type::NULL_VALUE:
                out += "null";
                break;
        }
    }

    void write_object(simdjson::dom::object object, std::string& out, std::size_t depth) {
        if (depth > m_max_depth) {
            m_undecided = true;
            return;
        }
        bool ordered = true;
        std::string_view last;
        bool first = true;
        for (simdjson::dom::key_value_pair field : object) {
            if (!first && !(last < field.key)) {
                ordered = false;
                break;
            }
            first = false;
            last = field.key;
        }
        std::vector<simdjson::dom::key_value_pair> fields;
        if (!ordered) {
            // Hand-edited: sorted, the last of a repeated key kept.
            for (simdjson::dom::key_value_pair field : object) {
                fields.push_back(field);
            }
            std::stable_sort(fields.begin(), fields.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; });
        }
        out.push_back('{');
        first = true;
        auto member = [&](const simdjson::dom::key_value_pair& field) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            append_json_string(out, field.key);
            out.push_back(':');
            write(field.value, out, depth + 1);
        };
        if (ordered) {
            for (simdjson::dom::key_value_pair field : object) {
                member(field);
            }
        } else {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i + 1 < fields.size() && fields[i + 1].key == fields[i].key) {
                    continue;
                }
                member(fields[i]);
            }
        }
        out.push_back('}');
    }

    template <typename Number>
    static void append_number(std::string& out, Number value) {
        char digits[24];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        out.append(digits, static_cast<std::size_t>(end - digits));
    }

    std::size_t m_max_depth;
    ElementSink* m_sink;
    bool m_undecided = false;
};

}  // namespace

std::size_t end_of_element(std::string_view compact_array, std::size_t begin) {
    std::size_t depth = 0;
    for (std::size_t i = begin; i < compact_array.size(); ++i) {
        const char c = compact_array[i];
        if (c == '"') {
            i = end_of_json_string(compact_array, i) - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) {
                return i;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return compact_array.size();
}

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (!needs_escape(byte)) {
            continue;
        }
        out.append(text, run, i - run);
        run = i + 1;
        switch (byte) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
                out.append(escaped, sizeof escaped);
            }
        }
    }
    out.append(text, run, std::string_view::npos);
    out.push_back('"');
}

Result<ReadMembers> read_member_texts(std::string_view text, std::size_t max_depth,
                                      std::size_t spare_after, ElementSink* sink) {
    static_assert(in_place_spare >= simdjson::SIMDJSON_PADDING);
    if (!text.starts_with("\xEF\xBB\xBF")) {
        if (sink) {
            sink->clear();
        }
        if (std::optional<ReadMembers> read =
                BlockReader(max_depth, sink).read(text, spare_after)) {
            return std::move(*read);
        }
    }
    return read_member_texts_by_events(text, max_depth, sink);
}

Result<ReadMembers> read_member_texts_by_events(std::string_view text, std::size_t max_depth,
                                                ElementSink* sink) {
    ReadMembers result;
    MemberWriter writer(result, max_depth);
    if (sink) {
        sink->clear();
    }
    if (!text.starts_with("\xEF\xBB\xBF") && json::sax_parse(text.begin(), text.end(), &writer)) {
        if (!result.is_object) {
            result.members.clear();
        }
        if (sink) {
            for (auto member = result.members.begin(); member != result.members.end();) {
                if (!sink->takes(member->first) || !member->second.starts_with('[')) {
                    ++member;
                    continue;
                }
                sink->begin(member->first);
                for_each_element(member->second,
                                 [sink](std::string_view element) { sink->element(element); });
                member = result.members.erase(member);
            }
        }
        return result;
    }
    // A refused text is rare: the building reader, on the same reader, says
    // why in its own words and with its position.
    Result<json> refused = parse_json_text(text, max_depth);
    if (refused) {
        // Unreachable with the same reader underneath; refused all the same.
        return fail("parse error");
    }
    return std::unexpected(refused.error());
}

}  // namespace quillmet::storage
