/*
 * Runs system-wide shortcuts and reports their presses and releases to the view that registered
 * them. On X11, `register_shortcuts` checks each text against the keymap (`prepare`) and grabs it
 * through keybinder. Keybinder's callback `on_key` reports the press, while a root-window GDK
 * filter, `on_root_event`, matches key releases by keycode. Under Wayland, `handle` first probes
 * the portal, then `register_through_portal` binds the texts one at a time; portal press and
 * release events arrive through the constructor's lambdas. All bindings live in `m_bindings`, a
 * `std::list`, so the element addresses given to keybinder stay put. `unbind` releases either
 * kind, and each binding's `held` flag pairs presses with releases.
 */
#include "shell/gtk/global_shortcut_module.hpp"
#include "shell/shell_texts.hpp"

#include <algorithm>
#include <optional>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

#include "shell/accelerator.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {
namespace {

using nlohmann::json;

// Sets keybinder up once per process, on the first registration.
void ensure_keybinder() {
    static bool initialised = false;
    if (initialised) return;
    keybinder_init();
    // In the default "cooked" mode a binding with Shift is accepted and then
    // never fires.
    keybinder_set_use_cooked_accelerators(FALSE);
    initialised = true;
}

// `data` is the `m_bindings` element registered in `register_shortcuts`. It stays valid because
// `unbind` removes the grab before it erases the element.
void on_key(const char*, void* data) {
    auto* binding = static_cast<GlobalShortcutModule::Binding*>(data);
    try {
        binding->owner->key_pressed(*binding);
    } catch (...) {
        // Nothing may escape into the grab library's event filter.
    }
}

// Sees X events on the root window but acts only on `KeyRelease`. It returns `GDK_FILTER_CONTINUE`
// for every event, so GDK still handles them.
GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* event = static_cast<XEvent*>(native);
    if (event->type == KeyRelease) {
        try {
            static_cast<GlobalShortcutModule*>(data)->key_released(
                static_cast<int>(event->xkey.keycode));
        } catch (...) {
        }
    }
    return GDK_FILTER_CONTINUE;
}

// Under Wayland the program runs through XWayland, where a key grab sees the
// keys only while one of the session's X11 windows has the focus: from a
// native window the shortcut would silently do nothing. The session type
// says so, and so does a Wayland display beside the X one (a session
// started without the type set).
bool wayland_session() {
    const char* type = g_getenv("XDG_SESSION_TYPE");
    // Compared without case, so "Wayland" counts too.
    if (type && g_ascii_strcasecmp(type, "wayland") == 0) return true;
    const char* wayland_display = g_getenv("WAYLAND_DISPLAY");
    // An empty WAYLAND_DISPLAY counts as unset.
    return wayland_display && *wayland_display;
}

// Why no shortcut can be had in this session at all, if that is so.
std::optional<std::string> session_refusal() {
    GdkDisplay* display = gdk_display_get_default();
    // Refused when there is no display, when the display is not X11, or when the session looks
    // like Wayland.
    if (!display || !GDK_IS_X11_DISPLAY(display) || wayland_session()) {
        return std::string(shell_texts().shortcuts_need_x11);
    }
    return std::nullopt;
}

