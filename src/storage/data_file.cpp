#include "storage/data_file.hpp"

#include <sys/stat.h>

#include "base/system_error_text.hpp"
#include "files/atomic_write.hpp"
#include "files/unique_stem.hpp"
#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/stored_document.hpp"

namespace quillmet::storage {

using files::atomic_write;
using files::unique_stem;

Result<nlohmann::json> parse_data_text(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) {
        return fail(std::string(invalid_utf8_text));
    }
    Result<nlohmann::json> value = parse_json_text(bytes);
    if (!value) {
        return value;
    }
    if (!value->is_object()) {
        return fail(std::string(not_an_object_text));
    }
    if (std::optional<std::string> refusal = unsupported_schema(*value)) {
        return fail(std::move(*refusal));
    }
    return value;
}

Result<void> check_data_file_kind(FileOperations& files, const std::filesystem::path& path) {
    SystemResult<FileStatus> status = files.status(path);
    if (!status) {
        return fail(system_error_text(status.error()));
    }
    if (S_ISDIR(status->mode)) {
        // No danger in trying: reading a folder fails at once, and callers
        // treat it as any data file that does not read.
        return {};
    }
    const std::string prefix = "No se lee " + path.filename().string() + ": ";
    if (!S_ISREG(status->mode)) {
        return fail(prefix + "no es un archivo normal");
    }
    if (status->size > max_data_file_size) {
        return fail(prefix + "ocupa más de 256 MiB");
    }
    return {};
}

Result<std::string> read_data_bytes(FileOperations& files, const std::filesystem::path& path) {
    if (Result<void> kind = check_data_file_kind(files, path); !kind) {
        return std::unexpected(kind.error());
    }
    SystemResult<std::string> bytes = files.read_file(path, max_data_file_size);
    if (!bytes) {
        return fail(system_error_text(bytes.error()));
    }
    return std::move(*bytes);
}

Result<nlohmann::json> read_data_file(FileOperations& files, const std::filesystem::path& path) {
    Result<std::string> bytes = read_data_bytes(files, path);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return parse_data_text(*bytes);
}

std::string data_file_text(const nlohmann::json& document) {
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<void> preserve_refused_data_file(FileOperations& files,
                                        const std::filesystem::path& folder) {
    const std::filesystem::path data_file = folder / data_file_name;
    std::filesystem::path aside = folder / ("quillmet.corrupt-" + unique_stem() + ".json");
    for (int attempt = 0; attempt < 64 && files.status(aside); ++attempt) {
        aside = folder / ("quillmet.corrupt-" + unique_stem() + ".json");
    }
    if (auto moved = files.rename(data_file, aside); !moved) {
        return fail(system_error_text(moved.error()));
    }
    (void)files.sync_directory(folder);
    return {};
}

KnownBytes known_bytes_of(std::string_view bytes) {
    return {bytes.size(), std::hash<std::string_view>{}(bytes)};
}

Result<void> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                              std::string_view bytes, std::string_view known_valid) {
    return write_data_bytes(
        files, folder, bytes,
        known_valid.empty() ? std::nullopt : std::optional(known_bytes_of(known_valid)));
}

Result<void> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                              std::string_view bytes, std::optional<KnownBytes> known_valid) {
    const std::filesystem::path data_file = folder / data_file_name;
    if (files.status(data_file)) {
        if (Result<void> kind = check_data_file_kind(files, data_file); !kind) {
            return kind;
        }
        SystemResult<std::string> current = files.read_file(data_file, max_data_file_size);
        bool reads_valid =
            current &&
            ((known_valid && known_bytes_of(*current) == *known_valid) ||
             StoredDocument::read(*current, current->capacity() - current->size()).has_value());
        if (reads_valid) {
            if (auto backed_up = atomic_write(files, folder / backup_file_name, *current);
                !backed_up) {
                return backed_up;
            }
        } else if (auto kept = preserve_refused_data_file(files, folder); !kept) {
            return kept;
        }
    }
    return atomic_write(files, data_file, bytes);
}

Result<void> write_data_file(FileOperations& files, const std::filesystem::path& folder,
                             const nlohmann::json& document) {
    return write_data_bytes(files, folder, data_file_text(document));
}

}  // namespace quillmet::storage
