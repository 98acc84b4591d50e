#include "lib/command_arguments.hpp"

#include "lib/json_reasons.hpp"

namespace quillmet {

Error invalid_arguments(std::string_view key, std::string_view command, std::string_view reason) {
    return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                 "`: " + std::string(reason)};
}

std::unexpected<Error> ArgumentReader::refuse(std::string_view key, std::string_view reason) const {
    return std::unexpected(invalid_arguments(key, m_command, reason));
}

Result<const nlohmann::json*> ArgumentReader::lookup(std::string_view key, bool required) const {
    const auto* json = std::get_if<nlohmann::json>(&m_body);
    if (!json) {
        return refuse(key, "expected a JSON value for key '" + std::string(key) +
                               "', but the call carried raw bytes");
    }
    if (json->is_object()) {
        if (auto found = json->find(std::string(key)); found != json->end()) {
            return &*found;
        }
    }
    if (required) {
        return refuse(key, missing_field_reason(key));
    }
    return static_cast<const nlohmann::json*>(nullptr);
}

Result<std::string> ArgumentReader::text(std::string_view key) const {
    auto value = lookup(key, true);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_string()) {
        return refuse(key, type_reason("string", **value));
    }
    return (*value)->get<std::string>();
}

Result<nlohmann::json> ArgumentReader::any(std::string_view key) const {
    auto value = lookup(key, true);
    if (!value) return std::unexpected(value.error());
    return **value;
}

Result<std::optional<bool>> ArgumentReader::optional_flag(std::string_view key) const {
    auto value = lookup(key, false);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) {
        return std::optional<bool>{};
    }
    if (!(*value)->is_boolean()) {
        return refuse(key, type_reason("boolean", **value));
    }
    return std::optional<bool>{(*value)->get<bool>()};
}

Result<BlockerWarningPayload> ArgumentReader::blocker_payload(std::string_view key) const {
    auto value = lookup(key, true);
    if (!value) return std::unexpected(value.error());
    auto payload = read_blocker_payload(**value);
    if (!payload) {
        return refuse(key, payload.error().message);
    }
    return std::move(*payload);
}

Result<std::optional<CountingTitle>> ArgumentReader::optional_counting_title(
    std::string_view key) const {
    auto value = lookup(key, false);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) {
        return std::optional<CountingTitle>{};
    }
    auto title = read_counting_title(**value);
    if (!title) {
        return refuse(key, title.error().message);
    }
    return std::optional<CountingTitle>{std::move(*title)};
}

}  // namespace quillmet
