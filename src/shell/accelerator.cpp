/*
 * Parses shortcut text such as "Ctrl+Shift+K" into modifier bits plus an X keysym, and renders the
 * result in two text forms. Names match without regard to case, and parsing rejects empty parts,
 * repeated modifiers, unknown keys, a key not written last, typing keys without a modifier other
 * than Shift, and Ctrl+Alt with F1 to F12. The rendering always writes the modifiers in the order
 * Control, Alt, Shift, Super, whatever order the input used.
 */
#include "shell/accelerator.hpp"
#include "shell/shell_texts.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace quillmet::shell {
namespace {

std::string lower(std::string_view text) {
    // ASCII lower-casing through unsigned char, so bytes above 127 stay valid arguments to
    // tolower; "CTRL" becomes "ctrl".
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

struct ModifierName {
    std::string_view name;
    unsigned bit;
};

// Several spellings share one bit: the "command or control" forms give Control, while "command"
// and "cmd" alone give Super.
constexpr std::array modifier_names = {
    ModifierName{"commandorcontrol", modifier_control},
    ModifierName{"commandorctrl", modifier_control},
    ModifierName{"cmdorctrl", modifier_control},
    ModifierName{"cmdorcontrol", modifier_control},
    ModifierName{"control", modifier_control},
    ModifierName{"ctrl", modifier_control},
    ModifierName{"alt", modifier_alt},
    ModifierName{"option", modifier_alt},
    ModifierName{"shift", modifier_shift},
    ModifierName{"super", modifier_super},
    ModifierName{"meta", modifier_super},
    ModifierName{"command", modifier_super},
    ModifierName{"cmd", modifier_super},
};

// None means the token is not a modifier, and the caller then tries it as a key.
std::optional<unsigned> modifier_bit(std::string_view token) {
    const std::string name = lower(token);
    for (const auto& modifier : modifier_names) {
        if (modifier.name == name) return modifier.bit;
    }
    return std::nullopt;
}

// How a key may be used: keys that type something need a real modifier.
enum class KeyKind { typing, standalone };

struct KeyName {
    std::string_view name;
    std::string_view keysym;
    KeyKind kind;
};

// Typing keys need a modifier other than Shift; standalone keys may be bound with no modifier at
// all. Both word and symbol spellings are listed, so "plus" and "+" give the same keysym.
constexpr std::array key_names = {
    KeyName{"space", "space", KeyKind::typing},
    KeyName{"enter", "Return", KeyKind::typing},
    KeyName{"return", "Return", KeyKind::typing},
    KeyName{"tab", "Tab", KeyKind::typing},
    KeyName{"escape", "Escape", KeyKind::typing},
    KeyName{"esc", "Escape", KeyKind::typing},
    KeyName{"backspace", "BackSpace", KeyKind::typing},
    KeyName{"delete", "Delete", KeyKind::typing},
    KeyName{"del", "Delete", KeyKind::typing},
    KeyName{"insert", "Insert", KeyKind::typing},
    KeyName{"ins", "Insert", KeyKind::typing},
    KeyName{"home", "Home", KeyKind::typing},
    KeyName{"end", "End", KeyKind::typing},
    KeyName{"pageup", "Page_Up", KeyKind::typing},
    KeyName{"pagedown", "Page_Down", KeyKind::typing},
    KeyName{"up", "Up", KeyKind::typing},
    KeyName{"arrowup", "Up", KeyKind::typing},
    KeyName{"down", "Down", KeyKind::typing},
    KeyName{"arrowdown", "Down", KeyKind::typing},
    KeyName{"left", "Left", KeyKind::typing},
    KeyName{"arrowleft", "Left", KeyKind::typing},
    KeyName{"right", "Right", KeyKind::typing},
    KeyName{"arrowright", "Right", KeyKind::typing},
    KeyName{"plus", "plus", KeyKind::typing},
    KeyName{"+", "plus", KeyKind::typing},
    KeyName{"minus", "minus", KeyKind::typing},
    KeyName{"-", "minus", KeyKind::typing},
    KeyName{"equal", "equal", KeyKind::typing},
    KeyName{"=", "equal", KeyKind::typing},
    KeyName{"comma", "comma", KeyKind::typing},
    KeyName{",", "comma", KeyKind::typing},
    KeyName{"period", "period", KeyKind::typing},
    KeyName{".", "period", KeyKind::typing},
    KeyName{"slash", "slash", KeyKind::typing},
    KeyName{"/", "slash", KeyKind::typing},
    KeyName{"backslash", "backslash", KeyKind::typing},
    KeyName{"\\", "backslash", KeyKind::typing},
    KeyName{"semicolon", "semicolon", KeyKind::typing},
    KeyName{";", "semicolon", KeyKind::typing},
    KeyName{"quote", "apostrophe", KeyKind::typing},
    KeyName{"'", "apostrophe", KeyKind::typing},
    KeyName{"backquote", "grave", KeyKind::typing},
    KeyName{"`", "grave", KeyKind::typing},
    KeyName{"bracketleft", "bracketleft", KeyKind::typing},
    KeyName{"[", "bracketleft", KeyKind::typing},
    KeyName{"bracketright", "bracketright", KeyKind::typing},
    KeyName{"]", "bracketright", KeyKind::typing},
    KeyName{"printscreen", "Print", KeyKind::standalone},
    KeyName{"pause", "Pause", KeyKind::standalone},
    KeyName{"scrolllock", "Scroll_Lock", KeyKind::standalone},
    KeyName{"mediaplaypause", "XF86AudioPlay", KeyKind::standalone},
    KeyName{"mediastop", "XF86AudioStop", KeyKind::standalone},
    KeyName{"medianexttrack", "XF86AudioNext", KeyKind::standalone},
    KeyName{"mediaprevtrack", "XF86AudioPrev", KeyKind::standalone},
    KeyName{"audiovolumeup", "XF86AudioRaiseVolume", KeyKind::standalone},
    KeyName{"volumeup", "XF86AudioRaiseVolume", KeyKind::standalone},
    KeyName{"audiovolumedown", "XF86AudioLowerVolume", KeyKind::standalone},
    KeyName{"volumedown", "XF86AudioLowerVolume", KeyKind::standalone},
    KeyName{"audiovolumemute", "XF86AudioMute", KeyKind::standalone},
    KeyName{"volumemute", "XF86AudioMute", KeyKind::standalone},
};

struct ResolvedKey {
    std::string keysym;
    KeyKind kind;
};

std::optional<ResolvedKey> resolve_key(std::string_view token) {
    const std::string name = lower(token);
    // Checks run in this order: single letter or digit, then function keys, then the table. "+" is
    // one character but not alphanumeric, so it reaches the table and gives "plus"; "f" alone is a
    // letter.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        // Letter keysyms are the lower-case letters; Shift is a modifier of its own.
        return ResolvedKey{name, KeyKind::typing};
    }
    // "f5" gives "F5"; "f0", "f05", "f25" and "f100" are rejected here and then fail the table
    // too.
    if (name.size() >= 2 && name[0] == 'f') {
        const std::string_view digits = std::string_view(name).substr(1);
        if (std::all_of(digits.begin(), digits.end(),
                        [](unsigned char c) { return std::isdigit(c); }) &&
            digits.size() <= 2 && digits[0] != '0') {
            // At most two digits, so stoi cannot overflow.
            const int number = std::stoi(std::string(digits));
            if (number >= 1 && number <= 24) {
                return ResolvedKey{"F" + std::string(digits), KeyKind::standalone};
            }
        }
    }
    // Keypad keys are left out: their keysyms depend on NumLock, and the X
    // grab of several of them with Ctrl and Alt is refused or taken by the
    // server.
    for (const auto& key : key_names) {
        if (key.name == name) return ResolvedKey{std::string(key.keysym), key.kind};
    }
    return std::nullopt;
}

// Splits at "+", keeping a "+" that is itself the key ("Ctrl++").
std::vector<std::string_view> split_parts(std::string_view text) {
    // Traces: "Ctrl+K" gives "Ctrl" and "K"; "Ctrl++" gives "Ctrl" and "+"; "Ctrl+" gives "Ctrl"
    // and an empty part, because the loop runs once more with start equal to the size. "Ctrl++K"
    // gives an empty part, since "+K" is not a lone "+".
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t plus = text.find('+', start);
        if (plus == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        if (plus == start && trim(text.substr(start)) == "+") {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, plus - start));
        start = plus + 1;
    }
    return parts;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
    // A blank text gets its own message before splitting.
    if (trim(text).empty()) return fail(std::string(shell_texts().shortcut_empty));

