#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet::storage {

// The document as the storage keeps it: each top-level member as its compact
// text, shared between the document and the answers made from it, and its
// layout in the data file once a write has needed it, so that a save lays out
// again only the members it changed. The record
// lists of a long history (tens of megabytes) are never built as values:
// loading, merging and normalising touch only the top level and the small
// settings object, so the lists' text is all a load, an answer or a save
// needs. The texts are always the writer's own form (what dumping the parsed
// member gives), so the answer and the file come out byte for byte as if
// the whole document had been parsed and dumped.
class StoredDocument {
  public:
    // The checks of `parse_data_text` (UTF-8 without a byte-order mark,
    // exactly one JSON value within the depth limit, an object, a schema this
    // version reads), with the same refusal texts, done in one pass.
    // `spare_after` is how many bytes past the text's end are the caller's
    // and readable (a string's spare capacity); with enough of them the text
    // is parsed where it is, not copied first.
    static Result<StoredDocument> read(std::string_view bytes, std::size_t spare_after = 0);
    // The built-in document.
    static StoredDocument defaults();
    // A document from a value that is an object (for what is built in code).
    static StoredDocument from_value(const nlohmann::json& document);

    // `whole_schema_version` and `unsupported_schema` of document.hpp.
    std::optional<std::uint64_t> whole_schema_version() const;
    std::optional<std::string> unsupported_schema() const;

    // `merge_storage_data` and `normalize_in_place` of document.hpp, on the
    // member texts: lists and the active timer replaced whole, settings
    // merged one level deep, what is missing or of the wrong kind filled from
    // the defaults.
    void merge(nlohmann::json incoming);
    void normalize();

    // A member read as a value; empty when the document has none.
    std::optional<nlohmann::json> member(std::string_view key) const;
    // The whole document as a value (parses every member).
    nlohmann::json to_value() const;

    // The answer's text: compact, keys sorted.
    std::size_t compact_size() const;
    void append_compact(std::string& out) const;
    std::string compact() const;
    // The data file's bytes: two-space indent, keys sorted, no final newline.
    // Called under the storage lock only: it fills the members' layouts.
    std::string pretty() const;

    // Puts `text`, compact text as the writer makes it, in place of the
    // member `key`.
    void set_member_text(const std::string& key, std::string text);

  private:
    struct Member {
        explicit Member(std::string text) : compact(std::move(text)) {}
        std::string compact;
        // The member as the data file lays it out, one level deep; made by
        // the first write that needs it and shared by every copy after.
        mutable std::shared_ptr<const std::string> indented;
    };
    using Shared = std::shared_ptr<const Member>;

    void set(const std::string& key, std::string text);

    std::map<std::string, Shared, std::less<>> m_members;
};

// The compact text laid out as the writer lays out an indented dump (two
// spaces a level) of a value that sits `level` levels deep. The text must be
// compact text as the writer makes it (no blanks outside strings).
void append_indented(std::string& out, std::string_view compact, std::size_t level);

}  // namespace quillmet::storage
