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

// What a read found besides its members.
struct ReadMembers {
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
Result<ReadMembers> read_member_texts(std::string_view text,
                                      std::size_t max_depth = max_nesting_depth,
                                      std::size_t spare_after = 0);

// The spare bytes after a text that let the block parser read it in place.
inline constexpr std::size_t in_place_spare = 64;

// The same through the library's event reader alone: slower, and the judge
// wherever the fast reader above steps back.
Result<ReadMembers> read_member_texts_by_events(std::string_view text,
                                                std::size_t max_depth = max_nesting_depth);

// Appends `text` as a JSON string the way the writer escapes it: quotes,
// backslashes and control characters escaped, everything else as it is.
// The text must be valid UTF-8.
void append_json_string(std::string& out, std::string_view text);

}  // namespace quillmet::storage
