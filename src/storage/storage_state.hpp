#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/result.hpp"
#include "files/file_operations.hpp"
#include "storage/data_file.hpp"
#include "storage/data_folder.hpp"
#include "storage/stored_document.hpp"

namespace quillmet::storage {

using files::FileOperations;
using files::system_file_operations;

inline constexpr std::string_view poisoned_text = "El estado del almacenamiento está bloqueado";

enum class DataFolderKind { primary, fallback };

// The storage of one run: the chosen data folder, the document as last
// loaded or saved, and which candidate folder won; all behind one lock. The
// lock is poisoned for good when guarded code ends by an exception, and every
// later holder is then refused.
class StorageState {
  public:
    // What the lock guards.
    struct Contents {
        std::filesystem::path data_dir;
        bool is_fallback = false;
        // How `init_storage` chose the folder, for the page (the answers'
        // `dataFolder`); a state made on a given folder has nothing to tell.
        std::optional<DataFolderNote> data_folder;
        // The document as last loaded or saved, shared with the answers made
        // from it; a save puts a new one in its place once the write has
        // succeeded, so a failed save leaves it as it was.
        std::shared_ptr<const StoredDocument> cache;
        // The data file as this program last wrote it or read it valid: a data
        // file that still has this identity needs no new read before it
        // becomes the backup, and a running timer's state may go beside it
        // in the timer file, which holds its digest.
        std::optional<KnownDataFile> known_data_file;
        FileOperations* files = nullptr;
    };

    StorageState(std::filesystem::path data_dir, DataFolderKind kind,
                 FileOperations& files = system_file_operations());
    explicit StorageState(DataFolderChoice choice,
                          FileOperations& files = system_file_operations());
    StorageState(StorageState&&) noexcept = default;
    StorageState& operator=(StorageState&&) noexcept = default;

    // Runs `body` with the guarded contents. Empty when the lock is poisoned,
    // before or by this call: an exception that escapes `body` poisons the
    // lock and goes no further, so none reaches the event loop.
    template <typename Body>
    auto with_lock(Body&& body) -> std::optional<std::invoke_result_t<Body, Contents&>> {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->poisoned) {
            return std::nullopt;
        }
        try {
            return std::forward<Body>(body)(m_shared->contents);
        } catch (...) {
            m_shared->poisoned = true;
            return std::nullopt;
        }
    }

    bool is_poisoned() const;

  private:
    struct Shared {
        std::mutex mutex;
        bool poisoned = false;
        Contents contents;
    };
    std::unique_ptr<Shared> m_shared;
};

// The storage on the folder `choose_data_folder` picks from `plan` (marked as
// the fallback when it is the user's folder of a portable program), or the
// error that leaves no folder to use.
Result<StorageState> init_storage(const DataFolderPlan& plan,
                                  FileOperations& files = system_file_operations());

// A copy of the data folder, or the poisoned-lock text.
Result<std::filesystem::path> storage_data_dir(StorageState& state);

}  // namespace quillmet::storage
