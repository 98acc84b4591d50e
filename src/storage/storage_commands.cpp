#include "storage/storage_commands.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/atomic_write.hpp"
#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/document_text.hpp"
#include "storage/json_reader.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using Contents = StorageState::Contents;

// A data file's checked content and the bytes it came from.
struct ReadFile {
    json document;
    std::string bytes;
};

Result<ReadFile> read_checked(FileOperations& files, const std::filesystem::path& path) {
    Result<std::string> bytes = read_data_bytes(files, path);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    Result<json> document = parse_data_text(*bytes);
    if (!document) {
        return std::unexpected(document.error());
    }
    return ReadFile{std::move(*document), std::move(*bytes)};
}

std::filesystem::path data_file_of(const Contents& contents) {
    return contents.data_dir / data_file_name;
}

std::filesystem::path backup_of(const Contents& contents) {
    return contents.data_dir / backup_file_name;
}

bool exists(const Contents& contents, const std::filesystem::path& path) {
    return contents.files->status(path).has_value();
}

// A data file, or the backup that stands in for a missing one, that is there
// but is no regular file or is too large ends the load or save with its
// refusal before anything is written: it stays exactly where it is.
Result<void> refuse_unreadable_files(const Contents& contents) {
    FileOperations& files = *contents.files;
    if (exists(contents, data_file_of(contents))) {
        return check_data_file_kind(files, data_file_of(contents));
    }
    if (exists(contents, backup_of(contents))) {
        return check_data_file_kind(files, backup_of(contents));
    }
    return {};
}

// Writes a document as the data file and makes it the cache.
Result<std::shared_ptr<json>> store(Contents& contents, json document) {
    contents.text.reset();
    std::string text = contents.text.pretty(document);
    if (auto written =
            write_data_bytes(*contents.files, contents.data_dir, text, contents.known_valid_bytes);
        !written) {
        return std::unexpected(written.error());
    }
    contents.known_valid_bytes = std::move(text);
    contents.cache = std::make_shared<json>(std::move(document));
    return contents.cache;
}

// Puts the normalised backup in place of the data file, without a backup
// step: the backup is what is being restored.
Result<std::shared_ptr<json>> restore_backup(Contents& contents, json backup) {
    Result<json> document = normalize_storage_data(std::move(backup));
    if (!document) {
        return std::unexpected(document.error());
    }
    contents.text.reset();
    std::string text = contents.text.pretty(*document);
    if (auto written = atomic_write(*contents.files, data_file_of(contents), text); !written) {
        return std::unexpected(written.error());
    }
    contents.known_valid_bytes = std::move(text);
    contents.cache = std::make_shared<json>(std::move(*document));
    return contents.cache;
}

Result<std::shared_ptr<json>> load(Contents& contents) {
    if (contents.cache) {
        return contents.cache;
    }
    if (Result<void> readable = refuse_unreadable_files(contents); !readable) {
        return std::unexpected(readable.error());
    }
    FileOperations& files = *contents.files;
    if (!exists(contents, data_file_of(contents))) {
        if (Result<ReadFile> backup = read_checked(files, backup_of(contents))) {
            return restore_backup(contents, std::move(backup->document));
        }
        return store(contents, default_storage_data());
    }

    Result<ReadFile> data_file = read_checked(files, data_file_of(contents));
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
        return restore_backup(contents, std::move(backup->document));
    }

    std::optional<std::uint64_t> version = whole_schema_version(data_file->document);
    Result<json> document = normalize_storage_data(std::move(data_file->document));
    if (!document) {
        return std::unexpected(document.error());
    }
    contents.known_valid_bytes = std::move(data_file->bytes);
    if (version && *version >= current_schema_version) {
        contents.text.reset();
        contents.cache = std::make_shared<json>(std::move(*document));
        return contents.cache;
    }
    // An older document: the write's backup step keeps the old file as the
    // backup before the migrated one replaces it.
    return store(contents, std::move(*document));
}

// The document a save starts from when nothing is cached.
Result<json> save_base(Contents& contents) {
    if (Result<void> readable = refuse_unreadable_files(contents); !readable) {
        return std::unexpected(readable.error());
    }
    FileOperations& files = *contents.files;
    if (!exists(contents, data_file_of(contents))) {
        // The backup may hold the only copy of the data (the data file was
        // deleted); starting from the defaults would write over it.
        if (Result<ReadFile> backup = read_checked(files, backup_of(contents))) {
            return normalize_storage_data(std::move(backup->document));
        }
        return default_storage_data();
    }
    Result<ReadFile> data_file = read_checked(files, data_file_of(contents));
    if (data_file) {
        contents.known_valid_bytes = std::move(data_file->bytes);
        return normalize_storage_data(std::move(data_file->document));
    }
    if (Result<ReadFile> backup = read_checked(files, backup_of(contents))) {
        return normalize_storage_data(std::move(backup->document));
    }
    return std::unexpected(data_file.error());
}

