#include "storage/storage_response.hpp"

namespace quillmet::storage {
namespace {

std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string storage_response_text(const StorageResponse& response) {
    std::string text;
    text.reserve((response.data_text ? response.data_text->size() : 0) +
                 response.storage_path.size() + response.error.size() + 96);
    text += response.success ? "{\"success\":true" : "{\"success\":false";
    if (response.success && response.data_text) {
        text += ",\"data\":";
        text += *response.data_text;
    } else if (response.success && response.data) {
        text += ",\"data\":";
        text += compact(*response.data);
    }
    if (!response.success) {
        text += ",\"error\":";
        text += compact(nlohmann::json(response.error));
    }
    text += response.is_fallback ? ",\"isFallback\":true" : ",\"isFallback\":false";
    text += ",\"storagePath\":";
    text += compact(nlohmann::json(response.storage_path));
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
    return answer;
}

}  // namespace quillmet::storage
