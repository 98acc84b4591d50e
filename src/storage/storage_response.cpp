/*
 * Builds the compact JSON answer of a storage command by hand, in a fixed field order, and writes
 * the held document's compact text straight into the result instead of going through a parsed
 * value. AnswerDocument and AnswerText make the parsed value or the compact text only when first
 * read, and keep it for later reads.
 */
#include "storage/storage_response.hpp"

namespace quillmet::storage {
namespace {

// Invalid UTF-8 is replaced rather than thrown on, so dumping an answer field never fails.
std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Room left at the end of an answer's text for an envelope around it.
constexpr std::size_t envelope_room = 64;

}  // namespace

// Parses the whole compact document once and keeps it in the mutable pointer, so later reads
// return the same value; it needs a document, which operator bool reports.
const nlohmann::json& AnswerDocument::operator*() const {
    if (!m_value) {
        m_value = std::make_shared<const nlohmann::json>(m_document->to_value());
    }
    return *m_value;
}

// Same lazy pattern as AnswerDocument: the compact text is built once, then reused.
const std::string& AnswerText::operator*() const {
    if (!m_text) {
        m_text = std::make_shared<const std::string>(m_document->compact());
    }
    return *m_text;
}

std::string storage_response_text(const StorageResponse& response) {
    // A failed answer writes no `data` even when it carries a document.
    const StoredDocument* document = response.success ? response.data.stored() : nullptr;
    const std::string data_folder =
        response.data_folder ? data_folder_note_json(*response.data_folder) : std::string();
    std::string text;
    // The 256 bytes cover the field names and literal values; `envelope_room` is left spare on top
    // for the wrapper.
    text.reserve((document ? document->compact_size() : 0) + response.storage_path.size() +
                 response.error.size() + response.unconfirmed.size() + data_folder.size() + 256 +
                 envelope_room);
    text += response.success ? "{\"success\":true" : "{\"success\":false";
    if (document) {
        text += ",\"data\":";
        document->append_compact(text);
    }
    if (!response.success) {
        text += ",\"error\":";
        text += compact(nlohmann::json(response.error));
    }
    // `unconfirmed` is written only on success and only when it is not empty.
    if (response.success && !response.unconfirmed.empty()) {
        text += ",\"unconfirmed\":";
        text += compact(nlohmann::json(response.unconfirmed));
    }
    text += response.is_fallback ? ",\"isFallback\":true" : ",\"isFallback\":false";
    text += ",\"storagePath\":";
    text += compact(nlohmann::json(response.storage_path));
    // An absent note gives an empty text, so both cases leave `dataFolder` out.
    if (!data_folder.empty()) {
        text += ",\"dataFolder\":";
        text += data_folder;
    }
    text += ",\"revisions\":";
    // `revisions` is always written, even when empty.
    text += compact(nlohmann::json(response.revisions));
    if (!response.stale_changes.empty()) {
        text += ",\"staleChanges\":";
        text += compact(nlohmann::json(response.stale_changes));
    }
    text += '}';
    return text;
}

}  // namespace quillmet::storage
