#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace quillmet {

// The files the user picked in the program's own open and save dialogs, per
// window, for this run. The file commands serve only these paths, so a page
// (or anything that gets to run script in it) cannot read or overwrite other
// files of the user by naming them.
class DialogPathRecord {
  public:
    void record(std::string_view window_label, std::string_view path);
    bool was_chosen(std::string_view window_label, std::string_view path) const;

  private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> m_paths;
};

}  // namespace quillmet
