#include "storage/stored_document.hpp"

#include <utility>

#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/member_reader.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

constexpr std::string_view record_lists[] = {"projects", "tasks", "sessions", "presets"};

bool is_array_text(const std::string& text) { return !text.empty() && text.front() == '['; }
bool is_object_text(const std::string& text) { return !text.empty() && text.front() == '{'; }

// Every storage state shares the defaults' members; their layout is made
// here, once, so that no two writes ever fill it at the same time.
const StoredDocument& shared_defaults() {
    static const StoredDocument document = [] {
        StoredDocument made = StoredDocument::from_value(default_storage_data());
        (void)made.pretty();
        return made;
    }();
    return document;
}

std::string escaped_key(std::string_view key) {
    std::string text;
    append_json_string(text, key);
    return text;
}

}  // namespace

Result<StoredDocument> StoredDocument::read(std::string_view bytes, std::size_t spare_after) {
    if (!is_valid_utf8(bytes)) {
        return fail(std::string(invalid_utf8_text));
    }
    Result<ReadMembers> read = read_member_texts(bytes, max_nesting_depth, spare_after);
    if (!read) {
        return std::unexpected(read.error());
    }
    if (!read->is_object) {
        return fail(std::string(not_an_object_text));
    }
    StoredDocument document;
    for (auto& [key, text] : read->members) {
        document.m_members.emplace(key, std::make_shared<const Member>(std::move(text)));
    }
    if (std::optional<std::string> refusal = document.unsupported_schema()) {
        return fail(std::move(*refusal));
    }
    return document;
}

StoredDocument StoredDocument::defaults() { return shared_defaults(); }

StoredDocument StoredDocument::from_value(const json& document) {
    StoredDocument stored;
    for (const auto& [key, value] : document.items()) {
        stored.set(key, dump(value));
    }
    return stored;
}

void StoredDocument::set(const std::string& key, std::string text) {
    m_members[key] = std::make_shared<const Member>(std::move(text));
}

void StoredDocument::set_member_text(const std::string& key, std::string text) {
    set(key, std::move(text));
}

std::optional<json> StoredDocument::member(std::string_view key) const {
    auto found = m_members.find(key);
    if (found == m_members.end()) {
        return std::nullopt;
    }
    return json::parse(found->second->compact);
}

json StoredDocument::to_value() const { return json::parse(compact()); }

std::optional<std::uint64_t> StoredDocument::whole_schema_version() const {
    std::optional<json> version = member("schemaVersion");
    if (!version) {
        return std::nullopt;
    }
    return storage::whole_schema_version(json{{"schemaVersion", std::move(*version)}});
}

std::optional<std::string> StoredDocument::unsupported_schema() const {
    std::optional<std::uint64_t> version = whole_schema_version();
    if (version && *version > current_schema_version) {
        return std::string(unsupported_schema_prefix) + std::to_string(*version);
    }
    return std::nullopt;
}

void StoredDocument::merge(json incoming) {
    if (!incoming.is_object()) {
        return;
    }
    for (auto& [key, value] : incoming.get_ref<json::object_t&>()) {
        if (key == "settings" && value.is_object()) {
            auto current = m_members.find(key);
            if (current == m_members.end()) {
                set(key, dump(value));
                continue;
            }
            if (is_object_text(current->second->compact)) {
                json settings = json::parse(current->second->compact);
                for (auto& [setting, setting_value] : value.get_ref<json::object_t&>()) {
                    settings[setting] = std::move(setting_value);
                }
                set(key, dump(settings));
                continue;
            }
        }
        set(key, dump(value));
    }
}

void StoredDocument::normalize() {
    const auto& defaults = shared_defaults().m_members;
    set("schemaVersion", std::to_string(current_schema_version));
    for (std::string_view list : record_lists) {
        auto found = m_members.find(list);
        if (found == m_members.end() || !is_array_text(found->second->compact)) {
            m_members.insert_or_assign(std::string(list), defaults.find(list)->second);
        }
    }
    auto settings = m_members.find("settings");
    if (settings == m_members.end() || !is_object_text(settings->second->compact)) {
        m_members.insert_or_assign("settings", defaults.find("settings")->second);
    } else {
        // The stored values win; only missing default keys are added, and a
        // settings object that lacks none keeps its text as it is.
        json stored = json::parse(settings->second->compact);
        json::object_t& values = stored.get_ref<json::object_t&>();
        bool added = false;
        const json default_settings = json::parse(defaults.find("settings")->second->compact);
        for (const auto& [key, value] : default_settings.get_ref<const json::object_t&>()) {
            added = values.try_emplace(key, value).second || added;
        }
        if (added) {
            set("settings", dump(stored));
        }
    }
    // A present active timer stays whatever its kind; only a missing one is
    // set to null.
    if (!m_members.contains("activeTimer")) {
        set("activeTimer", "null");
    }
}

std::size_t StoredDocument::compact_size() const {
    std::size_t size = 2;
    for (const auto& [key, member] : m_members) {
        size += escaped_key(key).size() + 2 + member->compact.size();
    }
    return size;
}

void StoredDocument::append_compact(std::string& out) const {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, member] : m_members) {
        if (!first) {
            out.push_back(',');
        }
        first = false;
        append_json_string(out, key);
        out.push_back(':');
        out.append(member->compact);
    }
    out.push_back('}');
}

std::string StoredDocument::compact() const {
    std::string text;
    text.reserve(compact_size());
    append_compact(text);
    return text;
}

std::string StoredDocument::pretty() const {
    if (m_members.empty()) {
        return "{}";
    }
    std::size_t size = 4;
    for (const auto& [key, member] : m_members) {
        if (!member->indented) {
            std::string indented;
            // The layout adds about a fifth to a long history's compact text.
            indented.reserve(member->compact.size() + member->compact.size() / 4);
            append_indented(indented, member->compact, 1);
            member->indented = std::make_shared<const std::string>(std::move(indented));
        }
        size += escaped_key(key).size() + 6 + member->indented->size();
    }
    std::string text;
    text.reserve(size);
    text += "{\n";
    bool first = true;
    for (const auto& [key, member] : m_members) {
        if (!first) {
            text += ",\n";
        }
        first = false;
        text += "  ";
        append_json_string(text, key);
        text += ": ";
        text += *member->indented;
    }
    text += "\n}";
    return text;
}

void append_indented(std::string& out, std::string_view compact, std::size_t level) {
    auto new_line = [&out](std::size_t depth) {
        out.push_back('\n');
        out.append(2 * depth, ' ');
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        switch (c) {
            case '"':
                // Strings go out as they are, structure characters and all.
                i = end_of_json_string(compact, i) - 1;
                break;
            case '{':
            case '[': {
                out.append(compact, run, i + 1 - run);
                const char closing = c == '{' ? '}' : ']';
                if (i + 1 < compact.size() && compact[i + 1] == closing) {
                    out.push_back(closing);  // an empty one stays on its line
                    ++i;
                } else {
                    new_line(++level);
                }
                run = i + 1;
                break;
            }
            case '}':
            case ']':
                out.append(compact, run, i - run);
                new_line(--level);
                out.push_back(c);
                run = i + 1;
                break;
            case ',':
                out.append(compact, run, i + 1 - run);
                new_line(level);
                run = i + 1;
                break;
            case ':':
                out.append(compact, run, i - run);
                out += ": ";
                run = i + 1;
                break;
            default:
                break;
        }
    }
    out.append(compact, run, std::string_view::npos);
}

}  // namespace quillmet::storage
