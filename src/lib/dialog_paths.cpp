#include "lib/dialog_paths.hpp"

namespace quillmet {

void DialogPathRecord::record(std::string_view window_label, std::string_view path) {
    std::lock_guard lock(m_mutex);
    auto [window, inserted] = m_paths.try_emplace(std::string(window_label));
    window->second.emplace(path);
}

bool DialogPathRecord::was_chosen(std::string_view window_label, std::string_view path) const {
    std::lock_guard lock(m_mutex);
    auto window = m_paths.find(window_label);
    return window != m_paths.end() && window->second.contains(path);
}

}  // namespace quillmet
