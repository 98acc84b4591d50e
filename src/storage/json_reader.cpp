/*
 * Parses JSON text into a value while refusing a byte-order mark and nesting past a limit, and
 * words each refusal with a line and column. `parse_json_text` drives the library's event parser
 * with `LimitedBuilder`, which keeps a stack of the open containers and places each value into the
 * root, the innermost array, or the member slot the last key opened. When a container would open
 * at the limit, the builder stops the parse and flags it, and the error position comes from
 * `offset_beyond_depth`. `is_valid_utf8` and `nesting_within` are separate checks: the first scans
 * raw bytes, and the second walks an already built value.
 */
#include "storage/json_reader.hpp"

#include "base/json_depth.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace quillmet::storage {
namespace {

using nlohmann::json;

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

TextPosition position_of(std::string_view text, std::size_t offset) {
    TextPosition position;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

std::string syntax_error_text(std::string_view text, std::size_t offset, std::string_view reason) {
    TextPosition position = position_of(text, offset);
    return "parse error at line " + std::to_string(position.line) + ", column " +
           std::to_string(position.column) + ": " + std::string(reason);
}

// Builds the value like the library's own reader, but stops at the depth
// limit instead of descending further.
class LimitedBuilder {
  public:
    LimitedBuilder(json& root, std::size_t max_depth) : m_root(root), m_max_depth(max_depth) {}

    bool null() {
        place(nullptr);
        return true;
    }
    bool boolean(bool value) {
        place(value);
        return true;
    }
    bool number_integer(json::number_integer_t value) {
        place(value);
        return true;
    }
    bool number_unsigned(json::number_unsigned_t value) {
        place(value);
        return true;
    }
    bool number_float(json::number_float_t value, const json::string_t& /*text*/) {
        place(value);
        return true;
    }
    bool string(json::string_t& value) {
        place(std::move(value));
        return true;
    }
    bool binary(json::binary_t& value) {
        place(json::binary(std::move(value)));
        return true;
    }
    bool start_object(std::size_t /*size*/) {
        // The stack holds one entry per open container, so with a limit of 128 the 129th nested
        // opening fails. Returning false stops `sax_parse` without a `parse_error` call.
        if (m_stack.size() >= m_max_depth) {
            m_too_deep = true;
            return false;
        }
        // The pointer stays valid while children are added. Its parent array only grows after this
        // container closes, and map members do not move on insertion.
        m_stack.push_back(place(json::value_t::object));
        return true;
    }
    bool key(json::string_t& name) {
        // `operator[]` creates a null slot for the next value to fill. A repeated key reuses its
        // slot, so the last value wins.
        m_member = &(*m_stack.back())[std::move(name)];
        return true;
    }
    bool end_object() {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t /*size*/) {
        if (m_stack.size() >= m_max_depth) {
            m_too_deep = true;
            return false;
        }
        m_stack.push_back(place(json::value_t::array));
        return true;
    }
    bool end_array() {
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& error) {
        // This message is kept for the plain refusal that `parse_json_text` returns.
        m_error = error.what();
        return false;
    }

    bool too_deep() const { return m_too_deep; }
    const std::string& error() const { return m_error; }

  private:
    template <typename Value>
    json* place(Value&& value) {
        if (m_stack.empty()) {
            // A value outside any container replaces the root.
            m_root = json(std::forward<Value>(value));
            return &m_root;
        }
        json* container = m_stack.back();
        if (container->is_array()) {
            auto& elements = container->get_ref<json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *m_member = json(std::forward<Value>(value));
        return m_member;
    }

    json& m_root;
    std::size_t m_max_depth;
    std::vector<json*> m_stack;
    json* m_member = nullptr;
    bool m_too_deep = false;
    std::string m_error;
};

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // Most of a data file is ASCII: skip it eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, data + i, sizeof block);
            // This tests the high bit of all eight bytes at once. Any non-ASCII byte drops to the
            // byte-by-byte decoding below.
            if ((block & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i >= size) {
            break;
        }
        unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t code;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07u;
        } else {
            // A stray continuation byte, or a lead byte from F8 up, starts no valid sequence.
            return false;
        }
        // This refuses a sequence cut off by the end of the text.
        if (size - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // These are the smallest code points each length may encode, so overlong forms fail. For
        // example, C0 80 decodes to 0, which is below 0x80.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

Result<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_depth) {
    // The library skips a byte-order mark silently; a data file must not have one.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return fail(syntax_error_text(text, 0, "byte-order mark is not allowed"));
    }
    json value;
    LimitedBuilder builder(value, max_depth);
    bool accepted = json::sax_parse(text.begin(), text.end(), &builder);
    if (accepted) {
        return value;
    }
    // This is checked first because a depth stop also makes `sax_parse` fail, and in that case the
    // builder holds no error text.
    if (builder.too_deep()) {
        return fail(
            syntax_error_text(text, offset_beyond_depth(text, max_depth),
                              "nesting deeper than " + std::to_string(max_depth) + " levels"));
    }
    return fail(builder.error());
}

bool nesting_within(const nlohmann::json& value, std::size_t max_depth) {
    // Walked with an explicit stack so that the check itself cannot overflow.
    struct Level {
        const json* container;
        std::size_t depth;
    };
    if (!value.is_structured()) {
        return true;
    }
    // The outer container counts as level 1, so [[1]] with a limit of 1 puts the inner array at
    // depth 2 and returns false. A scalar passes any limit.
    std::vector<Level> pending{{&value, 1}};
    while (!pending.empty()) {
        Level level = pending.back();
        pending.pop_back();
        if (level.depth > max_depth) {
            return false;
        }
        for (const json& child : *level.container) {
            if (child.is_structured()) {
                pending.push_back({&child, level.depth + 1});
            }
        }
    }
    return true;
}

}  // namespace quillmet::storage
