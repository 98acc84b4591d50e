/*
 * Builds the built-in starting document and reads a document's schema version.
 * build_default_document sets the top-level members: schema version, four projects, empty tasks
 * and sessions, three presets, settings and a null active timer. shared_default_document builds
 * that once and keeps it, and default_storage_data returns it by value. whole_schema_version reads
 * schemaVersion as a non-negative whole number, and unsupported_schema turns a version above
 * current_schema_version into refusal text.
 */
#include "storage/document.hpp"

#include <string>
#include <utility>

namespace quillmet::storage {
namespace {

using nlohmann::json;

// Numbers of the default document are unsigned integers, as the reader makes
// them from text, so a default document and one read back compare equal.
json unsigned_number(std::uint64_t value) { return json(value); }

// Each project holds only id, name and color here; build_default_document adds createdAt to all
// four afterwards.
json built_in_project(const char* id, const char* name, const char* color) {
    return json{{"id", id}, {"name", name}, {"color", color}};
}

// The four counts are stored as unsigned integers under workMin, shortBreakMin, longBreakMin and
// cycles; preset-classic, for example, gives 25, 5, 15 and 4.
json built_in_preset(const char* id, const char* name, std::uint64_t work,
                     std::uint64_t short_break, std::uint64_t long_break, std::uint64_t cycles) {
    return json{{"id", id},
                {"name", name},
                {"workMin", unsigned_number(work)},
                {"shortBreakMin", unsigned_number(short_break)},
                {"longBreakMin", unsigned_number(long_break)},
                {"cycles", unsigned_number(cycles)}};
}

// soundVolume is the only floating-point value; both goals go through unsigned_number, and the two
// avoided lists start empty.
json build_default_settings() {
    return json{{"dailyGoalMin", unsigned_number(240)},
                {"weeklyGoalMin", unsigned_number(1200)},
                {"theme", "system"},
                {"colorTheme", "aurora"},
                {"sound", true},
                {"soundVolume", 0.8},
                {"soundTone", "bell"},
                {"autoStartBreaks", false},
                {"autoStartWork", false},
                {"minimizeToTray", true},
                {"closeToTray", true},
                {"launchOnStartup", false},
                {"enableFocusRating", true},
                {"avoidedApps", json::array()},
                {"avoidedWebsites", json::array()},
                {"enableBlockerWarnings", false},
                {"focusModeHideAll", false}};
}

json build_default_document() {
    // Members are added by key, but nlohmann::json keeps object members in a std::map, so the
    // document's keys are sorted whatever order they are set in.
    json document = json::object();
    document["schemaVersion"] = unsigned_number(current_schema_version);
    document["projects"] = json::array({
        built_in_project("proj-deepwork", "Deep Work", "#8B5CF6"),
        built_in_project("proj-coding", "Desarrollo & Código", "#06B6D4"),
        built_in_project("proj-study", "Estudio & Lectura", "#10B981"),
        built_in_project("proj-admin", "Gestión & Tareas", "#F59E0B"),
    });
    document["tasks"] = json::array();
    document["sessions"] = json::array();
    document["presets"] = json::array({
        built_in_preset("preset-classic", "Pomodoro Clásico (25/5)", 25, 5, 15, 4),
        built_in_preset("preset-extended", "Ultra Focus (50/10)", 50, 10, 30, 3),
        built_in_preset("preset-quick", "Sprint Rápido (15/3)", 15, 3, 10, 4),
    });
    document["settings"] = build_default_settings();
    // activeTimer is present with a null value rather than left out of the document.
    document["activeTimer"] = nullptr;
    // Runs after the projects array is filled, so every built-in project receives the same
    // createdAt text in one pass.
    for (json& project : document["projects"]) {
        project["createdAt"] = "2024-01-01T00:00:00.000Z";
    }
    return document;
}

// Built once; every caller gets its own copy.
const json& shared_default_document() {
    // A function-local static is built on the first call only, with initialisation that is
    // thread-safe under the language rules.
    static const json document = build_default_document();
    return document;
}

}  // namespace

json default_storage_data() { return shared_default_document(); }

std::optional<std::uint64_t> whole_schema_version(const json& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    // The member map is used directly so that schemaVersion is looked up once with find.
    const json::object_t& members = document.get_ref<const json::object_t&>();
    auto found = members.find("schemaVersion");
    if (found == members.end()) {
        return std::nullopt;
    }
    const json* version = &found->second;
    // A version read from text arrives unsigned, so a file holding 2 returns 2 here.
    if (version->is_number_unsigned()) {
        return version->get<std::uint64_t>();
    }
    // Built in code rather than read, a non-negative whole number may be held
    // as a signed one; it is still a whole version number.
    if (version->is_number_integer()) {
        auto value = version->get<std::int64_t>();
        // A negative value such as -1 falls through to nullopt, as do a float like 2.0 and a
        // string such as "2".
        if (value >= 0) {
            return static_cast<std::uint64_t>(value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> unsupported_schema(const json& document) {
    std::optional<std::uint64_t> version = whole_schema_version(document);
    // Only a version above the current one is refused. With current 2, a document holding 3 gives
    // the prefix followed by "3". Versions 0 to 2, and missing, negative or fractional ones, give
    // nullopt.
    if (version && *version > current_schema_version) {
        return std::string(unsupported_schema_prefix) + std::to_string(*version);
    }
    return std::nullopt;
}

}  // namespace quillmet::storage