    Accelerator accelerator;
    std::optional<ResolvedKey> key;
    for (std::string_view raw : split_parts(text)) {
        const std::string_view part = trim(raw);
        if (part.empty()) return fail(fill(shell_texts().shortcut_empty_part, {text}));
        // Any part after the key fails, so a key must come last: "K+Ctrl" fails at "Ctrl".
        if (key) return fail(fill(shell_texts().shortcut_two_keys, {text}));
        if (auto bit = modifier_bit(part)) {
            // "Ctrl+Control+K" fails here, since both names set the same bit.
            if (accelerator.modifiers & *bit) {
                return fail(fill(shell_texts().shortcut_modifier_twice, {part, text}));
            }
            accelerator.modifiers |= *bit;
            continue;
        }
        key = resolve_key(part);
        if (!key) {
            return fail(fill(shell_texts().shortcut_unknown_key, {part, text}));
        }
    }
    if (!key) return fail(fill(shell_texts().shortcut_only_modifiers, {text}));
    // Shift does not count: "Shift+A" would still type a letter and fails, while "Alt+A" passes.
    const unsigned typing_guard = accelerator.modifiers & ~static_cast<unsigned>(modifier_shift);
    if (key->kind == KeyKind::typing && typing_guard == 0) {
        return fail(fill(shell_texts().shortcut_needs_modifier, {text}));
    }
    // X servers turn Ctrl+Alt+F1..F12 into a switch of virtual terminal, so
    // a grab of it would be accepted and then never fire.
    const bool function_key = key->keysym.size() >= 2 && key->keysym[0] == 'F' &&
                              std::isdigit(static_cast<unsigned char>(key->keysym[1])) &&
                              std::stoi(key->keysym.substr(1)) <= 12;
    const unsigned control_alt = modifier_control | modifier_alt;
    // "Ctrl+Alt+F3" fails, while "Ctrl+F3" and "Ctrl+Alt+F13" pass.
    if (function_key && (accelerator.modifiers & control_alt) == control_alt) {
        return fail(fill(shell_texts().shortcut_reserved, {text}));
    }
    accelerator.key = std::move(key->keysym);
    return accelerator;
}