// Unlike the dialog arguments, a missing key is an error here. An empty list is accepted, and the
// operation then binds or releases nothing.
Result<std::vector<std::string>> read_shortcuts(const json& args, std::string_view command) {
    const auto refuse = [&](std::string_view reason) {
        return fail("invalid args `shortcuts` for command `" + std::string(command) +
                    "`: " + std::string(reason));
    };
    if (!args.is_object() || !args.contains("shortcuts")) {
        return refuse("missing field `shortcuts`");
    }
    const json& list = args.at("shortcuts");
    if (!list.is_array()) return refuse("expected a list of texts");
    std::vector<std::string> texts;
    for (const json& entry : list) {
        if (!entry.is_string()) return refuse("expected a list of texts");
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

}  // namespace

// Portal events carry the keystring id that `register_through_portal` bound with. Only portal
// bindings are matched, so an X grab with the same keystring is never fired from here.
GlobalShortcutModule::GlobalShortcutModule(ViewEventSink send_event, std::string_view portal_name)
    : m_send_event(std::move(send_event)),
      m_portal(ShortcutPortal::Events{
                   .activated =
                       [this](const std::string& id) {
                           for (auto& binding : m_bindings) {
                               if (binding.through_portal && binding.keystring == id) {
                                   key_pressed(binding);
                               }
                           }
                       },
                   .deactivated =
                       [this](const std::string& id) {
                           for (auto& binding : m_bindings) {
                               if (binding.through_portal && binding.keystring == id) {
                                   released(binding);
                               }
                           }
                       },
               },
               portal_name) {}

// Grabs and portal bindings are let go first; the root filter was given `this`, so it is removed
// before the object goes.
GlobalShortcutModule::~GlobalShortcutModule() {
    unregister_all();
    if (m_filter_installed) {
        gdk_window_remove_filter(gdk_get_default_root_window(), on_root_event, this);
    }
}

Result<GlobalShortcutModule::Binding> GlobalShortcutModule::prepare(const std::string& text,
                                                                    std::string_view label) {
    // Checks run in the order parse, session, key name, layout, Shift, duplicate, and the first
    // failure is returned.
    auto accelerator = parse_accelerator(text);
    if (!accelerator) return std::unexpected(accelerator.error());

    if (auto refusal = session_refusal()) return fail(std::move(*refusal));
    GdkDisplay* display = gdk_display_get_default();
    const guint keyval = gdk_keyval_from_name(accelerator->key.c_str());
    // An unknown key name maps to VoidSymbol or 0.
    if (keyval == GDK_KEY_VoidSymbol || keyval == 0) {
        return fail(fill(shell_texts().shortcut_key_unknown, {accelerator->key}));
    }
    GdkKeymapKey* keys = nullptr;
    gint key_count = 0;
    // Every keycode that can type the keysym is kept, because releases are matched by keycode.
    if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                           &key_count) ||
        key_count == 0) {
        g_free(keys);
        return fail(fill(shell_texts().shortcut_key_not_on_layout, {text}));
    }
    Binding binding;
    binding.owner = this;
    binding.text = text;
    binding.keystring = keybinder_text(*accelerator);
    binding.label = std::string(label);
    bool unshifted = false;
    for (gint index = 0; index < key_count; ++index) {
        binding.keycodes.push_back(static_cast<int>(keys[index].keycode));
        // Level 0 in group 0 means the symbol is typed with no modifier on the first layout group.
        if (keys[index].level == 0 && keys[index].group == 0) unshifted = true;
    }
    g_free(keys);
    // A symbol that needs Shift on this layout would be grabbed on a key
    // that types something else without it.
    if (!unshifted) {
        return fail(fill(shell_texts().shortcut_key_needs_shift, {text}));
    }
    // Duplicates are compared by keystring, so two texts that give the same keystring clash.
    for (const auto& existing : m_bindings) {
        if (existing.keystring == binding.keystring) {
            return fail(fill(shell_texts().shortcut_taken_here, {text}));
        }
    }
    return binding;
}

// Nothing is grabbed here, so only parsing and the duplicate check apply. `keycodes` stays empty,
// so `key_released` never matches a portal binding.
Result<GlobalShortcutModule::Binding> GlobalShortcutModule::prepare_for_portal(
    const std::string& text, std::string_view label) {
    auto accelerator = parse_accelerator(text);
    if (!accelerator) return std::unexpected(accelerator.error());
    Binding binding;
    binding.owner = this;
    binding.text = text;
    binding.keystring = keybinder_text(*accelerator);
    binding.label = std::string(label);
    binding.through_portal = true;
    for (const auto& existing : m_bindings) {
        if (existing.keystring == binding.keystring) {
            return fail(fill(shell_texts().shortcut_taken_here, {text}));
        }
    }
    return binding;
}

void GlobalShortcutModule::register_through_portal(std::shared_ptr<std::vector<std::string>> texts,
                                                   std::size_t next, std::string label,
                                                   std::shared_ptr<ModuleReply> reply) {
    // Lets go of `texts[0..next)`, which are exactly the texts this chain has bound. The shared
    // pointers keep the list and reply alive across the portal's callbacks.
    const auto undo = [this, texts, next] {
        for (std::size_t index = 0; index < next; ++index) {
            (void)unregister_shortcuts({(*texts)[index]});
        }
    };
    // End of the chain: every text is bound and the call answers null. An empty list answers at
    // once.
    if (next == texts->size()) {
        reply->value(nullptr);
        return;
    }
    const std::string& text = (*texts)[next];
    auto binding = prepare_for_portal(text, label);
    if (!binding) {
        undo();
        reply->error(binding.error().message);
        return;
    }
    // Parsing already succeeded inside `prepare_for_portal`, so the dereference holds.
    auto accelerator = parse_accelerator(text);
    const std::string id = binding->keystring;
    // A binding joins `m_bindings` only after the portal accepts it, and the next text starts only
    // then. A refusal undoes the earlier bindings and answers with an error.
    m_portal.bind(id, text, portal_trigger_text(*accelerator),
                  [this, texts, next, label, reply, undo, text,
                   prepared = std::move(*binding)](Result<void> bound) mutable {
                      if (!bound) {
                          undo();
                          reply->error(fill(shell_texts().shortcut_portal_refused, {text}));
                          return;
                      }
                      m_bindings.push_back(std::move(prepared));
                      register_through_portal(texts, next + 1, label, reply);
                  });
}

Result<void> GlobalShortcutModule::register_shortcuts(const std::vector<std::string>& texts,
                                                      std::string_view label) {
    ensure_keybinder();
    // The filter is added once and stays until destruction, even after every binding is gone.
    if (!m_filter_installed) {
        gdk_window_add_filter(gdk_get_default_root_window(), on_root_event, this);
        m_filter_installed = true;
    }
    // List iterators survive later inserts, so `undo` erases exactly what this call added.
    std::vector<std::list<Binding>::iterator> added;
    auto undo = [&] {
        for (auto binding : added) unbind(binding);
    };
    for (const auto& text : texts) {
        auto binding = prepare(text, label);
        if (!binding) {
            undo();
            return std::unexpected(binding.error());
        }
        // Inserted before grabbing, so keybinder gets the element's lasting address.
        auto placed = m_bindings.insert(m_bindings.end(), std::move(*binding));
        // A failed grab is reported as held elsewhere. The element holds no grab, so it is erased
        // directly rather than through `unbind`.
        if (!keybinder_bind_full(placed->keystring.c_str(), on_key, &*placed, nullptr)) {
            m_bindings.erase(placed);
            undo();
            return fail(fill(shell_texts().shortcut_taken_elsewhere, {text}));
        }
        added.push_back(placed);
    }
    return {};
}

