#include "storage/storage_commands.hpp"

#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/freed_memory.hpp"
#include "files/atomic_write.hpp"
#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/list_changes.hpp"
#include "storage/member_reader.hpp"
#include "storage/timer_file.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using Contents = StorageState::Contents;
using CachedDocument = std::shared_ptr<const StoredDocument>;

// The document a call leaves held, and why the durability of the write that
// stored it could not be confirmed (empty when it was, or when nothing was
// written). Once the new bytes have the data file's name, the file is what
// the host holds, so such a write answers as stored, with that text.
struct Held {
    CachedDocument document;
    std::string unconfirmed;
};

// A data file's checked content, and which file and content it was (no
// file when it changed while it was read).
struct ReadFile {
    StoredDocument document;
    std::optional<KnownDataFile> known;
};

// The refusal text of a save nested too deep names the one limit.
static_assert(max_nesting_depth == 128, "save_too_deep_text names the limit");

// A data file as read is parsed where it lies.
static_assert(files::read_file_spare >= in_place_spare);

Result<ReadFile> read_checked(FileOperations& files, const std::filesystem::path& path) {
    Result<DataBytes> read = read_data_bytes(files, path);
    if (!read) {
        return std::unexpected(read.error());
    }
    const std::string& bytes = read->bytes;
    Result<StoredDocument> document = StoredDocument::read(bytes, bytes.capacity() - bytes.size());
    if (!document) {
        return std::unexpected(document.error());
    }
    std::optional<KnownDataFile> known;
    if (read->identity) {
        known = KnownDataFile{*read->identity, digest_of(bytes)};
    }
    return ReadFile{std::move(*document), known};
}

std::filesystem::path data_file_of(const Contents& contents) {
    return contents.data_dir / data_file_name;
}

std::filesystem::path backup_of(const Contents& contents) {
    return contents.data_dir / backup_file_name;
}

// The data file as read, with the running timer's latest state folded in
// when the timer file was written beside exactly this file.
Result<ReadFile> read_data_file_and_timer(Contents& contents) {
    Result<ReadFile> read = read_checked(*contents.files, data_file_of(contents));
    if (read && read->known) {
        if (std::optional<std::string> timer =
                read_timer_file(*contents.files, contents.data_dir, read->known->digest)) {
            read->document.set_member_text("activeTimer", std::move(*timer));
        }
    }
    return read;
}

// A data file, or the backup that stands in for a missing one, that is there
// but is no regular file or is too large ends the load or save with its
// refusal before anything is written: it stays exactly where it is.
Result<void> refuse_unreadable_files(const Contents& contents) {
    FileOperations& files = *contents.files;
    if (files::exists(*contents.files, data_file_of(contents))) {
        return check_data_file_kind(files, data_file_of(contents));
    }
    if (files::exists(*contents.files, backup_of(contents))) {
        return check_data_file_kind(files, backup_of(contents));
    }
    return {};
}

Held keep(Contents& contents, StoredDocument document, std::string unconfirmed = {}) {
    contents.cache = std::make_shared<const StoredDocument>(std::move(document));
    return Held{contents.cache, std::move(unconfirmed)};
}

// After the data file was written: the document holds the timer now, so a
// timer file left beside the old data file has served its purpose.
void wrote_data_file(Contents& contents, std::optional<FileIdentity> identity,
                     const DocumentDigest& digest) {
    contents.known_data_file.reset();
    if (identity) {
        contents.known_data_file = KnownDataFile{*identity, digest};
    }
    remove_timer_file(*contents.files, contents.data_dir);
}

// A timer file holds the digest of the data file it belongs to. New bytes
// with that same digest would make an older timer state count again, should
// the program end between their write and the file's removal; so it goes
// first then.
void before_writing_data_file(Contents& contents, const DocumentDigest& digest) {
    if (contents.known_data_file && contents.known_data_file->digest == digest) {
        remove_timer_file(*contents.files, contents.data_dir);
    }
}

// From this size on the digest of new bytes is taken while they are written.
constexpr std::size_t digest_beside_write_size = std::size_t{4} << 20;

// The digest of the new bytes, taken on a thread of its own while the disk
// thread writes them, where a long history's write spends most of its time
// waiting for the disk. Empty when no thread can be had.
std::future<DocumentDigest> digest_beside_write(const StoredDocument::FileText& text) {
    try {
        return std::async(std::launch::async, [&text] { return digest_of(text.pieces); });
    } catch (const std::system_error&) {
        return {};
    }
}

