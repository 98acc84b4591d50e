#include "shell/parked_answers.hpp"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace quillmet::shell {
namespace {

// The number of a path that `park` made, or none for any other text.
std::optional<unsigned long long> number_of(std::string_view path) {
    if (!path.starts_with(parked_answer_prefix)) return std::nullopt;
    const std::string_view digits = path.substr(parked_answer_prefix.size());
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Only the one spelling park gives: no sign, no leading zero.
    if (digits != std::to_string(number)) return std::nullopt;
    return number;
}

}  // namespace

std::string ParkedAnswers::park(std::string_view view_label, std::string envelope) {
    const unsigned long long number = ++m_last_number;
    m_answers.emplace(number, Answer{std::string(view_label), std::move(envelope)});
    // Pages read their answers at once, so this many unread means some page
    // is gone without its view saying so; the oldest are dropped.
    while (m_answers.size() > max_unread) m_answers.erase(m_answers.begin());
    return std::string(parked_answer_prefix) + std::to_string(number);
}

std::vector<std::string> ParkedAnswers::park_in_parts(std::string_view view_label,
                                                      std::string envelope) {
    std::vector<std::string> paths;
    for (std::string& part :
         split_between_characters(envelope, parked_part_count(envelope.size()))) {
        paths.push_back(park(view_label, std::move(part)));
    }
    return paths;
}

std::optional<std::string> ParkedAnswers::take(std::string_view path, std::string_view view_label) {
    const auto number = number_of(path);
    if (!number) return std::nullopt;
    auto found = m_answers.find(*number);
    if (found == m_answers.end() || found->second.view_label != view_label) return std::nullopt;
    std::string envelope = std::move(found->second.envelope);
    m_answers.erase(found);
    return envelope;
}

void ParkedAnswers::drop_view(std::string_view view_label) {
    std::erase_if(m_answers,
                  [&](const auto& entry) { return entry.second.view_label == view_label; });
}

std::size_t parked_part_count(std::size_t size) {
    return std::clamp<std::size_t>((size + parked_part_size - 1) / parked_part_size, 1,
                                   max_parked_parts);
}

std::vector<std::string> split_between_characters(std::string_view text, std::size_t parts) {
    std::vector<std::string> pieces;
    parts = std::max<std::size_t>(parts, 1);
    std::size_t from = 0;
    for (std::size_t piece = 1; piece <= parts && from < text.size(); ++piece) {
        std::size_t to = piece == parts ? text.size() : text.size() * piece / parts;
        // A continuation byte (10xxxxxx) never starts a piece.
        while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
        if (to > from) pieces.emplace_back(text.substr(from, to - from));
        from = to;
    }
    if (pieces.empty()) pieces.emplace_back();
    return pieces;
}

std::string parked_envelope(std::string_view path) {
    return nlohmann::json{{"fetch", std::string(path)}}.dump();
}

std::string parked_envelope(const std::vector<std::string>& paths) {
    if (paths.size() == 1) return parked_envelope(paths.front());
    return nlohmann::json{{"fetch", paths}}.dump();
}

}  // namespace quillmet::shell
