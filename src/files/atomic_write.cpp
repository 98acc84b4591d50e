#include "files/atomic_write.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>

#include "base/system_error_text.hpp"
#include "files/unique_stem.hpp"

namespace quillmet::files {
namespace {

// Names are unique by process and clock; a clash means someone else made the
// name on purpose or by chance, and a bounded number of new tries settles it.
constexpr int name_attempts = 64;

// As many links as the system itself follows before it answers ELOOP.
constexpr int max_links_followed = 40;

constexpr mode_t new_file_mode = 0600;

// The two names of "not supported" are one number here, so one test is both.
static_assert(ENOTSUP == EOPNOTSUPP);

constexpr std::string_view temporary_prefix = ".quillmet-";
constexpr std::string_view probe_prefix = ".quillmet-write-test-";
constexpr std::string_view filling_suffix = ".tmp";
constexpr std::string_view link_suffix = ".link";
constexpr std::string_view side_suffix = ".previous";

// The length of a unique stem ("<digits>-<digits>") at the start of `text`;
// 0 when there is none.
std::size_t stem_length(std::string_view text) {
    auto digits = [&text](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        return end - from;
    };
    const std::size_t process = digits(0);
    if (process == 0 || process >= text.size() || text[process] != '-') {
        return 0;
    }
    const std::size_t clock = digits(process + 1);
    return clock == 0 ? 0 : process + 1 + clock;
}

std::filesystem::path unique_name(const std::filesystem::path& folder, TemporaryKind kind,
                                  std::string_view target = {}) {
    return folder / temporary_name(kind, target);
}

// A side name that nothing holds yet, so moving the old file there never
// replaces a file of someone else.
std::filesystem::path free_side_name(FileOperations& files, const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    const std::string name = target.filename().string();
    std::filesystem::path side = unique_name(folder, TemporaryKind::side, name);
    for (int attempt = 1; attempt < name_attempts && exists(files, side); ++attempt) {
        side = unique_name(folder, TemporaryKind::side, name);
    }
    return side;
}

// Writes, flushes and closes the temporary file; the descriptor is closed in
// every case.
SystemResult<void> fill_temporary(FileOperations& files, int descriptor,
                                  std::span<const std::string_view> pieces,
                                  std::optional<mode_t> kept_mode) {
    SystemResult<void> result;
    if (kept_mode) {
        result = files.set_mode(descriptor, *kept_mode);
        if (!result && modes_not_kept(result.error())) {
            result = {};
        }
    }
    if (result) {
        result = files.write_all(descriptor, pieces);
    }
    if (result) {
        result = files.sync(descriptor);
    }
    SystemResult<void> closed = files.close(descriptor);
    if (result && !closed) {
        result = closed;
    }
    return result;
}

// Makes the renames into the folder durable. Until this is done a power cut
// may bring back the old name, so a disk that fails it (EIO, a full journal)
// fails the write.
SystemResult<void> flush_folder(FileOperations& files, const std::filesystem::path& folder) {
    SystemResult<void> flushed = files.sync_directory(folder);
    if (!flushed && folder_flush_not_supported(flushed.error())) {
        return {};
    }
    return flushed;
}

// The outcome of a write whose bytes have the target's name: only the
// folder flush is left to say anything.
WriteOutcome in_place(SystemResult<void> flushed) {
    return WriteOutcome{flushed ? std::string() : system_error_text(flushed.error())};
}

}  // namespace

std::string temporary_name(TemporaryKind kind, std::string_view target) {
    std::string name(kind == TemporaryKind::probe ? probe_prefix : temporary_prefix);
    name += unique_stem();
    switch (kind) {
        case TemporaryKind::filling:
            name += filling_suffix;
            break;
        case TemporaryKind::link:
            name += link_suffix;
            break;
        case TemporaryKind::side:
            if (!target.empty()) {
                name += '.';
                name += target;
            }
            name += side_suffix;
            break;
        case TemporaryKind::probe:
            break;
    }
    return name;
}

std::optional<TemporaryName> read_temporary_name(std::string_view name) {
    if (name.starts_with(probe_prefix)) {
        std::string_view rest = name.substr(probe_prefix.size());
        if (!rest.empty() && stem_length(rest) == rest.size()) {
            return TemporaryName{TemporaryKind::probe, {}};
        }
        return std::nullopt;
    }
    if (!name.starts_with(temporary_prefix)) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(temporary_prefix.size());
    const std::size_t stem = stem_length(rest);
    if (stem == 0) {
        return std::nullopt;
    }
    rest.remove_prefix(stem);
    if (rest == filling_suffix) {
        return TemporaryName{TemporaryKind::filling, {}};
    }
    if (rest == link_suffix) {
        return TemporaryName{TemporaryKind::link, {}};
    }
    if (rest == side_suffix) {
        return TemporaryName{TemporaryKind::side, {}};
    }
    if (rest.size() > side_suffix.size() + 1 && rest.front() == '.' &&
        rest.ends_with(side_suffix)) {
        rest.remove_prefix(1);
        rest.remove_suffix(side_suffix.size());
        return TemporaryName{TemporaryKind::side, std::string(rest)};
    }
    return std::nullopt;
}

bool folder_flush_not_supported(int error) {
    // EINVAL and EROFS are what fsync answers for a descriptor whose file
    // system has no such flush (its manual says so; FAT mounted through some
    // drivers, special file systems); ENOTSUP/EOPNOTSUPP and ENOSYS come
    // from FUSE and network file systems that pass their server's answer on.
    return error == EINVAL || error == EROFS || error == EOPNOTSUPP || error == ENOSYS;
}

bool modes_not_kept(int error) {
    // FUSE FAT answers ENOSYS, the kernel's FAT and some network file systems
    // EPERM, others EOPNOTSUPP (ENOTSUP).
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

SystemResult<CreatedFile> create_unique_file(FileOperations& files,
                                             const std::filesystem::path& folder,
                                             TemporaryKind kind, mode_t mode) {
    int last_error = EEXIST;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        std::filesystem::path path = unique_name(folder, kind);
        SystemResult<int> descriptor = files.create_exclusive(path, mode);
        if (descriptor) {
            return CreatedFile{*descriptor, std::move(path)};
        }
        last_error = descriptor.error();
        if (last_error != EEXIST) {
            break;
        }
    }
    return std::unexpected(last_error);
}

SystemResult<std::filesystem::path> final_target(FileOperations& files,
                                                 const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int followed = 0; followed <= max_links_followed; ++followed) {
        SystemResult<bool> symbolic = files.is_symbolic_link(current);
        if (!symbolic) {
            // Nothing there (yet): the file a write would make.
            return symbolic.error() == ENOENT ? SystemResult<std::filesystem::path>(current)
                                              : std::unexpected(symbolic.error());
        }
        if (!*symbolic) {
            return current;
        }
        SystemResult<std::filesystem::path> content = files.read_link(current);
        if (!content) {
            return std::unexpected(content.error());
        }
        current = content->is_absolute() ? *content : current.parent_path() / *content;
        current = current.lexically_normal();
    }
    return std::unexpected(ELOOP);
}

