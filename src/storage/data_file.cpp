#include "storage/data_file.hpp"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <system_error>

#include "base/system_error_text.hpp"
#include "files/atomic_write.hpp"
#include "files/unique_stem.hpp"
#include "storage/stored_document.hpp"
#include "storage/timer_file.hpp"

namespace quillmet::storage {
namespace {

using files::atomic_write;
using files::exists;
using files::replace_with_link;
using files::unique_stem;

// Whether the file at `backup` is still the file and content read as
// `identity`. Making the second name moved its change time, so that alone
// is left out here.
bool same_file_and_content(FileOperations& files, const std::filesystem::path& backup,
                           const FileIdentity& identity) {
    SystemResult<FileStatus> status = files.status(backup);
    if (!status) {
        return false;
    }
    FileIdentity linked = identity_of(*status);
    linked.changed_ns = identity.changed_ns;
    return linked == identity;
}

// Bytes read from the data file hold a document when they are the bytes this
// program wrote or read valid last (no parse needed) or read as one.
bool is_valid_document(const DataBytes& read, const std::optional<KnownDataFile>& known) {
    if (known && digest_of(read.bytes) == known->digest) {
        return true;
    }
    return StoredDocument::read(read.bytes, read.bytes.capacity() - read.bytes.size()).has_value();
}

// What keeping the backup left: the outcome of its write, and the backup it
// replaced, moved under a name of the program's own (one a start removes as
// a leftover), still to be removed.
struct KeptBackup {
    files::WriteOutcome outcome;
    std::optional<std::filesystem::path> superseded;
};

// Keeps the valid data file as the backup. `read` holds its content, and
// which file that content came from, when it was read already: the second
// name is then kept only if it is still that very file, so bytes that
// changed after the read never become the backup unchecked. A second name is
// made only for a regular file: the name of a symbolic link would show
// whatever the far file becomes. The backup it replaces is moved out of the
// way first instead of being renamed over: the system takes some 40 ms to
// free a long history's file, which the caller can spend beside the write
// that follows. It is put back when no new backup could be made.
Result<KeptBackup> keep_as_backup(FileOperations& files, const std::filesystem::path& folder,
                                  std::optional<DataBytes> read) {
    const std::filesystem::path data_file = folder / data_file_name;
    const std::filesystem::path backup = folder / backup_file_name;
    SystemResult<bool> symbolic = files.is_symbolic_link(data_file);
    const bool may_link = symbolic && !*symbolic && (!read || read->identity);
    std::optional<std::filesystem::path> superseded;
    if (may_link) {
        std::filesystem::path aside = folder / files::temporary_name(files::TemporaryKind::link);
        if (files.rename(backup, aside)) {
            superseded = std::move(aside);
        }
    }
    auto failed = [&](std::string text) -> Result<KeptBackup> {
        if (superseded) {
            (void)files.rename(*superseded, backup);
        }
        return fail(std::move(text));
    };
    if (may_link && replace_with_link(files, data_file, backup)) {
        if (!read || same_file_and_content(files, backup, *read->identity)) {
            return KeptBackup{{}, std::move(superseded)};
        }
    }
    if (!read) {
        SystemResult<std::string> bytes = files.read_file(data_file, max_data_file_size);
        if (!bytes) {
            return failed(system_error_text(bytes.error()));
        }
        read = DataBytes{std::move(*bytes), std::nullopt};
    }
    Result<files::WriteOutcome> copied = atomic_write(files, backup, read->bytes);
    if (!copied) {
        return failed(copied.error().message);
    }
    return KeptBackup{std::move(*copied), std::move(superseded)};
}

// Removes a superseded backup on a thread of its own, so that the system
// frees it while the caller writes; waited for by the future. The name is
// one this program made, and a removal that fails or never happens leaves a
// leftover that the next start removes: it goes past the file system seam,
// which serves one thread.
std::future<void> remove_beside(FileOperations& files, const std::filesystem::path& superseded) {
    try {
        return std::async(std::launch::async, [superseded] { (void)::unlink(superseded.c_str()); });
    } catch (const std::system_error&) {
        (void)files.remove_file(superseded);
        return {};
    }
}

bool is_leftover(std::string_view name) {
    std::optional<files::TemporaryName> temporary = files::read_temporary_name(name);
    return temporary && temporary->kind != files::TemporaryKind::side;
}

// Settles the side files of the atomic replace (see `remove_leftover_files`).
// One whose target is gone holds the target's last content and is put back.
// One whose target is in place was left by a kill after the second rename:
// for the files of this folder's document it holds only what the target
// replaced (the old data file is the backup by then, an old timer state or
// backup is superseded), so it goes.
void settle_side_files(FileOperations& files, const std::filesystem::path& folder,
                       const std::vector<std::string>& names,
                       const std::vector<std::string_view>& own_files) {
    bool renamed = false;
    for (const std::string& name : names) {
        std::optional<files::TemporaryName> temporary = files::read_temporary_name(name);
        if (!temporary || temporary->kind != files::TemporaryKind::side ||
            temporary->target.empty()) {
            continue;
        }
        const std::filesystem::path target = folder / temporary->target;
        if (!exists(files, target) && !files.is_symbolic_link(target).value_or(false)) {
            renamed = files.rename(folder / name, target).has_value() || renamed;
        } else if (std::find(own_files.begin(), own_files.end(), temporary->target) !=
                   own_files.end()) {
            (void)files.remove_file(folder / name);
        }
    }
    if (renamed) {
        (void)files.sync_directory(folder);
    }
}

// The leftovers of one folder whose files of the document are `own_files`.
void remove_leftovers_in(FileOperations& files, const std::filesystem::path& folder,
                         const std::vector<std::string_view>& own_files) {
    SystemResult<std::vector<std::string>> names = files.folder_names(folder);
    if (!names) {
        return;
    }
    settle_side_files(files, folder, *names, own_files);
    for (const std::string& name : *names) {
        if (is_leftover(name)) {
            (void)files.remove_file(folder / name);
        }
    }
}

}  // namespace

FileIdentity identity_of(const FileStatus& status) {
    return {status.device, status.inode, status.size, status.modified_ns, status.changed_ns};
}

DocumentDigest digest_of(std::string_view bytes) { return digest_of(std::span(&bytes, 1)); }

// The CRC-32 of zlib and gzip, which timer files of every version hold;
// libdeflate's folds with the processor's carry-less multiply, at 100,000
// sessions half the time of zlib's over the same records.
DocumentDigest digest_of(std::span<const std::string_view> pieces) {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    for (const std::string_view piece : pieces) {
        crc = ::libdeflate_crc32(crc, piece.data(), piece.size());
        size += piece.size();
    }
    return {size, crc};
}

void remove_leftover_files(FileOperations& files, const std::filesystem::path& folder) {
    remove_leftovers_in(files, folder, {data_file_name, backup_file_name, timer_file_name});
    // A data file that is a symbolic link is replaced in its target's folder,
    // so a write cut short leaves its files there.
    SystemResult<std::filesystem::path> target =
        files::final_target(files, folder / data_file_name);
    if (!target) {
        return;
    }
    const std::filesystem::path target_folder = target->parent_path().lexically_normal();
    if (target_folder != (folder / data_file_name).parent_path().lexically_normal()) {
        const std::string name = target->filename().string();
        remove_leftovers_in(files, target_folder, {name});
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

SystemResult<void> set_aside(FileOperations& files, const std::filesystem::path& folder,
                             std::string_view name, std::string_view prefix) {
    auto aside_name = [&] { return folder / (std::string(prefix) + unique_stem() + ".json"); };
    std::filesystem::path aside = aside_name();
    for (int attempt = 0; attempt < 64 && exists(files, aside); ++attempt) {
        aside = aside_name();
    }
    if (auto moved = files.rename(folder / name, aside); !moved) {
        return moved;
    }
    // The write that follows flushes the same folder; this one only narrows
    // the moment in which a power cut brings the old name back.
    (void)files.sync_directory(folder);
    return {};
}

Result<void> preserve_refused_data_file(FileOperations& files,
                                        const std::filesystem::path& folder) {
    if (SystemResult<void> moved = set_aside(files, folder, data_file_name, "quillmet.corrupt-");
        !moved) {
        return fail(system_error_text(moved.error()));
    }
    return {};
}

Result<WrittenDataFile> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                                         std::string_view bytes,
                                         const std::optional<KnownDataFile>& known) {
    return write_data_bytes(files, folder, std::span(&bytes, 1), known);
}

Result<WrittenDataFile> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                                         std::span<const std::string_view> pieces,
                                         const std::optional<KnownDataFile>& known) {
    const std::filesystem::path data_file = folder / data_file_name;
    std::string unconfirmed;
    std::future<void> freed;
    if (SystemResult<FileStatus> current = files.status(data_file)) {
        if (Result<void> kind = check_data_file_kind(files, data_file); !kind) {
            return std::unexpected(kind.error());
        }
        Result<KeptBackup> kept;
        if (S_ISREG(current->mode) && known && identity_of(*current) == known->identity) {
            kept = keep_as_backup(files, folder, std::nullopt);
        } else if (Result<DataBytes> read = read_data_bytes(files, data_file);
                   read && is_valid_document(*read, known)) {
            kept = keep_as_backup(files, folder, std::move(*read));
        } else if (Result<void> aside = preserve_refused_data_file(files, folder); !aside) {
            kept = std::unexpected(aside.error());
        }
        if (!kept) {
            return std::unexpected(kept.error());
        }
        unconfirmed = std::move(kept->outcome.unconfirmed);
        if (kept->superseded) {
            freed = remove_beside(files, *kept->superseded);
        }
    }
    Result<files::WriteOutcome> written = atomic_write(files, data_file, pieces);
    if (freed.valid()) {
        freed.wait();
    }
    if (!written) {
        return std::unexpected(written.error());
    }
    // The data file's own flush speaks first: it is the one that matters.
    if (!written->unconfirmed.empty()) {
        unconfirmed = std::move(written->unconfirmed);
    }
    SystemResult<FileStatus> status = files.status(data_file);
    return WrittenDataFile{status ? std::optional(identity_of(*status)) : std::nullopt,
                           std::move(unconfirmed)};
}

}  // namespace quillmet::storage
