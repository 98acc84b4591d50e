/*
 * Keeps a JSON document as one text per member, with each record list held as shared, separately
 * laid-out record texts plus a revision string, so merges and list edits rebuild only the members
 * they touch. Documents come from `read` (bytes whose list elements ListReader gathers as the
 * member reader streams them), `from_value`, `defaults`, `merge` and `normalize`, and `apply`
 * edits one list by positional steps. Output goes two ways: compact text, sized by `compact_size`
 * and written by `append_compact`, and the data file's indented layout, given by `file_text` as
 * views over the held texts. Slots hold shared pointers, so copies of a document share texts, and
 * a change replaces a slot rather than editing the shared text.
 */
#include "storage/stored_document.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/member_reader.hpp"
#include "storage/piece_sequence.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

// Invalid UTF-8 in a value is replaced instead of throwing.
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Only the first byte is checked, so a text with leading whitespace counts as neither an array nor
// an object.
bool is_array_text(std::string_view text) { return !text.empty() && text.front() == '['; }
bool is_object_text(const std::string& text) { return !text.empty() && text.front() == '{'; }

// A revision no page revision equals (the page's start with "p"), new for
// every list the host takes from anywhere but the page.
std::string fresh_host_revision() {
    static std::atomic<std::uint64_t> counter{0};
    // `fetch_add` returns the old count, so the first revision is "h1", the next "h2"; relaxed
    // order is enough because only distinct values matter.
    return "h" + std::to_string(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

// Every storage state shares the defaults' members; their layout is made
// here, once, so that no two writes ever fill it at the same time.
const StoredDocument& shared_defaults() {
    static const StoredDocument document = [] {
        StoredDocument made = StoredDocument::from_value(default_storage_data());
        (void)made.pretty();
        return made;
    }();
    return document;
}

// Used only for its size, to count the quotes and escapes a key takes in compact text.
std::string escaped_key(std::string_view key) {
    std::string text;
    append_json_string(text, key);
    return text;
}

// A list's layout in the data file: "[", then each record on its own lines
// four spaces in, then "  ]" on a line of its own; an empty list stays "[]".
constexpr std::string_view list_open = "[\n    ";
constexpr std::string_view list_separator = ",\n    ";
constexpr std::string_view list_close = "\n  ]";

// `append_compacted` of at most `room` bytes (a record's compact size, so
// that a text reserved at the document's compact size never grows).
void append_compacted_within(std::string& out, std::string_view laid_out, std::size_t room) {
    // The string grows by `room`, and the callback's returned length trims it to what was written,
    // so a smaller output leaves no padding; for example, a laid-out `{\n  "a": 1\n}` with a room
    // of 7 gives `{"a":1}`.
    const std::size_t start = out.size();
    out.resize_and_overwrite(start + room, [&](char* buffer, std::size_t) {
        char* to = buffer + start;
        const char* const limit = to + room;
        const char* from = laid_out.data();
        const char* const end = from + laid_out.size();
        // Spaces and line breaks outside strings are dropped, while those inside a string survive
        // because whole strings are copied.
        while (from < end && to < limit) {
            const char c = *from;
            if (c == ' ' || c == '\n') {
                ++from;
                continue;
            }
            if (c != '"') {
                *to++ = c;
                ++from;
                continue;
            }
            // Strings go out as they are, in one copy each.
            const char* const close =
                laid_out.data() + end_of_json_string(laid_out, from - laid_out.data()) - 1;
            const std::size_t length =
                std::min<std::size_t>(close + 1 - from, static_cast<std::size_t>(limit - to));
            std::memcpy(to, from, length);
            to += length;
            from += length;
        }
        return static_cast<std::size_t>(to - buffer);
    });
}

std::string_view refusal_prefix() { return "Los cambios de `"; }

// Steps are reported counting from one: index 0 reads as "el paso 1".
std::unexpected<Error> refuse_step(const std::string& key, std::size_t step,
                                   const std::string& what) {
    return fail(std::string(refusal_prefix()) + key + "` no se pueden aplicar: el paso " +
                std::to_string(step + 1) + " " + what);
}

}  // namespace

// Builds the record lists of a document as the member reader hands their
// elements over.
class StoredDocument::ListReader : public ElementSink {
  public:
    // Only record-list members reach this sink; all other members stay plain texts in the reader.
    bool takes(std::string_view key) const override { return is_record_list_key(key); }
    void clear() override {
        m_lists.clear();
        m_texts.clear();
    }
    // Both the list and its text start over here, so a key begun twice keeps only its last run of
    // elements.
    void begin(std::string_view key) override {
        m_current = &m_lists[std::string(key)];
        *m_current = RecordList();
        m_text = &m_texts[std::string(key)];
        *m_text = "[";
    }
    void element(std::string_view compact) override {
        // A size above 1 means something already follows the opening "[", so a comma is needed
        // first.
        if (m_text->size() > 1) {
            m_text->push_back(',');
        }
        m_text->append(compact);
        RecordPointer record = make_record(compact);
        m_current->laid_out_size += record->laid_out.size();
        m_current->compact_size += record->compact_size;
        m_current->records.push_back(std::move(record));
    }
    // Drops everything gathered for the key, so that no list is built from it.
    void forget(std::string_view key) override {
        if (auto found = m_lists.find(key); found != m_lists.end()) {
            m_lists.erase(found);
        }
        if (auto found = m_texts.find(key); found != m_texts.end()) {
            m_texts.erase(found);
        }
    }

    // The lists read, each with its compact text.
    std::map<std::string, RecordList, std::less<>>& lists() {
        // Call this once, after reading: each text is closed with "]" and moved into
        // `compact_as_read`, so the list's compact output is the text as read rather than a text
        // rebuilt from its records.
        for (auto& [key, list] : m_lists) {
            std::string& text = m_texts[key];
            text.push_back(']');
            // Grown by appends, the text may hold spare capacity for as long as the list lives; it
            // is trimmed before it is kept.
            text.shrink_to_fit();
            list.compact_as_read = std::make_shared<const std::string>(std::move(text));
        }
        m_texts.clear();
        return m_lists;
    }

  private:
    std::map<std::string, RecordList, std::less<>> m_lists;
    std::map<std::string, std::string, std::less<>> m_texts;
    RecordList* m_current = nullptr;
    std::string* m_text = nullptr;
};

StoredDocument::RecordPointer StoredDocument::make_record(std::string_view compact) {
    // Laid out into a buffer that is used again, then copied at its own size:
    // a text grown in place would keep up to half of itself spare.
    thread_local std::string scratch;
    scratch.clear();
    // Level 2 matches a record's place inside a list inside the top object, four spaces in, as
    // `list_open` expects.
    append_indented(scratch, compact, 2);
    auto record = std::make_shared<Record>();
    record->laid_out = scratch;
    record->compact_size = compact.size();
    // One mebibyte is the limit on the buffer's capacity kept for the next record.
    if (scratch.capacity() > (std::size_t{1} << 20)) {
        scratch = std::string();  // one huge record leaves no huge buffer behind
    }
    return record;
}

// Checks UTF-8, reads the members with record lists sent to ListReader, requires an object, then
// builds the document; the schema check runs last, on the built document.
Result<StoredDocument> StoredDocument::read(std::string_view bytes, std::size_t spare_after) {
    if (!is_valid_utf8(bytes)) {
        return fail(std::string(invalid_utf8_text));
    }
    ListReader lists;
    Result<ReadMembers> read = read_member_texts(bytes, max_nesting_depth, spare_after, &lists);
    if (!read) {
        return std::unexpected(read.error());
    }
    if (!read->is_object) {
        return fail(std::string(not_an_object_text));
    }
    StoredDocument document;
    for (auto& [key, text] : read->members) {
        document.set(key, std::move(text));
    }
    // Lists gathered by the reader replace any slot `set` made for the same key, each with a new
    // host revision.
    for (auto& [key, list] : lists.lists()) {
        document.set_list(key, std::make_shared<const RecordList>(std::move(list)),
                          fresh_host_revision());
    }
    if (std::optional<std::string> refusal = document.unsupported_schema()) {
        return fail(std::move(*refusal));
    }
    return document;
}

StoredDocument StoredDocument::defaults() {
    // The copy shares every text with the defaults; only the revisions are renewed, so no two
    // default documents share a list revision.
    StoredDocument document = shared_defaults();
    for (auto& [key, slot] : document.m_members) {
        if (slot.list) {
            slot.revision = fresh_host_revision();
        }
    }
    return document;
}

// Members come in the value's key order, and `set` turns each array under a record-list key into
// records.
StoredDocument StoredDocument::from_value(const json& document) {
    StoredDocument stored;
    for (const auto& [key, value] : document.items()) {
        stored.set(key, dump(value));
    }
    return stored;
}

// A record-list key holding an array is split into records with a new revision; any other text,
// including a non-array under a list key, is kept whole as a member without a list.
void StoredDocument::set(const std::string& key, std::string text) {
    if (is_record_list_key(key) && is_array_text(text)) {
        auto list = std::make_shared<RecordList>();
        for_each_element(text, [&list](std::string_view element) {
            RecordPointer record = make_record(element);
            list->laid_out_size += record->laid_out.size();
            list->compact_size += record->compact_size;
            list->records.push_back(std::move(record));
        });
        set_list(key, std::move(list), fresh_host_revision());
        return;
    }
    // The slot holds either a member text or a list, never both, and a text member has no
    // revision.
    m_members[key] = Slot{std::make_shared<const Member>(std::move(text)), nullptr, {}};
}

void StoredDocument::set_list(const std::string& key, std::shared_ptr<const RecordList> list,
                              std::string revision) {
    m_members[key] = Slot{nullptr, std::move(list), std::move(revision)};
}

void StoredDocument::set_member_text(const std::string& key, std::string text) {
    set(key, std::move(text));
}

// Absent keys give nothing; a present one is rebuilt as compact text and parsed.
std::optional<json> StoredDocument::member(std::string_view key) const {
    auto found = m_members.find(key);
    if (found == m_members.end()) {
        return std::nullopt;
    }
    return json::parse(compact_of(found->second));
}

json StoredDocument::to_value() const { return json::parse(compact()); }

std::optional<std::uint64_t> StoredDocument::whole_schema_version() const {
    std::optional<json> version = member("schemaVersion");
    if (!version) {
        return std::nullopt;
    }
    // The member is wrapped back into a one-member object so that the document-level
    // `whole_schema_version` can read it.
    return storage::whole_schema_version(json{{"schemaVersion", std::move(*version)}});
}

std::optional<std::string> StoredDocument::unsupported_schema() const {
    std::optional<std::uint64_t> version = whole_schema_version();
    // Only versions above the current one are refused; a missing or unreadable version lets the
    // document through.
    if (version && *version > current_schema_version) {
        return std::string(unsupported_schema_prefix) + std::to_string(*version);
    }
    return std::nullopt;
}

// Non-object input is ignored. A settings object is merged key by key into a stored settings
// object, incoming values winning: stored {"a":1,"b":2} with incoming {"b":3} gives {"a":1,"b":3}.
// A record list is rebuilt from its elements, keeping the page's revision when `revisions` names
// the key and taking a new host one otherwise. Every other member is replaced whole.
void StoredDocument::merge(json incoming, const ListRevisions& revisions) {
    if (!incoming.is_object()) {
        return;
    }
    for (auto& [key, value] : incoming.get_ref<json::object_t&>()) {
        if (key == "settings" && value.is_object()) {
            auto current = m_members.find(key);
            if (current == m_members.end()) {
                set(key, dump(value));
                continue;
            }
            // Stored settings that are not an object text fall through and are replaced by the
            // incoming object whole.
            if (current->second.text && is_object_text(current->second.text->compact)) {
                json settings = json::parse(current->second.text->compact);
                for (auto& [setting, setting_value] : value.get_ref<json::object_t&>()) {
                    settings[setting] = std::move(setting_value);
                }
                set(key, dump(settings));
                continue;
            }
        }
        if (is_record_list_key(key) && value.is_array()) {
            // Each record's text is made from its own value: the list is
            // never written out as one text.
            auto list = std::make_shared<RecordList>();
            list->records.reserve(value.size());
            for (json& element : value.get_ref<json::array_t&>()) {
                RecordPointer record = make_record(dump(element));
                // Each element is emptied once its text is made, so the parsed value and the texts
                // are not both held in full.
                element = json();  // what is kept as text is given back at once
                list->laid_out_size += record->laid_out.size();
                list->compact_size += record->compact_size;
                list->records.push_back(std::move(record));
            }
            auto named = revisions.find(key);
            set_list(key, std::move(list),
                     named != revisions.end() ? named->second : fresh_host_revision());
            continue;
        }
        set(key, dump(value));
    }
}

// Stamps the current schema version, fills missing or non-list record lists and missing or
// non-object settings from the defaults, adds missing default settings keys, and adds a null
// `activeTimer` only when the key is absent.
void StoredDocument::normalize() {
    const auto& defaults = shared_defaults().m_members;
    set("schemaVersion", std::to_string(current_schema_version));
    for (std::string_view list : record_list_keys) {
        auto found = m_members.find(list);
        if (found == m_members.end() || !found->second.list) {
            // The defaults' entry is taken without a check, so every key in `record_list_keys`
            // must be present in the defaults; the filled list shares the defaults' records under
            // a new revision.
            Slot filled = defaults.find(list)->second;
            filled.revision = fresh_host_revision();
            m_members.insert_or_assign(std::string(list), std::move(filled));
        }
    }
    auto settings = m_members.find("settings");
    if (settings == m_members.end() || !settings->second.text ||
        !is_object_text(settings->second.text->compact)) {
        // The defaults' settings slot is shared as it is, with its text and cached layout.
        m_members.insert_or_assign("settings", defaults.find("settings")->second);
    } else {
        // The stored values win; only missing default keys are added, and a
        // settings object that lacks none keeps its text as it is.
        json stored = json::parse(settings->second.text->compact);
        json::object_t& values = stored.get_ref<json::object_t&>();
        bool added = false;
        const json default_settings = json::parse(defaults.find("settings")->second.text->compact);
        for (const auto& [key, value] : default_settings.get_ref<const json::object_t&>()) {
            // `try_emplace` comes first, so it runs for every default key even after `added` is
            // true.
            added = values.try_emplace(key, value).second || added;
        }
        if (added) {
            set("settings", dump(stored));
        }
    }
    // A present active timer stays whatever its kind; only a missing one is
    // set to null.
    if (!m_members.contains("activeTimer")) {
        set("activeTimer", "null");
    }
}

std::optional<std::string_view> StoredDocument::revision_of(std::string_view key) const {
    auto found = m_members.find(key);
    // Only list slots have a revision; text members and absent keys give nothing.
    if (found == m_members.end() || !found->second.list) {
        return std::nullopt;
    }
    return std::string_view(found->second.revision);
}

// Built in `record_list_keys` order, leaving out lists the document does not hold.
ListRevisions StoredDocument::revisions() const {
    ListRevisions revisions;
    for (std::string_view key : record_list_keys) {
        if (std::optional<std::string_view> revision = revision_of(key)) {
            revisions.emplace(std::string(key), std::string(*revision));
        }
    }
    return revisions;
}

// Each step is checked in full before it edits anything, and the edits go to `edited` alone, so a
// refusal at any step leaves the held list and its revision untouched. Removed positions index the
// list before the step, and added positions index the list after it.
Result<void> StoredDocument::apply(const std::string& key, const ListChange& change) {
    auto found = m_members.find(key);
    if (found == m_members.end() || !found->second.list) {
        return fail(std::string(refusal_prefix()) + key +
                    "` no se pueden aplicar: los datos guardados no la tienen como lista");
    }
    // The steps edit one sequence of the held records, and the new list is
    // built once when all of them fit, however many there are; only the
    // records added are new texts, and the held list stays as it was.
    const RecordList& held = *found->second.list;
    PieceSequence<RecordPointer> edited(held.records);
    std::size_t laid_out_size = held.laid_out_size;
    std::size_t compact_size = held.compact_size;
    for (std::size_t index = 0; index < change.steps.size(); ++index) {
        const ListStep& step = change.steps[index];
        const std::size_t before = edited.size();
        for (std::size_t i = 0; i < step.removed.size(); ++i) {
            if (step.removed[i] >= before) {
                return refuse_step(key, index,
                                   "quita la posición " + std::to_string(step.removed[i]) +
                                       " de una lista de " + std::to_string(before) + " elementos");
            }
            if (i > 0 && step.removed[i] <= step.removed[i - 1]) {
                return refuse_step(key, index,
                                   "quita posiciones que no van en orden estrictamente creciente");
            }
        }
        // For example, [A,B,C] with `removed` {0,2} and `added` {(1,X)}: before is 3, after is
        // 3-2+1=2; removing 2 then 0 leaves [B], and inserting X at 1 gives [B,X].
        const std::size_t after = before - step.removed.size() + step.added.size();
        for (std::size_t i = 0; i < step.added.size(); ++i) {
            if (step.added[i].first >= after) {
                return refuse_step(key, index,
                                   "añade en la posición " + std::to_string(step.added[i].first) +
                                       " de una lista de " + std::to_string(after) + " elementos");
            }
            if (i > 0 && step.added[i].first <= step.added[i - 1].first) {
                return refuse_step(key, index,
                                   "añade en posiciones que no van en orden estrictamente "
                                   "creciente");
            }
        }
        // From the back, so that each position still names the element it
        // named before the step; then the added ones from the front, each
        // at its place in the list after the step.
        for (auto position = step.removed.rbegin(); position != step.removed.rend(); ++position) {
            RecordPointer record = edited.erase(*position);
            laid_out_size -= record->laid_out.size();
            compact_size -= record->compact_size;
        }
        for (const auto& [position, value] : step.added) {
            RecordPointer record = make_record(dump(value));
            laid_out_size += record->laid_out.size();
            compact_size += record->compact_size;
            edited.insert(position, std::move(record));
        }
    }
    // With no steps the held records stay shared as they are, and only the revision below changes.
    if (!change.steps.empty()) {
        auto current = std::make_shared<RecordList>();
        current->records = edited.build();
        current->laid_out_size = laid_out_size;
        current->compact_size = compact_size;
        found->second.list = std::move(current);
    }
    // The revision is set even when there are no steps.
    found->second.revision = change.revision;
    return {};
}

// Matches what `append_compact_of` writes: a list without as-read text takes its records' compact
// sizes plus count-1 commas and two brackets, so records of 5 and 7 bytes give 12+2+1=15, and an
// empty list gives 2 for "[]".
std::size_t StoredDocument::compact_size_of(const Slot& slot) {
    if (slot.text) {
        return slot.text->compact.size();
    }
    if (slot.list->compact_as_read) {
        return slot.list->compact_as_read->size();
    }
    const std::size_t count = slot.list->records.size();
    return count == 0 ? 2 : slot.list->compact_size + count + 1;
}

void StoredDocument::append_compact_of(std::string& out, const Slot& slot) {
    if (slot.text) {
        out.append(slot.text->compact);
        return;
    }
    // The text kept from reading is written as it is; otherwise each record is compacted from its
    // layout, bounded by its compact size.
    if (slot.list->compact_as_read) {
        out.append(*slot.list->compact_as_read);
        return;
    }
    out.push_back('[');
    bool first = true;
    for (const RecordPointer& record : slot.list->records) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        append_compacted_within(out, record->laid_out, record->compact_size);
    }
    out.push_back(']');
}