// A save over the cached document, changed in place so that the records the
// save does not touch are neither copied nor moved; what it replaces is kept
// until the write has succeeded and put back otherwise.
Result<std::shared_ptr<json>> save_over_cache(Contents& contents, json data) {
    if (contents.cache.use_count() > 1) {
        // An earlier answer still reads the cached document.
        contents.cache = std::make_shared<json>(*contents.cache);
    }
    json& document = *contents.cache;
    json::object_t& members = document.get_ref<json::object_t&>();
    json replaced = json::object();
    json::object_t& old_values = replaced.get_ref<json::object_t&>();
    std::vector<std::string> touched;
    std::vector<std::string> added;
    auto remember = [&](const std::string& key, bool merged_in_place) {
        touched.push_back(key);
        auto existing = members.find(key);
        if (existing == members.end()) {
            added.push_back(key);
        } else if (merged_in_place) {
            old_values[key] = existing->second;
        } else {
            old_values[key] = std::move(existing->second);
        }
    };
    for (const auto& [key, value] : data.items()) {
        remember(key, key == "settings" && value.is_object());
    }
    if (!data.contains("schemaVersion")) {
        remember("schemaVersion", false);
    }

    merge_storage_data(document, std::move(data));
    normalize_in_place(document);
    // Only the members the save touched can have changed, and of those only
    // the ones that differ from before need their text made again.
    for (const std::string& key : touched) {
        auto before = old_values.find(key);
        if (before == old_values.end() || !same_written_form(before->second, members[key])) {
            contents.text.forget(key);
        }
    }

    std::string text = contents.text.pretty(document);
    if (auto written =
            write_data_bytes(*contents.files, contents.data_dir, text, contents.known_valid_bytes);
        !written) {
        for (const std::string& key : touched) {
            contents.text.forget(key);
        }
        for (auto& [key, value] : old_values) {
            members[key] = std::move(value);
        }
        for (const std::string& key : added) {
            members.erase(key);
        }
        return std::unexpected(written.error());
    }
    contents.known_valid_bytes = std::move(text);
    return contents.cache;
}

Result<std::shared_ptr<json>> save(Contents& contents, json data) {
    if (!data.is_object()) {
        return fail(std::string(save_not_object_text));
    }
    if (!nesting_within(data)) {
        return fail(std::string(save_too_deep_text));
    }
    if (contents.cache) {
        return save_over_cache(contents, std::move(data));
    }
    Result<json> base = save_base(contents);
    if (!base) {
        return std::unexpected(base.error());
    }
    merge_storage_data(*base, std::move(data));
    (*base)["schemaVersion"] = current_schema_version;
    Result<json> document = normalize_storage_data(std::move(*base));
    if (!document) {
        return std::unexpected(document.error());
    }
    return store(contents, std::move(*document));
}

StorageResponse answer(Contents& contents, Result<std::shared_ptr<json>> outcome,
                       SaveAnswer answer_with = SaveAnswer::with_document) {
    StorageResponse response;
    response.is_fallback = contents.is_fallback;
    response.storage_path = data_file_of(contents).string();
    if (outcome) {
        response.success = true;
        if (answer_with == SaveAnswer::with_document) {
            response.data_text =
                std::make_shared<const std::string>(contents.text.compact(**outcome));
            response.data = std::move(*outcome);
        }
    } else {
        response.error = std::move(outcome.error().message);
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

StorageResponse save_storage_data(StorageState& state, nlohmann::json data,
                                  SaveAnswer answer_with) {
    std::optional<StorageResponse> response = state.with_lock([&](Contents& contents) {
        return answer(contents, save(contents, std::move(data)), answer_with);
    });
    return response ? std::move(*response) : poisoned_answer();
}

bool tray_setting_enabled(StorageState& state, TraySetting setting) {
    const char* key = setting == TraySetting::minimize_to_tray ? "minimizeToTray" : "closeToTray";
    std::optional<bool> enabled = state.with_lock([key](Contents& contents) {
        Result<std::shared_ptr<json>> document = load(contents);
        if (!document) {
            return true;
        }
        const json::object_t& stored = (*document)->get_ref<const json::object_t&>();
        auto settings = stored.find("settings");
        if (settings == stored.end() || !settings->second.is_object()) {
            return true;
        }
        const json::object_t& values = settings->second.get_ref<const json::object_t&>();
        auto value = values.find(key);
        return !(value != values.end() && value->second.is_boolean() && !value->second.get<bool>());
    });
    return enabled.value_or(true);
}

}  // namespace quillmet::storage