// Writes a document as the data file and makes it the cache. The digest is
// wanted before the write only when the new bytes may be those of the known
// file, which needs the same size; else it comes beside the write.
Result<Held> store(Contents& contents, StoredDocument document) {
    const StoredDocument::FileText text = document.file_text();
    const bool may_be_known =
        contents.known_data_file && contents.known_data_file->digest.size == text.size;
    std::future<DocumentDigest> beside;
    if (!may_be_known && text.size >= digest_beside_write_size) {
        beside = digest_beside_write(text);
    }
    std::optional<DocumentDigest> digest;
    if (!beside.valid()) {
        digest = digest_of(text.pieces);
        before_writing_data_file(contents, *digest);
    }
    Result<WrittenDataFile> written =
        write_data_bytes(*contents.files, contents.data_dir, text.pieces, contents.known_data_file);
    if (beside.valid()) {
        digest = beside.get();
    }
    // The save's passing blocks (the new list, the pieces of its text) may
    // have been made of pages the allocator held already, which would stay
    // with the process.
    give_back_freed_memory();
    if (!written) {
        return std::unexpected(written.error());
    }
    wrote_data_file(contents, written->identity, *digest);
    return keep(contents, std::move(document), std::move(written->unconfirmed));
}

// Puts the normalised backup in place of the data file, without a backup
// step: the backup is what is being restored.
Result<Held> restore_backup(Contents& contents, StoredDocument backup) {
    backup.normalize();
    const StoredDocument::FileText text = backup.file_text();
    Result<files::WriteOutcome> written =
        atomic_write(*contents.files, data_file_of(contents), text.pieces);
    if (!written) {
        return std::unexpected(written.error());
    }
    SystemResult<FileStatus> status = contents.files->status(data_file_of(contents));
    wrote_data_file(contents, status ? std::optional(identity_of(*status)) : std::nullopt,
                    digest_of(text.pieces));
    return keep(contents, std::move(backup), std::move(written->unconfirmed));
}

// A document that was read is shown even when the write that brings its
// file up to date fails (a full disk, read-only media that the program was
// left with): the files stay as they were, and the next save writes the
// document or says why it cannot.
template <typename Write>
Result<Held> shown_even_unwritten(Contents& contents, StoredDocument document, Write write) {
    StoredDocument shown = document;  // shares the members' texts
    Result<Held> written = write(contents, std::move(document));
    if (!written) {
        shown.normalize();
        return keep(contents, std::move(shown));
    }
    return written;
}

Result<Held> load(Contents& contents) {
    if (contents.cache) {
        return Held{contents.cache, {}};
    }
    if (Result<void> readable = refuse_unreadable_files(contents); !readable) {
        return std::unexpected(readable.error());
    }
    FileOperations& files = *contents.files;
    // The program runs once per session, so nothing else is writing here.
    remove_leftover_files(files, contents.data_dir);
    if (!files::exists(*contents.files, data_file_of(contents))) {
        if (Result<ReadFile> backup = read_checked(files, backup_of(contents))) {
            return shown_even_unwritten(contents, std::move(backup->document), restore_backup);
        }
        return store(contents, StoredDocument::defaults());
    }

    Result<ReadFile> data_file = read_data_file_and_timer(contents);
    if (!data_file) {
        Result<ReadFile> backup = read_checked(files, backup_of(contents));
        if (!backup) {
            return std::unexpected(data_file.error());
        }
        // The refused file may be hand-edited, newer or merely unreadable
        // today; it is kept aside rather than written over.
        if (auto kept = preserve_refused_data_file(files, contents.data_dir); !kept) {
            return std::unexpected(kept.error());
        }
        return shown_even_unwritten(contents, std::move(backup->document), restore_backup);
    }

    StoredDocument& document = data_file->document;
    std::optional<std::uint64_t> version = document.whole_schema_version();
    document.normalize();
    contents.known_data_file = data_file->known;
    if (version && *version >= current_schema_version) {
        return keep(contents, std::move(document));
    }
    // An older document: the write's backup step keeps the old file as the
    // backup before the migrated one replaces it.
    return shown_even_unwritten(contents, std::move(document), store);
}

