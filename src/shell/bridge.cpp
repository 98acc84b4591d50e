#include "shell/bridge.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/json_depth.hpp"
#include "shell/permissions.hpp"
#include "shell/utf8.hpp"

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

namespace {

// Where the first byte at or after `from` that is not ASCII stands (`size`
// when there is none), eight bytes at a time: answers are megabytes long.
std::size_t next_non_ascii(const unsigned char* bytes, std::size_t from, std::size_t size) {
    constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
    std::size_t at = from;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if (word & high_bits) break;
    }
    while (at < size && bytes[at] < 0x80) ++at;
    return at;
}

void append_escape(std::string& out, std::uint32_t unit) {
    static constexpr char hex[] = "0123456789abcdef";
    const char escape[6] = {'\\',
                            'u',
                            hex[(unit >> 12) & 0xF],
                            hex[(unit >> 8) & 0xF],
                            hex[(unit >> 4) & 0xF],
                            hex[unit & 0xF]};
    out.append(escape, sizeof escape);
}

}  // namespace

std::string ascii_json_text(std::string text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = next_non_ascii(bytes, 0, size);
    if (at == size) return text;
    std::string out;
    out.reserve(size + size / 8);
    std::size_t copied = 0;
    while (at < size) {
        out.append(text, copied, at - copied);
        // A byte that starts no well-formed sequence, with what follows of a
        // sequence it begins, is one U+FFFD, as a decoder shows it.
        const Utf8Step step = utf8_step(text, at);
        std::uint32_t value = step.code_point.value_or(0xFFFD);
        if (value >= 0x10000) {
            value -= 0x10000;
            append_escape(out, 0xD800 + (value >> 10));
            append_escape(out, 0xDC00 + (value & 0x3FF));
        } else {
            append_escape(out, value);
        }
        copied = at + step.length;
        at = next_non_ascii(bytes, copied, size);
    }
    out.append(text, copied, size - copied);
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
