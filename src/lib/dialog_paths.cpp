/*
 * Keeps, under one mutex, the set of paths chosen per window label and dialog kind, and answers
 * membership checks.
 */
#include "lib/dialog_paths.hpp"

namespace quillmet {

void DialogPathRecord::record(std::string_view window_label, shell::FileDialogKind kind,
                              std::string_view path) {
    std::lock_guard lock(m_mutex);
    // The set ignores a path that is recorded twice.
    m_paths[Key{std::string(window_label), kind}].emplace(path);
}

bool DialogPathRecord::was_chosen(std::string_view window_label, shell::FileDialogKind kind,
                                  std::string_view path) const {
    std::lock_guard lock(m_mutex);
    auto paths = m_paths.find(Key{std::string(window_label), kind});
    return paths != m_paths.end() && paths->second.contains(path);
}

}  // namespace quillmet