// The document a save starts from when nothing is cached, normalised.
Result<StoredDocument> save_base(Contents& contents) {
    if (Result<void> readable = refuse_unreadable_files(contents); !readable) {
        return std::unexpected(readable.error());
    }
    FileOperations& files = *contents.files;
    Result<ReadFile> base = fail("");
    if (!files::exists(*contents.files, data_file_of(contents))) {
        // The backup may hold the only copy of the data (the data file was
        // deleted); starting from the defaults would write over it.
        base = read_checked(files, backup_of(contents));
        if (!base) {
            return StoredDocument::defaults();
        }
    } else {
        base = read_data_file_and_timer(contents);
        if (base) {
            contents.known_data_file = base->known;
        } else if (Result<ReadFile> backup = read_checked(files, backup_of(contents))) {
            base = std::move(backup);
        } else {
            return std::unexpected(base.error());
        }
    }
    base->document.normalize();
    return std::move(base->document);
}

// Whether the data file is still the one this program wrote or read valid
// last, so that a timer file may name it. Its identity proves that for the
// cost of one status. Where the proof is missing (something wrote, touched or
// linked the file since: a sync tool, a copy of the same bytes, the backup's
// link of a whole save that failed after it), the file is read, and it still
// counts when its bytes are the known ones; its new identity is then taken.
bool still_the_known_data_file(Contents& contents) {
    if (!contents.known_data_file) {
        return false;
    }
    FileOperations& files = *contents.files;
    SystemResult<FileStatus> status = files.status(data_file_of(contents));
    if (!status) {
        return false;
    }
    if (identity_of(*status) == contents.known_data_file->identity) {
        return true;
    }
    Result<DataBytes> read = read_data_bytes(files, data_file_of(contents));
    if (!read || !read->identity || digest_of(read->bytes) != contents.known_data_file->digest) {
        return false;
    }
    contents.known_data_file->identity = *read->identity;
    return true;
}

// A save that holds the active timer alone, and nothing else.
bool holds_only_the_timer(const json& data) {
    return data.is_object() && data.size() == 1 && data.contains("activeTimer");
}

// A timer-only save beside a data file that is still the one this program
// wrote or read last: the state goes to the timer file, and the document's
// other members are neither laid out nor written. Empty when the save must
// go through the data file instead (nothing cached or known yet, the data
// file gone or changed by someone else, a timer too large for its file).
// A save that carries any other member is a whole save, and never writes
// the timer file: when it fails, the data file and the timer file both stay
// as they were, so the next start still recovers the phase whose session
// the failed save held.
std::optional<Result<Held>> save_timer_beside(Contents& contents, const json& data) {
    if (!contents.cache || !still_the_known_data_file(contents)) {
        return std::nullopt;
    }
    std::string timer = data.at("activeTimer").dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string file_text = timer_file_text(timer, contents.known_data_file->digest);
    if (file_text.size() > max_timer_file_size) {
        return std::nullopt;
    }
    Result<files::WriteOutcome> written =
        write_timer_file(*contents.files, contents.data_dir, file_text);
    if (!written) {
        return std::unexpected(written.error());
    }
    StoredDocument document = *contents.cache;
    document.set_member_text("activeTimer", std::move(timer));
    return keep(contents, std::move(document), std::move(written->unconfirmed));
}

// A revision the page gives: any text but an empty one or one that starts
// as the host's own do, which must stay unequal to every page revision.
Result<void> check_page_revision(const std::string& key, const std::string& revision) {
    if (revision.empty() || revision.starts_with('h')) {
        return fail("La revisión de `" + key +
                    "` no es válida: las de la página no están vacías ni empiezan por «h»");
    }
    return {};
}

Result<void> check_record_list(const std::string& key, std::string_view what) {
    if (!is_record_list_key(key)) {
        return fail(std::string(what) + " nombra `" + key +
                    "`, que no es una lista de registros (projects, tasks, sessions, presets)");
    }
    return {};
}

// What a save may be refused for before any list is looked at. A list sent
// whole is never refused for its name: a name the page may not give (empty,
// or of the host's form, as a list loaded and sent back unchanged would
// carry) is dropped, and the list takes a fresh one of the host's, which the
// answer tells.
Result<void> check_request(SaveRequest& request) {
    for (auto named = request.revisions.begin(); named != request.revisions.end();) {
        if (auto checked = check_record_list(named->first, "`revisions`"); !checked) {
            return checked;
        }
        if (check_page_revision(named->first, named->second)) {
            ++named;
        } else {
            named = request.revisions.erase(named);
        }
    }
    for (const auto& [key, change] : request.changes) {
        if (auto checked = check_record_list(key, "`changes`"); !checked) {
            return checked;
        }
        if (request.data.contains(key)) {
            return fail("La lista `" + key + "` viene a la vez entera y como cambios");
        }
        if (auto checked = check_page_revision(key, change.revision); !checked) {
            return checked;
        }
        // A record sits two levels below the document: the document and
        // its list.
        for (const ListStep& step : change.steps) {
            for (const auto& [position, record] : step.added) {
                if (!nesting_within(record, max_nesting_depth - 2)) {
                    return fail(std::string(save_too_deep_text));
                }
            }
        }
    }
    return {};
}

