#include "storage/data_file.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include "base/system_error_text.hpp"
#include "files/atomic_write.hpp"
#include "files/unique_stem.hpp"
#include "storage/stored_document.hpp"

namespace quillmet::storage {
namespace {

using files::atomic_write;
using files::replace_with_link;
using files::unique_stem;

// Keeps the valid data file as the backup. `bytes` holds its content when it
// was read already. A second name is made only for a regular file: the name
// of a symbolic link would show whatever the far file becomes.
Result<void> keep_as_backup(FileOperations& files, const std::filesystem::path& folder,
                            std::optional<std::string> bytes) {
    const std::filesystem::path data_file = folder / data_file_name;
    const std::filesystem::path backup = folder / backup_file_name;
    SystemResult<bool> symbolic = files.is_symbolic_link(data_file);
    if (symbolic && !*symbolic && replace_with_link(files, data_file, backup)) {
        return {};
    }
    if (!bytes) {
        SystemResult<std::string> read = files.read_file(data_file, max_data_file_size);
        if (!read) {
            return fail(system_error_text(read.error()));
        }
        bytes = std::move(*read);
    }
    return atomic_write(files, backup, *bytes);
}

bool is_leftover(std::string_view name) {
    constexpr std::string_view ours = ".quillmet-";
    return name.starts_with(".quillmet-write-test-") ||
           (name.starts_with(ours) && (name.ends_with(".tmp") || name.ends_with(".link")));
}

}  // namespace

FileIdentity identity_of(const FileStatus& status) {
    return {status.device, status.inode, status.size, status.modified_ns};
}

DocumentDigest digest_of(std::string_view bytes) {
    uLong crc = ::crc32_z(0L, Z_NULL, 0);
    crc = ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    return {bytes.size(), static_cast<std::uint32_t>(crc)};
}

void remove_leftover_files(FileOperations& files, const std::filesystem::path& folder) {
    SystemResult<std::vector<std::string>> names = files.folder_names(folder);
    if (!names) {
        return;
    }
    for (const std::string& name : *names) {
        if (is_leftover(name)) {
            (void)files.remove_file(folder / name);
        }
    }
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

Result<DataBytes> read_data_bytes(FileOperations& files, const std::filesystem::path& path) {
    if (Result<void> kind = check_data_file_kind(files, path); !kind) {
        return std::unexpected(kind.error());
    }
    SystemResult<FileStatus> before = files.status(path);
    SystemResult<std::string> bytes = files.read_file(path, max_data_file_size);
    if (!bytes) {
        return fail(system_error_text(bytes.error()));
    }
    // The identity counts only when the file stood still while it was read.
    SystemResult<FileStatus> after = files.status(path);
    std::optional<FileIdentity> identity;
    if (before && after && identity_of(*before) == identity_of(*after) &&
        after->size == bytes->size()) {
        identity = identity_of(*after);
    }
    return DataBytes{std::move(*bytes), identity};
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

Result<std::optional<FileIdentity>> write_data_bytes(FileOperations& files,
                                                     const std::filesystem::path& folder,
                                                     std::string_view bytes,
                                                     std::optional<FileIdentity> known_valid) {
    const std::filesystem::path data_file = folder / data_file_name;
    if (SystemResult<FileStatus> current = files.status(data_file)) {
        if (Result<void> kind = check_data_file_kind(files, data_file); !kind) {
            return std::unexpected(kind.error());
        }
        Result<void> kept;
        if (S_ISREG(current->mode) && known_valid && identity_of(*current) == *known_valid) {
            kept = keep_as_backup(files, folder, std::nullopt);
        } else {
            SystemResult<std::string> read = files.read_file(data_file, max_data_file_size);
            if (read && StoredDocument::read(*read, read->capacity() - read->size())) {
                kept = keep_as_backup(files, folder, std::move(*read));
            } else {
                kept = preserve_refused_data_file(files, folder);
            }
        }
        if (!kept) {
            return std::unexpected(kept.error());
        }
    }
    if (Result<void> written = atomic_write(files, data_file, bytes); !written) {
        return std::unexpected(written.error());
    }
    SystemResult<FileStatus> status = files.status(data_file);
    if (!status) {
        return std::optional<FileIdentity>{};
    }
    return std::optional(identity_of(*status));
}

}  // namespace quillmet::storage
