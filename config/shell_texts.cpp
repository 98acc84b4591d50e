/*
 * Holds every message the shell shows or logs, as one constant ShellTexts object that is returned
 * by reference. Most entries are Spanish. The two display-building messages and the note about
 * DISPLAY are English. Entries containing {} are patterns the shell fills with its own values in
 * order. Texts without {} are used as they stand.
 */
#include "config/shell_texts.hpp"

namespace quillmet::config {
namespace {

// A reworded entry must keep the same number of {} markers, in the same order. Some take two
// values: shortcut_modifier_twice takes the modifier first and then the whole shortcut, and
// shortcut_unknown_key takes the key and then the shortcut. hook_failed takes two values, and
// hook_failed_unknown only the first. The underscores in the dialog button labels sit before the
// letter they mark and are kept as written. The shortcut messages explain each rejection in full,
// so they tell the user what to do instead, such as picking another combination or using Space in
// the window.
constexpr shell::ShellTexts texts{
    .hook_failed = "Quillmet: {}: {}",
    .hook_failed_unknown = "Quillmet: {}",
    .at_start = "al arrancar",
    .at_second_launch = "al recibir otro arranque",
    .at_setup = "en el paso de preparación",
    .at_dialog_path = "al anotar la ruta elegida",
    .at_close = "al cerrar una ventana",
    .at_exit = "al terminar",
    .setup_threw = "el paso de preparación lanzó una excepción",
    .setup_failed = "Quillmet: falló el paso de preparación: {}",
    .cannot_open_display = "error while building Quillmet: cannot open the display {}",
    .display_not_set = "(DISPLAY is not set)",
    .build_failed = "error while building Quillmet: {}",
    .no_session_bus = "Quillmet: sin bus de sesión, se ejecuta sin comprobar otra instancia: {}",
    .hand_over_failed = "Quillmet: no se pudo pasar el arranque a la instancia en marcha: {}",
    .hand_over_failed_reason =
        "Quillmet ya está en marcha, pero no se le pudo pasar este arranque: {}",
    .fatal_dialog_title = "Quillmet no puede arrancar",
    .fatal_dialog_heading = "Quillmet no ha podido arrancar",
    .main_thread_task_failed = "Quillmet: una tarea del hilo principal falló: {}",
    .main_thread_task_failed_unknown = "Quillmet: una tarea del hilo principal falló",
    .page_process_ended = "Quillmet: el proceso de la página terminó ({}); se vuelve a cargar",
    .no_tray = "Quillmet: sin icono en la bandeja del sistema: {}",
    .display_lost =
        "Quillmet: se perdió la conexión con la pantalla {}; se guardó lo pendiente antes de "
        "terminar",

    .tray_refused = "el panel no aceptó el icono",
    .tray_no_watcher = "no hay ningún panel con bandeja (StatusNotifierWatcher) en la sesión",
    .tray_no_bus = "no hay bus de sesión",
    .tray_not_exported = "no se pudo exportar el icono",
    .tray_exists = "El icono de la bandeja ya existe",
    .tray_not_created = "No se pudo crear el icono de la bandeja: {}",
    .tray_unknown_property = "Propiedad desconocida: {}",

    .internal_error = "Error interno: {}",
    .internal_error_unknown = "Error interno",
    .no_answer = "La operación terminó sin respuesta",
    .call_window_missing = "No se encontró la ventana de la llamada",
    .notification_failed = "No se pudo mostrar la notificación: {}",
    .notification_no_answer = "sin respuesta",
    .notification_no_bus = "no hay bus de sesión",
    .fullscreen_window_closed = "La ventana se cerró antes de cambiar de pantalla completa",
    .fullscreen_timed_out =
        "La ventana no cambió de pantalla completa a tiempo: el gestor de ventanas no respondió",
    .window_not_on_screen = "La ventana no está en pantalla",
    .no_pointer_to_move = "No hay puntero para mover la ventana",
    .no_pointer = "No hay puntero",
    .autostart_enable_failed = "No se pudo activar el inicio con la sesión: {}",
    .autostart_disable_failed = "No se pudo desactivar el inicio con la sesión: {}",
    .autostart_read_failed = "No se pudo leer el inicio con la sesión: {}",
    .message_dialog_title = "Quillmet",
    .dialog_yes = "_Sí",
    .dialog_no = "_No",
    .dialog_ok = "_Aceptar",
    .dialog_cancel = "_Cancelar",
    .save_file_title = "Guardar archivo",
    .choose_folder_title = "Elegir carpeta",
    .open_file_title = "Abrir archivo",

    .shortcut_empty = "El atajo está vacío",
    .shortcut_empty_part = "El atajo \"{}\" tiene una parte vacía",
    .shortcut_two_keys = "El atajo \"{}\" tiene más de una tecla",
    .shortcut_modifier_twice = "El modificador \"{}\" aparece dos veces en el atajo \"{}\"",
    .shortcut_unknown_key = "\"{}\" no es una tecla conocida en el atajo \"{}\"",
    .shortcut_only_modifiers = "El atajo \"{}\" no tiene tecla, solo modificadores",
    .shortcut_needs_modifier =
        "El atajo \"{}\" necesita Ctrl, Alt o Super: sin ellos la tecla "
        "dejaría de escribir en los demás programas",
    .shortcut_reserved =
        "El atajo \"{}\" está reservado por el sistema para cambiar de "
        "terminal; elige otra combinación",
    .shortcuts_need_x11 =
        "Los atajos globales necesitan una sesión X11: esta sesión Wayland no ofrece "
        "atajos globales a los programas, y Quillmet no recibe las teclas mientras otra "
        "ventana tiene el foco. Inicia o pausa con Espacio en la ventana de Quillmet o "
        "con los botones de la ventana mini",
    .shortcut_portal_refused = "El escritorio no concedió el atajo \"{}\"",
    .shortcut_key_unknown = "\"{}\" no es una tecla conocida",
    .shortcut_key_not_on_layout = "La tecla de \"{}\" no está en la distribución de teclado actual",
    .shortcut_key_needs_shift =
        "La tecla de \"{}\" solo se escribe con Mayúsculas en este "
        "teclado; usa Shift con la tecla que la lleva",
    .shortcut_taken_here = "El atajo \"{}\" ya está registrado",
    .shortcut_taken_elsewhere = "El atajo \"{}\" no se pudo registrar: otro programa ya lo usa",
};

}  // namespace

// Returns a reference to a namespace-scope constant that lives for the whole run.
// build_app_context keeps its address in the context it builds.
const shell::ShellTexts& shell_texts() { return texts; }

}  // namespace quillmet::config