// A save starts from a copy of the cached document (its members' texts and
// records are shared, not copied) or from the files, and becomes the cache
// only once the write has succeeded. The lists whose change starts from a
// revision that is not the one held are named in `stale`.
Result<Held> save(Contents& contents, SaveRequest request, std::vector<std::string>& stale) {
    json& data = request.data;
    if (!data.is_object()) {
        return fail(std::string(save_not_object_text));
    }
    if (!nesting_within(data)) {
        return fail(std::string(save_too_deep_text));
    }
    if (Result<void> checked = check_request(request); !checked) {
        return std::unexpected(checked.error());
    }
    if (request.changes.empty() && holds_only_the_timer(data)) {
        if (std::optional<Result<Held>> saved = save_timer_beside(contents, data)) {
            return std::move(*saved);
        }
    }
    Result<StoredDocument> document = contents.cache ? *contents.cache : save_base(contents);
    if (!document) {
        return std::unexpected(document.error());
    }
    for (const auto& [key, change] : request.changes) {
        if (document->revision_of(key) != std::optional<std::string_view>(change.base)) {
            stale.push_back(key);
        }
    }
    if (!stale.empty()) {
        return fail(std::string(stale_changes_text));
    }
    for (const auto& [key, change] : request.changes) {
        if (Result<void> applied = document->apply(key, change); !applied) {
            return std::unexpected(applied.error());
        }
    }
    document->merge(std::move(data), request.revisions);
    document->normalize();
    return store(contents, std::move(*document));
}

StorageResponse answer(Contents& contents, Result<Held> outcome,
                       SaveAnswer answer_with = SaveAnswer::with_document,
                       std::vector<std::string> stale = {}) {
    StorageResponse response;
    response.is_fallback = contents.is_fallback;
    response.storage_path = data_file_of(contents).string();
    response.data_folder = contents.data_folder;
    if (outcome) {
        response.success = true;
        response.revisions = outcome->document->revisions();
        if (!outcome->unconfirmed.empty()) {
            response.unconfirmed = std::string(unconfirmed_prefix) + outcome->unconfirmed;
        }
        if (answer_with == SaveAnswer::with_document) {
            response.data_text = AnswerText(outcome->document);
            response.data = AnswerDocument(std::move(outcome->document));
        }
    } else {
        response.error = std::move(outcome.error().message);
        if (contents.cache) {
            response.revisions = contents.cache->revisions();
        }
        response.stale_changes = std::move(stale);
    }
    return response;
}

StorageResponse poisoned_answer() {
    StorageResponse response;
    response.error = std::string(poisoned_text);
    return response;
}

}  // namespace

StorageResponse get_storage_data(StorageState& state) {
    std::optional<StorageResponse> response =
        state.with_lock([](Contents& contents) { return answer(contents, load(contents)); });
    return response ? std::move(*response) : poisoned_answer();
}

StorageResponse save_storage_request(StorageState& state, SaveRequest request,
                                     SaveAnswer answer_with) {
    std::optional<StorageResponse> response = state.with_lock([&](Contents& contents) {
        std::vector<std::string> stale;
        Result<Held> saved = save(contents, std::move(request), stale);
        return answer(contents, std::move(saved), answer_with, std::move(stale));
    });
    return response ? std::move(*response) : poisoned_answer();
}

StorageResponse save_storage_data(StorageState& state, nlohmann::json data,
                                  SaveAnswer answer_with) {
    return save_storage_request(state, SaveRequest{std::move(data), {}, {}}, answer_with);
}

bool tray_setting_enabled(StorageState& state, TraySetting setting) {
    const char* key = setting == TraySetting::minimize_to_tray ? "minimizeToTray" : "closeToTray";
    std::optional<bool> enabled = state.with_lock([key](Contents& contents) {
        Result<Held> held = load(contents);
        if (!held) {
            return true;
        }
        std::optional<json> settings = held->document->member("settings");
        if (!settings || !settings->is_object()) {
            return true;
        }
        const json::object_t& values = settings->get_ref<const json::object_t&>();
        auto value = values.find(key);
        return !(value != values.end() && value->second.is_boolean() && !value->second.get<bool>());
    });
    return enabled.value_or(true);
}

}  // namespace quillmet::storage
