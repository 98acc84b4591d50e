#include "files/atomic_write.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/system_error_text.hpp"
#include "files/unique_stem.hpp"

namespace quillmet::files {
namespace {

// Names are unique by process and clock; a clash means someone else made the
// name on purpose or by chance, and a bounded number of new tries settles it.
constexpr int name_attempts = 64;

constexpr mode_t new_file_mode = 0600;

std::filesystem::path unique_name(const std::filesystem::path& folder, std::string_view prefix,
                                  std::string_view suffix) {
    std::string name(prefix);
    name += unique_stem();
    name += suffix;
    return folder / name;
}

bool exists(FileOperations& files, const std::filesystem::path& path) {
    return files.status(path).has_value();
}

// A side name that nothing holds yet, so moving the old file there never
// replaces a file of someone else.
std::filesystem::path free_side_name(FileOperations& files, const std::filesystem::path& folder) {
    std::filesystem::path side = unique_name(folder, ".quillmet-", ".previous");
    for (int attempt = 1; attempt < name_attempts && exists(files, side); ++attempt) {
        side = unique_name(folder, ".quillmet-", ".previous");
    }
    return side;
}

// Writes, flushes and closes the temporary file; the descriptor is closed in
// every case.
SystemResult<void> fill_temporary(FileOperations& files, int descriptor, std::string_view bytes,
                                  std::optional<mode_t> kept_mode) {
    SystemResult<void> result;
    if (kept_mode) {
        result = files.set_mode(descriptor, *kept_mode);
    }
    if (result) {
        result = files.write_all(descriptor, bytes);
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

void flush_folder(FileOperations& files, const std::filesystem::path& folder) {
    // The new content is in place already; a file system that cannot flush
    // folders (some answer EINVAL) must not turn a done write into a failure.
    (void)files.sync_directory(folder);
}

}  // namespace

SystemResult<CreatedFile> create_unique_file(FileOperations& files,
                                             const std::filesystem::path& folder,
                                             std::string_view prefix, std::string_view suffix,
                                             mode_t mode) {
    int last_error = EEXIST;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        std::filesystem::path path = unique_name(folder, prefix, suffix);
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

SystemResult<void> write_new_file(FileOperations& files, const std::filesystem::path& target,
                                  std::string_view bytes) {
    const std::filesystem::path folder = target.parent_path();
    SystemResult<CreatedFile> created =
        create_unique_file(files, folder, ".quillmet-", ".tmp", new_file_mode);
    if (!created) {
        return std::unexpected(created.error());
    }
    SystemResult<void> written = fill_temporary(files, created->descriptor, bytes, std::nullopt);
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
        flush_folder(files, folder);
    }
    return written;
}

SystemResult<void> replace_with_link(FileOperations& files, const std::filesystem::path& existing,
                                     const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    int last_error = EEXIST;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        const std::filesystem::path linked = unique_name(folder, ".quillmet-", ".link");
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
        if (!renamed || files.status(linked)) {
            (void)files.remove_file(linked);
        }
        return renamed;
    }
    return std::unexpected(last_error);
}

Result<void> atomic_write(FileOperations& files, const std::filesystem::path& target,
                          std::string_view bytes) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        return fail(std::string(no_parent_folder_text));
    }
    if (auto created = files.create_directories(folder); !created) {
        return fail(system_error_text(created.error()));
    }

    SystemResult<FileStatus> target_status = files.status(target);
    std::optional<mode_t> kept_mode;
    if (target_status) {
        kept_mode = target_status->mode & 07777;
    }

    SystemResult<CreatedFile> temporary =
        create_unique_file(files, folder, ".quillmet-", ".tmp", new_file_mode);
    if (!temporary) {
        return fail(system_error_text(temporary.error()));
    }
    const std::filesystem::path temporary_path = temporary->path;
    if (auto filled = fill_temporary(files, temporary->descriptor, bytes, kept_mode); !filled) {
        (void)files.remove_file(temporary_path);
        return fail(system_error_text(filled.error()));
    }

    if (!target_status) {
        if (auto renamed = files.rename(temporary_path, target); !renamed) {
            (void)files.remove_file(temporary_path);
            return fail(system_error_text(renamed.error()));
        }
        flush_folder(files, folder);
        return {};
    }

    auto first = files.rename(temporary_path, target);
    if (first) {
        flush_folder(files, folder);
        return {};
    }

    // The target could not be replaced in one step: move it aside and retry.
    const std::filesystem::path side = free_side_name(files, folder);
    if (auto aside = files.rename(target, side); !aside) {
        (void)files.remove_file(temporary_path);
        return fail(system_error_text(aside.error()));
    }
    if (auto second = files.rename(temporary_path, target); second) {
        (void)files.remove_file(side);
        flush_folder(files, folder);
        return {};
    } else {
        if (!exists(files, target)) {
            (void)files.rename(side, target);
        }
        (void)files.remove_file(temporary_path);
        flush_folder(files, folder);
        int reported = second.error() == EEXIST ? first.error() : second.error();
        return fail(system_error_text(reported));
    }
}

}  // namespace quillmet::files
