/*
 * Thin wrappers over the storage JSON reader: parsing first drops a leading byte-order mark, and
 * dumping replaces invalid UTF-8 instead of throwing.
 */
#include "lib/json_text.hpp"

namespace quillmet {

Result<nlohmann::json> parse_json_limited(std::string_view text, std::size_t max_depth) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) {
        text.remove_prefix(byte_order_mark.size());
    }
    return storage::parse_json_text(text, max_depth);
}

std::string dump_compact(const nlohmann::json& value) {
    // An indent of -1 gives one line; false leaves non-ASCII text as UTF-8 rather than escaping
    // it.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quillmet
