/*
 * Keeps the process-wide text table behind an atomic pointer and fills the "{}" places of its
 * patterns. Until a table is given, readers on any thread see the empty one.
 */
#include "shell/shell_texts.hpp"

#include <atomic>

namespace quillmet::shell {
namespace {

const ShellTexts no_texts{};
// Set once at start-up, read from any thread afterwards.
std::atomic<const ShellTexts*> texts_in_use{&no_texts};

}  // namespace

const ShellTexts& shell_texts() { return *texts_in_use.load(); }

void use_shell_texts(const ShellTexts& texts) { texts_in_use.store(&texts); }

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view* value = values.begin();
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t place = pattern.find("{}", at);
        if (place == std::string_view::npos) {
            text += pattern.substr(at);
            break;
        }
        text += pattern.substr(at, place - at);
        // A place with no value left becomes empty text: fill("{} of {}", {"3"}) gives "3 of ".
        if (value != values.end()) text += *value++;
        at = place + 2;
    }
    return text;
}

}  // namespace quillmet::shell
