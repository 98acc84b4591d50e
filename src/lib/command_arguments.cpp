/*
 * Turns a command's JSON body into typed arguments, and every failure becomes one "invalid args"
 * error that names the key and the command. Each public method of ArgumentReader first calls
 * lookup, which refuses a raw-bytes body and treats a non-object body as having no keys. The
 * method then checks the value's type or passes it to a dedicated reader. The list-change readers
 * go through the nested shape depth first and stop at the first bad field. They build up a path
 * such as "steps[1]" and "removed[0]" by wrapping each inner error in field_reason at each level.
 */
#include "lib/command_arguments.hpp"

#include "lib/json_reasons.hpp"

namespace quillmet {
namespace {

using nlohmann::json;

// A position in a list: a whole number from 0.
Result<std::size_t> read_position(const json& value) {
    // Integers of either signedness pass; floating values such as 1.0 are refused here.
    if (!value.is_number_integer()) {
        return fail(type_reason("a whole number", value));
    }
    // A signed negative, for example -1, is refused as "out of range"; non-negative values then
    // read safely as unsigned.
    if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0) {
        return fail("out of range");
    }
    return static_cast<std::size_t>(value.get<std::uint64_t>());
}

// The member `field` of `object`, which must be there and of the type.
Result<const json*> member_of(const json& object, std::string_view field, json::value_t type,
                              std::string_view type_name) {
    auto found = object.find(std::string(field));
    if (found == object.end()) {
        return fail(missing_field_reason(field));
    }
    // The match must be exact, so for "base" a number or null is reported as a type error, not as
    // missing.
    if (found->type() != type) {
        return fail(field_reason(field, type_reason(type_name, *found)));
    }
    // Points into `object`, so it is valid only while that JSON value lives.
    return &*found;
}

Result<storage::ListStep> read_list_step(const json& value) {
    if (!value.is_object()) {
        return fail(type_reason("object", value));
    }
    storage::ListStep step;
    auto removed = member_of(value, "removed", json::value_t::array, "array");
    if (!removed) return std::unexpected(removed.error());
    for (std::size_t i = 0; i < (*removed)->size(); ++i) {
        auto position = read_position((**removed)[i]);
        if (!position) {
            return fail(
                field_reason("removed[" + std::to_string(i) + "]", position.error().message));
        }
        step.removed.push_back(*position);
    }
    auto added = member_of(value, "added", json::value_t::array, "array");
    if (!added) return std::unexpected(added.error());
    for (std::size_t i = 0; i < (*added)->size(); ++i) {
        const json& pair = (**added)[i];
        const std::string field = "added[" + std::to_string(i) + "]";
        // A non-array gets a type reason; an array of the wrong size gets its element count, for
        // example "has 3 elements".
        if (!pair.is_array() || pair.size() != 2) {
            return fail(field_reason(field, pair.is_array()
                                                ? "must be [position, record], but has " +
                                                      std::to_string(pair.size()) + " elements"
                                                : type_reason("array", pair)));
        }
        auto position = read_position(pair[0]);
        if (!position) {
            return fail(field_reason(field + "[0]", position.error().message));
        }
        // The record is stored as any JSON value; its content is not checked.
        step.added.emplace_back(*position, pair[1]);
    }
    return step;
}

Result<storage::ListChange> read_list_change(const json& value) {
    if (!value.is_object()) {
        return fail(type_reason("object", value));
    }
    storage::ListChange change;
    // Fields are checked in the order base, revision, steps, and the first failure is the one
    // reported.
    auto base = member_of(value, "base", json::value_t::string, "string");
    if (!base) return std::unexpected(base.error());
    change.base = (*base)->get<std::string>();
    auto revision = member_of(value, "revision", json::value_t::string, "string");
    if (!revision) return std::unexpected(revision.error());
    change.revision = (*revision)->get<std::string>();
    auto steps = member_of(value, "steps", json::value_t::array, "array");
    if (!steps) return std::unexpected(steps.error());
    for (std::size_t i = 0; i < (*steps)->size(); ++i) {
        auto step = read_list_step((**steps)[i]);
        if (!step) {
            return fail(field_reason("steps[" + std::to_string(i) + "]", step.error().message));
        }
        change.steps.push_back(std::move(*step));
    }
    return change;
}

}  // namespace

Error invalid_arguments(std::string_view key, std::string_view command, std::string_view reason) {
    return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                 "`: " + std::string(reason)};
}

std::unexpected<Error> ArgumentReader::refuse(std::string_view key, std::string_view reason) const {
    return std::unexpected(invalid_arguments(key, m_command, reason));
}

Result<const nlohmann::json*> ArgumentReader::lookup(std::string_view key, bool required) const {
    const auto* json = std::get_if<nlohmann::json>(&m_body);
    // A raw body is refused even for optional keys, before the required flag is consulted.
    if (!json) {
        return refuse(key, "expected a JSON value for key '" + std::string(key) +
                               "', but the call carried raw bytes");
    }
    // A body that is not an object, such as an array or null, falls through to the missing-key
    // path.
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
    // Required: a missing key is an error, and an empty string is returned unchanged.
    auto value = lookup(key, true);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_string()) {
        return refuse(key, type_reason("string", **value));
    }
    return (*value)->get<std::string>();
}

Result<nlohmann::json> ArgumentReader::any(std::string_view key) {
    auto value = lookup(key, true);
    if (!value) return std::unexpected(value.error());
    // Moves from the value inside the referenced body, so a later read of the same key sees the
    // moved-from value.
    return std::move(*const_cast<nlohmann::json*>(*value));
}

Result<std::optional<bool>> ArgumentReader::optional_flag(std::string_view key) const {
    auto value = lookup(key, false);
    if (!value) return std::unexpected(value.error());
    // A missing key and an explicit null both mean "not given"; any other non-boolean, such as 0,
    // is refused.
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
    // The payload reader's own reason, such as "invalid length 2 ...", is kept and wrapped with
    // the key and command.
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

Result<storage::ListChanges> ArgumentReader::optional_list_changes(std::string_view key) const {
    auto value = lookup(key, false);
    if (!value) return std::unexpected(value.error());
    storage::ListChanges changes;
    // Absence yields an empty map instead of an error, so callers need not tell "none" from
    // "empty".
    if (*value == nullptr || (*value)->is_null()) {
        return changes;
    }
    if (!(*value)->is_object()) {
        return refuse(key, type_reason("object", **value));
    }
    // Lists are visited in the object's key order, and the first list whose change fails is named
    // in the error.
    for (const auto& [list, body] : (*value)->items()) {
        auto change = read_list_change(body);
        if (!change) {
            return refuse(key, field_reason(list, change.error().message));
        }
        changes.emplace(list, std::move(*change));
    }
    return changes;
}

Result<storage::ListRevisions> ArgumentReader::optional_revisions(std::string_view key) const {
    auto value = lookup(key, false);
    if (!value) return std::unexpected(value.error());
    storage::ListRevisions revisions;
    if (*value == nullptr || (*value)->is_null()) {
        return revisions;
    }
    if (!(*value)->is_object()) {
        return refuse(key, type_reason("object", **value));
    }
    for (const auto& [list, revision] : (*value)->items()) {
        // Every revision must be a string; a number or null under any list name refuses the whole
        // argument.
        if (!revision.is_string()) {
            return refuse(key, field_reason(list, type_reason("string", revision)));
        }
        revisions.emplace(list, revision.get<std::string>());
    }
    return revisions;
}

}  // namespace quillmet
