#include "storage/storage_response.hpp"

namespace quillmet::storage {
namespace {

std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Room left at the end of an answer's text for an envelope around it.
constexpr std::size_t envelope_room = 64;

}  // namespace

const nlohmann::json& AnswerDocument::operator*() const {
    if (!m_value) {
        m_value = std::make_shared<const nlohmann::json>(m_document->to_value());
    }
    return *m_value;
}

const std::string& AnswerText::operator*() const {
    if (!m_text) {
        m_text = std::make_shared<const std::string>(m_document->compact());
    }
    return *m_text;
}

std::string storage_response_text(const StorageResponse& response) {
    const StoredDocument* document = response.success ? response.data.stored() : nullptr;
    const std::string data_folder =
        response.data_folder ? data_folder_note_json(*response.data_folder) : std::string();
    std::string text;
    text.reserve((document ? document->compact_size() : 0) + response.storage_path.size() +
                 response.error.size() + data_folder.size() + 112 + envelope_room);
    text += response.success ? "{\"success\":true" : "{\"success\":false";
    if (document) {
        text += ",\"data\":";
        document->append_compact(text);
    }
    if (!response.success) {
        text += ",\"error\":";
        text += compact(nlohmann::json(response.error));
    }
    text += response.is_fallback ? ",\"isFallback\":true" : ",\"isFallback\":false";
    text += ",\"storagePath\":";
    text += compact(nlohmann::json(response.storage_path));
    if (!data_folder.empty()) {
        text += ",\"dataFolder\":";
        text += data_folder;
    }
    text += '}';
    return text;
}

nlohmann::ordered_json to_ordered_json(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            for (const auto& [key, member] : value.items()) {
                object.emplace(key, to_ordered_json(member));
            }
            return object;
        }
        case nlohmann::json::value_t::array: {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            array.get_ref<nlohmann::ordered_json::array_t&>().reserve(value.size());
            for (const auto& element : value) {
                array.push_back(to_ordered_json(element));
            }
            return array;
        }
        case nlohmann::json::value_t::string:
            return value.get_ref<const std::string&>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return value.get<std::int64_t>();
        case nlohmann::json::value_t::number_unsigned:
            return value.get<std::uint64_t>();
        case nlohmann::json::value_t::number_float:
            return value.get<double>();
        case nlohmann::json::value_t::binary:
            return nlohmann::ordered_json::binary(value.get_binary());
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
        default:
            return nullptr;
    }
}

nlohmann::ordered_json storage_response_json(const StorageResponse& response) {
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["success"] = response.success;
    if (response.success && response.data) {
        answer["data"] = to_ordered_json(*response.data);
    }
    if (!response.success) {
        answer["error"] = response.error;
    }
    answer["isFallback"] = response.is_fallback;
    answer["storagePath"] = response.storage_path;
    if (response.data_folder) {
        answer["dataFolder"] =
            nlohmann::ordered_json::parse(data_folder_note_json(*response.data_folder));
    }
    return answer;
}

}  // namespace quillmet::storage