SystemResult<void> write_new_file(FileOperations& files, const std::filesystem::path& target,
                                  std::string_view bytes) {
    const std::filesystem::path folder = target.parent_path();
    SystemResult<CreatedFile> created =
        create_unique_file(files, folder, TemporaryKind::filling, new_file_mode);
    if (!created) {
        return std::unexpected(created.error());
    }
    SystemResult<void> written =
        fill_temporary(files, created->descriptor, std::span(&bytes, 1), std::nullopt);
    if (written) {
        SystemResult<void> linked = files.link(created->path, target);
        if (linked) {
            written = linked;
        } else if (linked.error() == EEXIST || exists(files, target)) {
            written = std::unexpected(EEXIST);
        } else {
            written = files.rename(created->path, target);
        }
    }
    // Gone already after a rename; the extra name after a link or a failure.
    (void)files.remove_file(created->path);
    if (written) {
        written = flush_folder(files, folder);
    }
    return written;
}

SystemResult<void> replace_with_link(FileOperations& files, const std::filesystem::path& existing,
                                     const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    int last_error = EEXIST;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::filesystem::path linked = unique_name(folder, TemporaryKind::link);
        SystemResult<void> made = files.link(existing, linked);
        if (!made) {
            last_error = made.error();
            if (last_error == EEXIST) {
                continue;
            }
            break;
        }
        SystemResult<void> renamed = files.rename(linked, target);
        // A rename between two names of one file (the target already was
        // this file, as after a save that failed past this step) changes
        // nothing and leaves the new name behind; so does a failed one.
        if (!renamed || exists(files, linked)) {
            (void)files.remove_file(linked);
        }
        return renamed;
    }
    return std::unexpected(last_error);
}

