#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/data_folder.hpp"
#include "storage/list_changes.hpp"
#include "storage/stored_document.hpp"

namespace quillmet::storage {

// The stored document an answer carries, as the value it stands for. The
// storage keeps the document as texts (members and records); the value is
// parsed only when someone reads it this way (tests, callers that need
// records), once per answer. An answer is used by one thread at a time.
class AnswerDocument {
  public:
    AnswerDocument() = default;
    explicit AnswerDocument(std::shared_ptr<const StoredDocument> document)
        : m_document(std::move(document)) {}

    explicit operator bool() const { return m_document != nullptr; }
    bool operator==(std::nullptr_t) const { return m_document == nullptr; }
    const nlohmann::json& operator*() const;
    const nlohmann::json* operator->() const { return &**this; }
    const StoredDocument* stored() const { return m_document.get(); }

  private:
    std::shared_ptr<const StoredDocument> m_document;
    mutable std::shared_ptr<const nlohmann::json> m_value;
};

// The same document as its compact text, made when first read.
class AnswerText {
  public:
    AnswerText() = default;
    explicit AnswerText(std::shared_ptr<const StoredDocument> document)
        : m_document(std::move(document)) {}

    explicit operator bool() const { return m_document != nullptr; }
    bool operator==(std::nullptr_t) const { return m_document == nullptr; }
    const std::string& operator*() const;
    const std::string* operator->() const { return &**this; }

  private:
    std::shared_ptr<const StoredDocument> m_document;
    mutable std::shared_ptr<const std::string> m_text;
};

// The answer of both storage commands. `data` is set only on success (and
// left out of a save answered without the document) and `error` only on
// failure; `data` shares the cached document, which later saves replace
// rather than change, so an answer keeps the document it was made from.
struct StorageResponse {
    bool success = false;
    AnswerDocument data;
    // `data` as compact text.
    AnswerText data_text;
    std::string error;
    // Set on success only: the change is stored, but its durability could
    // not be confirmed, and why.
    std::string unconfirmed;
    bool is_fallback = false;
    std::string storage_path;
    // How the data folder was chosen; left out when the lock is poisoned.
    std::optional<DataFolderNote> data_folder;
    // The revision of each record list the document held after the call
    // holds as an array (none when it holds no document).
    ListRevisions revisions;
    // The lists whose change a refused save did not start from the revision
    // held; the page sends them whole next time.
    std::vector<std::string> stale_changes;
};

// Compact JSON text with the fields in the order `success`, `data`, `error`,
// `unconfirmed`, `isFallback`, `storagePath`, `dataFolder`, `revisions` (an object, empty
// when nothing is held), `staleChanges` (an absent `data`, `error`,
// `unconfirmed` or `dataFolder`, or no stale change, is left out) and the
// document's keys sorted. Text that is not
// UTF-8 (a path) is replaced by U+FFFD, so this never fails. The document's
// text is written straight into the result, which keeps a little spare room
// so that whoever wraps it (the bridge's envelope) need not copy it again.
std::string storage_response_text(const StorageResponse& response);

}  // namespace quillmet::storage
