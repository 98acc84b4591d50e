#include "unit/storage/reference_document.hpp"

#include <string>
#include <utility>

#include "storage/document.hpp"
#include "storage/json_reader.hpp"

namespace quillmet::storage::testing {
namespace {

using nlohmann::json;

constexpr const char* record_lists[] = {"projects", "tasks", "sessions", "presets"};

}  // namespace

void merge_storage_data(json& current, json incoming) {
    if (!current.is_object() || !incoming.is_object()) {
        return;
    }
    json::object_t& members = current.get_ref<json::object_t&>();
    // The incoming value is ours to consume, so its parts are moved, not copied.
    for (auto& [key, value] : incoming.get_ref<json::object_t&>()) {
        if (key == "settings" && value.is_object()) {
            json& settings = members.try_emplace("settings", json::object()).first->second;
            if (settings.is_object()) {
                json::object_t& stored = settings.get_ref<json::object_t&>();
                for (auto& [setting, setting_value] : value.get_ref<json::object_t&>()) {
                    stored[setting] = std::move(setting_value);
                }
                continue;
            }
        }
        members[key] = std::move(value);
    }
}

void normalize_in_place(json& document) {
    // Plain map operations: the document is an object here.
    const json default_document = default_storage_data();
    const json::object_t& defaults = default_document.get_ref<const json::object_t&>();
    json::object_t& members = document.get_ref<json::object_t&>();
    members["schemaVersion"] = json(current_schema_version);
    for (const char* list : record_lists) {
        json& value = members[list];
        if (!value.is_array()) {
            value = defaults.at(list);
        }
    }
    json& settings = members["settings"];
    if (!settings.is_object()) {
        settings = defaults.at("settings");
    } else {
        // The stored values win; only missing default keys are added.
        json::object_t& stored = settings.get_ref<json::object_t&>();
        for (const auto& [key, value] : defaults.at("settings").get_ref<const json::object_t&>()) {
            stored.try_emplace(key, value);
        }
    }
    // A present active timer stays whatever its kind; only a missing one is
    // set to null, which operator[] does by itself.
    (void)members["activeTimer"];
}

Result<json> normalize_storage_data(json document) {
    if (!document.is_object()) {
        return fail(std::string(not_an_object_text));
    }
    if (std::optional<std::string> refusal = unsupported_schema(document)) {
        return fail(std::move(*refusal));
    }
    // Laying the document over the defaults and then repairing lists and
    // settings of the wrong kind gives exactly what filling the gaps in place
    // gives, without moving the records around.
    normalize_in_place(document);
    return document;
}

Result<json> parse_data_text(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) {
        return fail(std::string(invalid_utf8_text));
    }
    Result<json> value = parse_json_text(bytes);
    if (!value) {
        return value;
    }
    if (!value->is_object()) {
        return fail(std::string(not_an_object_text));
    }
    if (std::optional<std::string> refusal = unsupported_schema(*value)) {
        return fail(std::move(*refusal));
    }
    return value;
}

}  // namespace quillmet::storage::testing
