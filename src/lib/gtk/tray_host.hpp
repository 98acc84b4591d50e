#pragma once

#include <utility>

#include "lib/tray_menu.hpp"
#include "shell/gtk/tray_icon.hpp"

namespace quillmet::gtk {

// The program's tray over the shell's status-notifier icon: the menu model,
// the reports and whether a panel shows it go through as they are.
class GtkTrayHost final : public TrayHost {
  public:
    explicit GtkTrayHost(shell::gtk::TrayIcon::Callbacks callbacks)
        : m_icon(std::move(callbacks)) {}

    Result<void> create_tray(const TrayModel& model) override { return m_icon.create_tray(model); }
    bool is_shown() const override { return m_icon.is_shown(); }

  private:
    shell::gtk::TrayIcon m_icon;
};

}  // namespace quillmet::gtk