namespace {

// The modifiers' words in one reader's form, in the fixed order.
struct ModifierWords {
    std::string_view control;
    std::string_view alt;
    std::string_view shift;
    std::string_view super;
};

// For "shift+ctrl+k" this gives "<Ctrl><Shift>k" in the keybinder form and "CTRL+SHIFT+k" in the
// portal form.
std::string text_with(const Accelerator& accelerator, const ModifierWords& words) {
    std::string text;
    if (accelerator.modifiers & modifier_control) text += words.control;
    if (accelerator.modifiers & modifier_alt) text += words.alt;
    if (accelerator.modifiers & modifier_shift) text += words.shift;
    if (accelerator.modifiers & modifier_super) text += words.super;
    text += accelerator.key;
    return text;
}

}  // namespace

// The angle-bracket form; the key is the keysym as resolved, such as "F5" or "k".
std::string keybinder_text(const Accelerator& accelerator) {
    return text_with(accelerator, {"<Ctrl>", "<Alt>", "<Shift>", "<Super>"});
}

// The portal form, where Super is written as "LOGO+".
std::string portal_trigger_text(const Accelerator& accelerator) {
    return text_with(accelerator, {"CTRL+", "ALT+", "SHIFT+", "LOGO+"});
}

}  // namespace quillmet::shell