std::string StoredDocument::compact_of(const Slot& slot) const {
    std::string text;
    // Reserving the exact size first means `append_compact_of` never reallocates.
    text.reserve(compact_size_of(slot));
    append_compact_of(text, slot);
    return text;
}

std::size_t StoredDocument::compact_size() const {
    // The 2 covers the braces, and each member adds its quoted key, a colon and a comma; the last
    // member writes no comma, so the total is one byte above what `append_compact` writes.
    std::size_t size = 2;
    for (const auto& [key, slot] : m_members) {
        size += escaped_key(key).size() + 2 + compact_size_of(slot);
    }
    return size;
}

void StoredDocument::append_compact(std::string& out) const {
    out.push_back('{');
    bool first = true;
    // Members go out in the map's key order, so keys are sorted in the output.
    for (const auto& [key, slot] : m_members) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        append_json_string(out, key);
        out.push_back(':');
        append_compact_of(out, slot);
    }
    out.push_back('}');
}

std::string StoredDocument::compact() const {
    std::string text;
    text.reserve(compact_size());
    append_compact(text);
    return text;
}

// The pieces are views into the document's shared texts, the constants above and the `glue`
// strings the FileText owns, so the document's texts must outlive their use; an empty document is
// just "{}".
StoredDocument::FileText StoredDocument::file_text() const {
    FileText file;
    if (m_members.empty()) {
        file.pieces.push_back("{}");
        file.size = 2;
        return file;
    }
    std::size_t pieces = 2;
    for (const auto& [key, slot] : m_members) {
        // A member takes at most three pieces: a name, a value, and for a list a closing piece,
        // plus two pieces per record; with the outer braces, the reservation is an upper bound.
        pieces += 3 + (slot.list ? 2 * slot.list->records.size() : 0);
    }
    file.pieces.reserve(pieces);
    auto add = [&file](std::string_view piece) {
        file.pieces.push_back(piece);
        file.size += piece.size();
    };
    add("{\n");
    bool first = true;
    for (const auto& [key, slot] : m_members) {
        std::string& name = file.glue.emplace_back(first ? "  " : ",\n  ");
        first = false;
        append_json_string(name, key);
        name += ": ";
        add(name);
        if (slot.text) {
            const Member& member = *slot.text;
            // The indented text is made once per shared member and kept in its mutable field, so
            // later file texts and copies of the document reuse it.
            if (!member.indented) {
                std::string indented;
                // The layout adds about a fifth to a long history's compact text.
                indented.reserve(member.compact.size() + member.compact.size() / 4);
                // Level 1 puts the member's inner lines four spaces in and its closing bracket two
                // spaces in, after the "  key: " written before it.
                append_indented(indented, member.compact, 1);
                member.indented = std::make_shared<const std::string>(std::move(indented));
            }
            add(*member.indented);
        } else if (slot.list->records.empty()) {
            add("[]");
        } else {
            std::string_view before = list_open;
            for (const RecordPointer& record : slot.list->records) {
                add(before);
                add(record->laid_out);
                before = list_separator;
            }
            add(list_close);
        }
    }
    add("\n}");
    return file;
}

