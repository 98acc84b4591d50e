/*
 * Produces the file layout and the compact text of a JSON document from text kept for each
 * top-level member, and compares values by the text they would produce. pretty and compact first
 * drop cached members the document no longer has. They then dump only the members with no cached
 * text and join the pieces in the object's key order, using the separators a whole-document dump
 * uses. A document that is not an object, or is empty, is dumped whole and clears the cache.
 * same_written_form compares two values recursively by written form rather than by JSON equality.
 */
#include "storage/document_text.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

// The replace handler turns invalid UTF-8 in strings into U+FFFD instead of throwing, and
// ensure_ascii is off, so non-ASCII text is written as is.
std::string dump(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// A member's value sits one level deep in the file: every line after its
// first gets two more spaces. Texts hold no raw line breaks (they are
// escaped), so each line break in the dump is one of the layout's.
std::string indented_one_level(const std::string& text) {
    std::string result;
    // One eighth extra is a rough allowance for the two spaces added after each line break.
    result.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    // As an example, "[\n  1\n]" becomes "[\n    1\n  ]". The first line gets no indent because it
    // follows "key": on the same line.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        result.append(text, start, end + 1 - start);
        result += "  ";
        start = end + 1;
    }
    // The text after the last line break, or all of it when there is none, is appended with no
    // added indent.
    result.append(text, start, std::string::npos);
    return result;
}

bool is_whole_number(const json& value) {
    return value.is_number_integer();  // signed and unsigned alike
}

}  // namespace

bool same_written_form(const json& left, const json& right) {
    // Integers of either signedness compare by value, so a signed 5 and an unsigned 5 share a
    // form. A float 5.0 is a different type and fails the check below.
    if (is_whole_number(left) && is_whole_number(right)) {
        return left == right;
    }
    if (left.type() != right.type()) {
        return false;
    }
    switch (left.type()) {
        case json::value_t::number_float:
            // Compared by their text: the writer's shortest form tells 0.0
            // from -0.0 where the values compare equal.
            return dump(left, -1) == dump(right, -1);
        case json::value_t::array: {
            if (left.size() != right.size()) {
                return false;
            }
            for (std::size_t index = 0; index < left.size(); ++index) {
                if (!same_written_form(left[index], right[index])) {
                    return false;
                }
            }
            return true;
        }
        // Both objects iterate in sorted key order (std::map), so equal key sets line up pair by
        // pair.
        case json::value_t::object: {
            if (left.size() != right.size()) {
                return false;
            }
            for (auto entry = left.begin(), other = right.begin(); entry != left.end();
                 ++entry, ++other) {
                if (entry.key() != other.key() || !same_written_form(*entry, *other)) {
                    return false;
                }
            }
            return true;
        }
        default:
            // Strings, booleans, null and binary values fall back to plain equality.
            return left == right;
    }
}

void DocumentText::reset() { m_members.clear(); }

void DocumentText::forget(const std::string& key) { m_members.erase(key); }

DocumentText::Member& DocumentText::member(const std::string& key) { return m_members[key]; }

// erase returns the following iterator, so the loop advances in both branches without using an
// invalidated one.
void DocumentText::prune(const json& document) {
    for (auto it = m_members.begin(); it != m_members.end();) {
        it = document.contains(it->first) ? std::next(it) : m_members.erase(it);
    }
}

std::string DocumentText::pretty(const json& document) {
    // An array, a scalar or {} has no member text to reuse, so it is dumped whole and any cached
    // members are dropped.
    if (!document.is_object() || document.empty()) {
        m_members.clear();
        return dump(document, 2);
    }
    prune(document);
    // Starts at 4 for "{\n" and "\n}". Each member then adds its key, its text and 8 for the two
    // quotes, the indent, ": " and ",\n".
    std::size_t size = 4;
    for (const auto& [key, value] : document.get_ref<const json::object_t&>()) {
        Member& text = member(key);
        // Only members with no pretty text are dumped. After forget(key) that entry is gone, and
        // member() makes a fresh one that is filled here.
        if (!text.has_pretty) {
            text.pretty = indented_one_level(dump(value, 2));
            text.has_pretty = true;
        }
        size += key.size() + text.pretty.size() + 8;
    }
    std::string result;
    result.reserve(size);
    result += "{\n";
    bool first = true;
    for (const auto& [key, value] : document.get_ref<const json::object_t&>()) {
        if (!first) {
            result += ",\n";
        }
        first = false;
        result += "  ";
        // The key is dumped as a JSON string, so its quotes and escapes match a whole-document
        // dump.
        result += dump(json(key), -1);
        result += ": ";
        // The first loop created an entry for every key, so this lookup never inserts an empty
        // one.
        result += m_members[key].pretty;
    }
    result += "\n}";
    return result;
}

std::string DocumentText::compact(const json& document) {
    if (!document.is_object() || document.empty()) {
        m_members.clear();
        return dump(document, -1);
    }
    prune(document);
    // Starts at 2 for the braces. Each member adds its key, its text and 4 for the two quotes, the
    // colon and the comma.
    std::size_t size = 2;
    for (const auto& [key, value] : document.get_ref<const json::object_t&>()) {
        Member& text = member(key);
        // The compact and pretty caches fill independently: a call to one never fills the other.
        if (!text.has_compact) {
            text.compact = dump(value, -1);
            text.has_compact = true;
        }
        size += key.size() + text.compact.size() + 4;
    }
    std::string result;
    result.reserve(size);
    result += '{';
    bool first = true;
    for (const auto& [key, value] : document.get_ref<const json::object_t&>()) {
        if (!first) {
            result += ',';
        }
        first = false;
        result += dump(json(key), -1);
        result += ':';
        result += m_members[key].compact;
    }
    result += '}';
    return result;
}

}  // namespace quillmet::storage