Result<WriteOutcome> atomic_write(FileOperations& files, const std::filesystem::path& target,
                                  std::string_view bytes) {
    return atomic_write(files, target, std::span(&bytes, 1));
}

Result<WriteOutcome> atomic_write(FileOperations& files, const std::filesystem::path& named_target,
                                  std::span<const std::string_view> pieces) {
    const std::filesystem::path named_folder = named_target.parent_path();
    if (named_folder.empty()) {
        return fail(std::string(no_parent_folder_text));
    }
    if (auto created = files.create_directories(named_folder); !created) {
        return fail(system_error_text(created.error()));
    }
    // Only the named file's own folder is made: a link that leads into a
    // folder that is not there (a synced folder not mounted) fails the write
    // rather than grow a folder in its place.
    SystemResult<std::filesystem::path> resolved = final_target(files, named_target);
    if (!resolved) {
        return fail(system_error_text(resolved.error()));
    }
    const std::filesystem::path& target = *resolved;
    const std::filesystem::path folder = target.parent_path();

    SystemResult<FileStatus> target_status = files.status(target);
    std::optional<mode_t> kept_mode;
    if (target_status) {
        kept_mode = target_status->mode & 07777;
    }

    SystemResult<CreatedFile> temporary =
        create_unique_file(files, folder, TemporaryKind::filling, new_file_mode);
    if (!temporary) {
        return fail(system_error_text(temporary.error()));
    }
    const std::filesystem::path temporary_path = temporary->path;
    if (auto filled = fill_temporary(files, temporary->descriptor, pieces, kept_mode); !filled) {
        (void)files.remove_file(temporary_path);
        return fail(system_error_text(filled.error()));
    }

    if (!target_status) {
        if (auto renamed = files.rename(temporary_path, target); !renamed) {
            (void)files.remove_file(temporary_path);
            return fail(system_error_text(renamed.error()));
        }
        return in_place(flush_folder(files, folder));
    }

    auto first = files.rename(temporary_path, target);
    if (first) {
        return in_place(flush_folder(files, folder));
    }

    // The target could not be replaced in one step: move it aside and retry.
    const std::filesystem::path side = free_side_name(files, target);
    if (auto aside = files.rename(target, side); !aside) {
        (void)files.remove_file(temporary_path);
        return fail(system_error_text(aside.error()));
    }
    if (auto second = files.rename(temporary_path, target); second) {
        (void)files.remove_file(side);
        return in_place(flush_folder(files, folder));
    } else {
        if (!exists(files, target)) {
            (void)files.rename(side, target);
        }
        (void)files.remove_file(temporary_path);
        (void)flush_folder(files, folder);
        int reported = second.error() == EEXIST ? first.error() : second.error();
        return fail(system_error_text(reported));
    }
}

}  // namespace quillmet::files
