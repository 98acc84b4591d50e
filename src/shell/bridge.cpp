#include "shell/bridge.hpp"

#include <algorithm>
#include <cstdint>

#include "base/json_depth.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell {
namespace {

// What follows the scheme in the application's origin: its only host.
constexpr std::string_view origin_after_scheme = "://localhost";

std::unexpected<Error> refuse_message(std::string_view reason) {
    return fail("invalid bridge message: " + std::string(reason));
}

}  // namespace

Result<void> allow_event_module_only(std::string_view, std::string_view operation) {
    if (module_of(operation) == "event") return {};
    return std::unexpected(command_not_allowed(operation));
}

Result<nlohmann::json> parse_limited_json(std::string_view text, std::size_t max_depth) {
    if (offset_beyond_depth(text, max_depth) < text.size()) {
        return fail("nesting deeper than " + std::to_string(max_depth) + " levels");
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return fail(error.what());
    }
}

Result<BridgeRequest> read_bridge_message(std::string_view json_text) {
    auto parsed = parse_limited_json(json_text);
    if (!parsed) return refuse_message(parsed.error().message);
    if (!parsed->is_object()) return refuse_message("the message must be an object");

    auto command = parsed->find("cmd");
    if (command == parsed->end() || !command->is_string() ||
        command->get_ref<const std::string&>().empty()) {
        return refuse_message("`cmd` must be a non-empty string");
    }
    BridgeRequest request;
    request.command = command->get<std::string>();

    // Arguments of another type are read as an object without keys, so a
    // call still meets the permission check and its command's own reader,
    // with their texts, before anything refuses its arguments.
    auto args = parsed->find("args");
    if (args != parsed->end() && args->is_object()) {
        request.args = std::move(*args);
    }
    return request;
}

std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string success_envelope(std::string value_json) {
    constexpr std::string_view prefix = R"({"ok":true,"value":)";
    if (value_json.capacity() < value_json.size() + prefix.size() + 1) {
        value_json.reserve(value_json.size() + prefix.size() + 1);
    }
    // Within its capacity the text only moves along its own buffer.
    value_json.insert(0, prefix);
    value_json += '}';
    return value_json;
}

std::string ascii_json_text(std::string text) {
    const auto first = std::ranges::find_if(
        text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (first == text.end()) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    out.append(text.begin(), first);
    static constexpr char hex[] = "0123456789abcdef";
    auto unit = [&out](std::uint32_t value) {
        out += "\\u";
        out += hex[(value >> 12) & 0xF];
        out += hex[(value >> 8) & 0xF];
        out += hex[(value >> 4) & 0xF];
        out += hex[value & 0xF];
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = static_cast<std::size_t>(first - text.begin()); i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Length and lowest value of the sequence this byte leads; anything
        // else (a stray continuation byte, an overlong or cut sequence, a
        // surrogate) is one replacement character, as a decoder shows it.
        std::size_t length = 0;
        std::uint32_t value = 0;
        std::uint32_t lowest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, value = lead & 0x1F, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, value = lead & 0x0F, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, value = lead & 0x07, lowest = 0x10000;
        }
        bool valid = length != 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        valid = valid && value >= lowest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        if (!valid) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        if (value >= 0x10000) {
            value -= 0x10000;
            unit(0xD800 + (value >> 10));
            unit(0xDC00 + (value & 0x3FF));
        } else {
            unit(value);
        }
        i += length;
    }
    return out;
}

std::string error_envelope(std::string_view message) {
    return R"({"ok":false,"error":)" + dump_json(nlohmann::json(std::string(message))) + '}';
}

std::string application_origin(std::string_view scheme) {
    return std::string(scheme) + std::string(origin_after_scheme);
}

bool is_application_address(std::string_view scheme, std::string_view uri) {
    if (scheme.empty() || !uri.starts_with(scheme)) return false;
    std::string_view rest = uri.substr(scheme.size());
    if (!rest.starts_with(origin_after_scheme)) return false;
    rest.remove_prefix(origin_after_scheme.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_valid_event_name(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    return std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

std::string_view module_of(std::string_view command) {
    if (!is_builtin_operation(command)) return {};
    return command.substr(0, command.find(':'));
}

std::string_view operation_of(std::string_view command) {
    if (!is_builtin_operation(command)) return {};
    return command.substr(command.find(':') + 1);
}

}  // namespace quillmet::shell
