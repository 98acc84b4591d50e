#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "storage/list_changes.hpp"

namespace quillmet::storage {

// The document as the storage keeps it. The record lists (projects, tasks,
// sessions, presets) are kept as their records, each record as its own text,
// so that a change to a list touches only the records it names and the
// answer and the data file are made by joining texts; every other top-level
// member is kept as its compact text, with its layout in the data file once
// a write has needed it. Texts are shared between the document, its copies
// and the answers made from them, never changed in place. A long history
// (tens of megabytes) is never built as values: loading, merging and
// normalising touch only the top level and the small settings object. The
// texts are always the writer's own form (what dumping the parsed value
// gives), so the answer and the file come out byte for byte as if the whole
// document had been parsed and dumped.
//
// Each record list held as an array has a revision: the page names a list it
// sent by its own revision, and a change must start from the revision held.
// A list that did not come from the page (read from a file, filled from the
// defaults, sent without a revision) gets a fresh one of the host's
// ("h<n>", counted over the run), which no page revision equals.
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
    // kept texts: lists and the active timer replaced whole, settings
    // merged one level deep, what is missing or of the wrong kind filled from
    // the defaults. A record list that `incoming` carries as an array takes
    // its revision from `revisions`, or a fresh one of the host's.
    void merge(nlohmann::json incoming, const ListRevisions& revisions = {});
    void normalize();

    // The revision of the record list `key`; empty unless the document holds
    // it as an array.
    std::optional<std::string_view> revision_of(std::string_view key) const;
    // The revisions of every record list held as an array.
    ListRevisions revisions() const;
    // Applies the steps of `change` to the record list `key` and gives it
    // the change's revision; the records added must be within the depth
    // limit already. Refused, with the document as it was, when the list is
    // not held as an array or a step does not fit it (its positions out of
    // range or not strictly ascending). The base is the caller's to check.
    // However many steps there are, the new list is built once: each step
    // costs the log of the pieces the steps before left, not the list.
    Result<void> apply(const std::string& key, const ListChange& change);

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
    // The same bytes as the pieces they are held in, in order, to be written
    // without joining them: at 100,000 sessions the joined text is a fresh
    // 58 MiB block, whose making cost as much as the write's own copy. The
    // pieces point into this document's texts (and `glue`), so they are
    // valid while the document lives and is not changed.
    struct FileText {
        std::vector<std::string_view> pieces;
        std::size_t size = 0;
        // The few texts of the layout that the document does not hold (its
        // keys as they stand in the file); a deque keeps them in place.
        std::deque<std::string> glue;
    };
    FileText file_text() const;

    // Puts `text`, compact text as the writer makes it, in place of the
    // member `key` (a record list given so gets a fresh host revision).
    void set_member_text(const std::string& key, std::string text);

  private:
    class ListReader;

    // A member kept as one text.
    struct Member {
        explicit Member(std::string text) : compact(std::move(text)) {}
        std::string compact;
        // The member as the data file lays it out, one level deep; made by
        // the first write that needs it and shared by every copy after.
        mutable std::shared_ptr<const std::string> indented;
    };

    // One record of a list. Of its two forms only the layout in the data
    // file is kept: every save writes the file (and the page's saves are
    // answered without the document), while the compact text is wanted only
    // by a load's answer, which strips the layout's blanks off again.
    // Measured at 100,000 sessions (bench/storage_bench.cpp, a 58 MiB data
    // file whose records are 57 MiB laid out and 40 MiB compact): laying
    // out compact records takes about 200 ms a write, joining the kept
    // layouts 20 to 35 ms; stripping them for a load's answer about 150 ms.
    // Keeping both forms would add the 40 MiB of compact text for good,
    // which with the rest of the host passes twice the file's size; with
    // one form the storage holds 67 MiB. A list read from the file keeps
    // its compact text as read until a save changes it (`compact_as_read`),
    // so the answer of a start needs no stripping.
    struct Record {
        std::string laid_out;  // as the data file lays out an element of a list
        std::size_t compact_size = 0;
    };
    using RecordPointer = std::shared_ptr<const Record>;
    // Its text laid out as an element of a top-level list, from the record's
    // compact text as the writer makes it.
    static RecordPointer make_record(std::string_view compact);

    struct RecordList {
        std::vector<RecordPointer> records;
        std::size_t laid_out_size = 0;  // the records' layouts together
        std::size_t compact_size = 0;   // their compact texts together
        // The list's compact text as the file held it, kept by a list read
        // from the file until a save changes it: the page's first load is
        // answered from it instead of stripping every record's layout.
        std::shared_ptr<const std::string> compact_as_read;
    };

    // A top-level member: one text, or a record list with its revision.
    struct Slot {
        std::shared_ptr<const Member> text;
        std::shared_ptr<const RecordList> list;
        std::string revision;
    };

    void set(const std::string& key, std::string text);
    void set_list(const std::string& key, std::shared_ptr<const RecordList> list,
                  std::string revision);
    static std::size_t compact_size_of(const Slot& slot);
    static void append_compact_of(std::string& out, const Slot& slot);
    std::string compact_of(const Slot& slot) const;

    std::map<std::string, Slot, std::less<>> m_members;
};

// The compact text laid out as the writer lays out an indented dump (two
// spaces a level) of a value that sits `level` levels deep. The text must be
// compact text as the writer makes it (no blanks outside strings).
void append_indented(std::string& out, std::string_view compact, std::size_t level);

// The reverse: a text laid out so, with the blanks outside strings left out.
void append_compacted(std::string& out, std::string_view laid_out);

}  // namespace quillmet::storage