std::string StoredDocument::pretty() const {
    const FileText file = file_text();
    std::string text;
    // `file.size` is the sum of all piece sizes, so the joined text never reallocates.
    text.reserve(file.size);
    for (const std::string_view piece : file.pieces) {
        text += piece;
    }
    return text;
}

void append_compacted(std::string& out, std::string_view laid_out) {
    // The room is the whole layout, so the output is bounded only by the input.
    append_compacted_within(out, laid_out, laid_out.size());
}

// `run` marks where the span not yet copied starts, and each structural character flushes it;
// `{"a":[1,2]}` at level 0 becomes `{`, then `  "a": [`, `    1,`, `    2`, `  ]` and `}`, each on
// its own line.
void append_indented(std::string& out, std::string_view compact, std::size_t level) {
    auto new_line = [&out](std::size_t depth) {
        out.push_back('\n');
        out.append(2 * depth, ' ');
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        switch (c) {
            case '"':
                // Strings go out as they are, structure characters and all.
                i = end_of_json_string(compact, i) - 1;
                break;
            case '{':
            case '[': {
                out.append(compact, run, i + 1 - run);
                const char closing = c == '{' ? '}' : ']';
                // An empty object or array is written as "{}" or "[]", and the level stays the
                // same.
                if (i + 1 < compact.size() && compact[i + 1] == closing) {
                    out.push_back(closing);  // an empty one stays on its line
                    ++i;
                } else {
                    new_line(++level);
                }
                run = i + 1;
                break;
            }
            case '}':
            case ']':
                out.append(compact, run, i - run);
                new_line(--level);
                out.push_back(c);
                run = i + 1;
                break;
            case ',':
                out.append(compact, run, i + 1 - run);
                new_line(level);
                run = i + 1;
                break;
            case ':':
                out.append(compact, run, i - run);
                out += ": ";
                run = i + 1;
                break;
            default:
                break;
        }
    }
    // Copies whatever follows the last structural character, such as a bare top-level number.
    out.append(compact, run, std::string_view::npos);
}

}  // namespace quillmet::storage