// Releases the binding through the mechanism that made it, then erases it; the iterator is dead
// afterwards.
void GlobalShortcutModule::unbind(std::list<Binding>::iterator binding) {
    if (binding->through_portal) {
        m_portal.release(binding->keystring);
    } else {
        keybinder_unbind(binding->keystring.c_str(), on_key);
    }
    m_bindings.erase(binding);
}

// Bindings are matched by keystring, not by the original text. A parse error stops the loop, and
// texts before it stay released, so this is not all-or-nothing.
Result<void> GlobalShortcutModule::unregister_shortcuts(const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
        auto accelerator = parse_accelerator(text);
        if (!accelerator) return std::unexpected(accelerator.error());
        const std::string keystring = keybinder_text(*accelerator);
        auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                                  [&](const Binding& b) { return b.keystring == keystring; });
        // Releasing a shortcut that is not held is no fault: the result is
        // the same.
        if (found != m_bindings.end()) unbind(found);
    }
    return {};
}

void GlobalShortcutModule::unregister_all() {
    while (!m_bindings.empty()) unbind(m_bindings.begin());
}

void GlobalShortcutModule::key_pressed(Binding& binding) {
    if (binding.held) return;  // auto-repeat of a key still down
    // Cleared only by `released`, so repeated presses send nothing until then.
    binding.held = true;
    if (m_send_event) {
        m_send_event(binding.label, "global-shortcut:event",
                     json{{"shortcut", binding.text}, {"state", "Pressed"}});
    }
}

// Every binding that uses the keycode is released. For example, with Ctrl+K and Alt+K both bound,
// releasing K ends whichever was held, and the `held` check skips the other.
void GlobalShortcutModule::key_released(int keycode) {
    for (auto& binding : m_bindings) {
        if (std::find(binding.keycodes.begin(), binding.keycodes.end(), keycode) !=
            binding.keycodes.end()) {
            released(binding);
        }
    }
}

void GlobalShortcutModule::released(Binding& binding) {
    // A release with no press before it, or a second release, sends nothing.
    if (!binding.held) return;
    binding.held = false;
    if (m_send_event) {
        m_send_event(binding.label, "global-shortcut:event",
                     json{{"shortcut", binding.text}, {"state", "Released"}});
    }
}

void GlobalShortcutModule::handle(std::string_view operation, const nlohmann::json& args,
                                  ModuleCall call) {
    answer_guarded(call, [&] {
        const std::string command = "global-shortcut:" + std::string(operation);
        if (operation == "register" || operation == "unregister") {
            auto texts = read_shortcuts(args, command);
            if (!texts) {
                call.reply.error(texts.error().message);
                return;
            }
            // A Wayland registration goes through the portal asynchronously. The reply moves into
            // a shared pointer so it outlives this call. Unregistering stays on the direct path,
            // since `unbind` handles portal bindings.
            if (operation == "register" && wayland_session()) {
                auto reply = std::make_shared<ModuleReply>(std::move(call.reply));
                auto list = std::make_shared<std::vector<std::string>>(std::move(*texts));
                m_portal.probe([this, list, label = call.label, reply](bool offered) {
                    // Without a portal, nothing is bound and the shell's X11 text is the error.
                    if (!offered) {
                        reply->error(std::string(shell_texts().shortcuts_need_x11));
                        return;
                    }
                    register_through_portal(list, 0, label, reply);
                });
                return;
            }
            auto done = operation == "register" ? register_shortcuts(*texts, call.label)
                                                : unregister_shortcuts(*texts);
            if (done) {
                call.reply.value(nullptr);
            } else {
                call.reply.error(done.error().message);
            }
        } else if (operation == "unavailable_reason") {
            // Under Wayland the answer depends on the portal probe, just as registration does.
            if (wayland_session()) {
                auto reply = std::make_shared<ModuleReply>(std::move(call.reply));
                m_portal.probe([reply](bool offered) {
                    reply->value(offered ? json(nullptr)
                                         : json(std::string(shell_texts().shortcuts_need_x11)));
                });
                return;
            }
            // Elsewhere `session_refusal` decides, and null means an X11 display.
            auto refusal = session_refusal();
            call.reply.value(refusal ? json(std::move(*refusal)) : json(nullptr));
        } else if (operation == "unregister_all") {
            // Drops the bindings of every view, not only the caller's.
            unregister_all();
            call.reply.value(nullptr);
        } else {
            call.reply.error(command_not_found(command).message);
        }
    });
}

}  // namespace quillmet::shell::gtk
