#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "base/json_depth.hpp"
#include "base/result.hpp"
#include "storage/json_reader.hpp"

namespace quillmet::storage {

// The top-level members of a JSON object, each as the compact text that
// parsing the whole text and dumping the member would give: keys sorted, a
// repeated key's last value kept, numbers and strings written the way the
// writer writes them.
using MemberTexts = std::map<std::string, std::string, std::less<>>;

// Takes the elements of some of the top-level arrays in place of their text:
// a long history's record lists are then kept record by record as they are
// read, never as one text.
class ElementSink {
  public:
    virtual ~ElementSink() = default;
    // Whether the member `key` goes here when it is an array.
    virtual bool takes(std::string_view key) const = 0;
    // A read starts (again): nothing given before counts.
    virtual void clear() = 0;
    // An array under `key` starts; it replaces one given before under the
    // same key (a repeated member: the last one counts).
    virtual void begin(std::string_view key) = 0;
    // The next element of that array, as compact text.
    virtual void element(std::string_view compact) = 0;
    // The member `key` turned out to be no array after all (a repeated
    // member): what was given under it does not count.
    virtual void forget(std::string_view key) = 0;
};

// What a read found besides its members.
struct ReadMembers {
    // Every member but the arrays an element sink took.
    MemberTexts members;
    // False when the value is no object; `members` is then empty.
    bool is_object = true;
};

// Reads one JSON value in a single pass, without building it: the same
// syntax, the same depth limit and the same error texts as
// `parse_json_text`, whose result dumped member by member is what this
// returns. The bytes are assumed to be valid UTF-8 (checked before).
// `spare_after` bytes past the text's end are readable (a string's spare
// capacity): from `in_place_spare` up, the text is read where it is instead of
// being copied into a buffer with room for the block parser's last reads.
// With a sink, the arrays it takes are given to it element by element and
// left out of `members`.
Result<ReadMembers> read_member_texts(std::string_view text,
                                      std::size_t max_depth = max_nesting_depth,
                                      std::size_t spare_after = 0, ElementSink* sink = nullptr);

// The spare bytes after a text that let the block parser read it in place.
inline constexpr std::size_t in_place_spare = 64;

// The same through the library's event reader alone: slower, and the judge
// wherever the fast reader above steps back.
Result<ReadMembers> read_member_texts_by_events(std::string_view text,
                                                std::size_t max_depth = max_nesting_depth,
                                                ElementSink* sink = nullptr);

// Calls `each` with the text of every element of an array's compact text as
// the writer makes it, in order.
template <typename Each>
void for_each_element(std::string_view compact_array, Each&& each);

// Where the element that starts at `begin` of an array's compact text ends
// (at the comma or closing bracket after it).
std::size_t end_of_element(std::string_view compact_array, std::size_t begin);

template <typename Each>
void for_each_element(std::string_view compact_array, Each&& each) {
    if (compact_array.size() <= 2) {
        return;  // "[]"
    }
    std::size_t begin = 1;
    while (begin < compact_array.size()) {
        const std::size_t end = end_of_element(compact_array, begin);
        each(compact_array.substr(begin, end - begin));
        begin = end + 1;
    }
}

// Appends `text` as a JSON string the way the writer escapes it: quotes,
// backslashes and control characters escaped, everything else as it is.
// The text must be valid UTF-8.
void append_json_string(std::string& out, std::string_view text);

}  // namespace quillmet::storage
