#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "shell/file_dialog.hpp"

namespace quillmet {

// The files the user picked in the program's own open and save dialogs, per
// window and per kind of dialog, for this run. The file commands serve only
// these paths, each for what it was chosen for, so a page (or anything that
// gets to run script in it) can neither read or overwrite other files of the
// user by naming them, nor overwrite a file the user chose to import.
class DialogPathRecord {
  public:
    void record(std::string_view window_label, shell::FileDialogKind kind, std::string_view path);
    bool was_chosen(std::string_view window_label, shell::FileDialogKind kind,
                    std::string_view path) const;

  private:
    using Key = std::pair<std::string, shell::FileDialogKind>;
    mutable std::mutex m_mutex;
    std::map<Key, std::set<std::string, std::less<>>> m_paths;
};

}  // namespace quillmet
