// The dialog module's real dialogs, answered with xdotool as a person would.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "functional/shell/gtk/modules_support.hpp"
#include "shell/gtk/dialog_module.hpp"

namespace quillmet::modules_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::gtk::DialogModule;

// xdotool run beside the dialog, reaped when it ends.
class Answerer {
  public:
    // Starts argv without waiting. Because start_program spawns with G_SPAWN_DO_NOT_REAP_CHILD, a
    // child watch reaps the process and sets the shared flag. If the start fails, the pid is 0 and
    // no watch is added, so the flag stays false and the destructor waits its full 10 seconds.
    explicit Answerer(const std::vector<std::string>& argv) {
        m_pid = start_program(argv);
        if (m_pid) {
            // The watch fires only while the main loop turns, which run_until does in both ask and
            // the destructor.
            g_child_watch_add(
                m_pid,
                [](GPid pid, gint, gpointer data) {
                    *static_cast<bool*>(data) = true;
                    g_spawn_close_pid(pid);
                },
                m_finished.get());
        }
    }
    // Keeps the main loop turning until xdotool has exited, or 10 seconds have passed. The
    // keystrokes of one answer are then finished before the next ask opens another dialog.
    ~Answerer() {
        run_until([&] { return *m_finished; }, std::chrono::seconds(10));
    }

  private:
    GPid m_pid = 0;
    // Outlives this object if xdotool hangs past the wait.
    std::shared_ptr<bool> m_finished = std::make_shared<bool>(false);
};

// Joins the words into one shell command line, each quoted by g_shell_quote. A word with spaces,
// such as "copia de datos.json", or with regex characters, such as "^title$", then reaches xdotool
// as one argument. For example, {"key","Return"} gives 'key' 'Return', and an empty vector gives
// an empty line.
std::string shell_words(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) {
        gchar* quoted = g_shell_quote(word.c_str());
        line += (line.empty() ? "" : " ") + std::string(quoted);
        g_free(quoted);
    }
    return line;
}

// Finds the dialog by its exact title, focuses it, then types the keys. The
// keys go in a second xdotool run: chained after a search, xdotool would
// send them to the found window directly, and GTK ignores sent key events.
// Each action is one xdotool run (its `type` takes every word after it).
std::vector<std::string> answer_with(const std::string& title,
                                     const std::vector<std::vector<std::string>>& actions) {
    // A search can fail on a window that goes away while it looks (another
    // test's windows being destroyed): it is tried again, for a bounded time.
    const std::string find =
        shell_words({"timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                     "^" + title + "$", "windowactivate", "--sync"});
    // Retries the whole bounded search up to 50 times, with a 0.1 s pause between tries. The
    // closing [ $found = 1 ] makes the script fail when no try succeeded, and the && chain then
    // skips every key action.
    std::string script = "found=0; for attempt in $(seq 50); do if " + find +
                         "; then found=1; break; fi; sleep 0.1; done; [ $found = 1 ]";
    // GTK takes the focus a moment after the window manager activated the dialog.
    script += " && sleep 0.3";
    // Each action becomes its own xdotool command joined by &&, so a failing step stops the rest.
    // For example, {{"key","ctrl+a"},{"type",path},{"key","Return"}} gives three xdotool runs
    // after the search.
    for (const auto& action : actions) {
        std::vector<std::string> words = {"xdotool"};
        words.insert(words.end(), action.begin(), action.end());
        script += " && " + shell_words(words);
    }
    // The loop and the && chain need a shell, so the script runs through /bin/sh -c as one
    // argument.
    return {"/bin/sh", "-c", script};
}

class DialogModuleTest : public testing::Test {
  protected:
    // The dialogs need a mapped parent window, which each call passes to the module. mkdtemp
    // rewrites the XXXXXX in pattern in place, so folder takes the name of the directory it
    // created.
    void SetUp() override {
        ensure_gtk();
        window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(window, "Ventana principal de prueba");
        gtk_widget_show_all(GTK_WIDGET(window));
        ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
        char pattern[] = "/tmp/quillmet-dialog.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // remove_all also deletes the files that the open and save test wrote into the folder.
    void TearDown() override {
        gtk_widget_destroy(GTK_WIDGET(window));
        fs::remove_all(folder);
    }

    // The call starts first, so the dialog is on its way, and only then does xdotool start; its
    // --sync search waits for the window. On the 20 s timeout this returns a failure, and person's
    // destructor still waits for xdotool to end.
    Result<json> ask(std::string_view operation, const json& args,
                     const std::vector<std::string>& answer) {
        CapturedReply reply;
        module.handle(operation, args, make_call(window, "main", reply));
        Answerer person(answer);
        if (!run_until([&] { return reply.arrived(); }, std::chrono::seconds(20))) {
            return fail("the dialog was not answered");
        }
        return *reply.answer;
    }

    // One call of the module's record hook: the call's label, the dialog kind and the chosen path.
    // The defaulted == lets the test compare whole vectors.
    struct Recorded {
        std::string label;
        shell::FileDialogKind kind;
        std::string path;
        bool operator==(const Recorded&) const = default;
    };
    std::vector<Recorded> recorded;
    // The record hook appends to recorded. The tests expect it to run for each chosen path and not
    // for a cancel or a refused call.
    DialogModule module{
        [this](std::string_view label, shell::FileDialogKind kind, std::string_view path) {
            recorded.push_back({std::string(label), kind, std::string(path)});
        }};
    GtkWindow* window = nullptr;
    fs::path folder;
};

TEST_F(DialogModuleTest, AYesNoQuestionGivesTheAnswerChosen) {
    const json question = {{"message", "¿Eliminar la sesión <b>\"Lectura\"</b>? 100%"},
                           {"title", "Pregunta de prueba"},
                           {"kind", "warning"},
                           {"buttons", "yes-no"}};
    // The focus starts on "No": Return answers no, Tab then Return answers yes.
    EXPECT_EQ(
        ask("message", question, answer_with("Pregunta de prueba", {{"key", "Return"}})).value(),
        false);
    // Tab moves the focus off "No", so Return then picks the other button.
    EXPECT_EQ(ask("message", question,
                  answer_with("Pregunta de prueba", {{"key", "Tab"}, {"key", "Return"}}))
                  .value(),
              true);
    // Escape closes the dialog without a button, and the test expects false.
    EXPECT_EQ(
        ask("message", question, answer_with("Pregunta de prueba", {{"key", "Escape"}})).value(),
        false);
    // A message with no buttons argument: Return on it is expected to answer true.
    EXPECT_EQ(ask("message", {{"message", "Hecho"}, {"title", "Aviso de prueba"}},
                  answer_with("Aviso de prueba", {{"key", "Return"}}))
                  .value(),
              true);
}

TEST_F(DialogModuleTest, OpenAndSaveAnswerThePathsChosenAndRecordThem) {
    const fs::path existing = folder / "copia de datos.json";
    // Creates the file for the open dialog to pick, inside the folder that TearDown removes.
    std::ofstream(existing) << "{}";
    // One filter, {name, extensions}, in the array shape that the filters argument takes.
    const json filters = json::array({{{"name", "JSON"}, {"extensions", {"json"}}}});

    // Types the file's full path and presses Return. The answer expected is that path as a JSON
    // string.
    const auto opened =
        ask("open", {{"filters", filters}, {"title", "Importar prueba"}},
            answer_with("Importar prueba",
                        {{"key", "ctrl+a"}, {"type", existing.string()}, {"key", "Return"}}));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    EXPECT_EQ(*opened, existing.string());

    const fs::path target = folder / "salida.json";
    // The save call passes a defaultPath of quillmet.json, but the typed target replaces it, so
    // the answer is the target.
    const auto saved =
        ask("save",
            {{"filters", filters},
             {"title", "Exportar prueba"},
             {"defaultPath", (folder / "quillmet.json").string()}},
            answer_with("Exportar prueba",
                        {{"key", "ctrl+a"}, {"type", target.string()}, {"key", "Return"}}));
    ASSERT_TRUE(saved.has_value()) << saved.error().message;
    EXPECT_EQ(*saved, target.string());

    // Both choices are recorded in call order, under the label "main" that make_call gave.
    EXPECT_EQ(recorded,
              (std::vector<Recorded>{{"main", shell::FileDialogKind::open, existing.string()},
                                     {"main", shell::FileDialogKind::save, target.string()}}));

    // Cancelled: null, and nothing more is recorded.
    const auto cancelled = ask("save", {{"filters", filters}, {"title", "Cancelar prueba"}},
                               answer_with("Cancelar prueba", {{"key", "Escape"}}));
    // A cancelled save is a success whose value is JSON null, not an error.
    ASSERT_TRUE(cancelled.has_value()) << cancelled.error().message;
    EXPECT_EQ(*cancelled, nullptr);
    EXPECT_EQ(recorded.size(), 2u);
}

// A second window, labelled "mini", is the dialog's parent. The 100 ms pause shows that the call
// is still pending before that window is destroyed.
TEST_F(DialogModuleTest, AQuestionWhoseWindowGoesAwayStillAnswers) {
    GtkWindow* other = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_show_all(GTK_WIDGET(other));
    CapturedReply reply;
    module.handle("message", {{"message", "¿Seguro?"}, {"buttons", "yes-no"}},
                  make_call(other, "mini", reply));
    run_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(reply.arrived());
    // The dialog goes with its window; the page's call must not wait forever.
    gtk_widget_destroy(GTK_WIDGET(other));
    ASSERT_TRUE(run_until([&] { return reply.arrived(); }, std::chrono::seconds(2)));
    // An error rather than null, which sets it apart from a cancelled dialog.
    ASSERT_FALSE(reply.answer->has_value());
    EXPECT_EQ(reply.answer->error().message, "La operación terminó sin respuesta");
}

// Each case holds an operation, its arguments and the expected start of the error message. A
// dialog opened by mistake would get no answer, time out with "no answer in time" and fail the
// prefix check.
TEST_F(DialogModuleTest, BadArgumentsAreRefusedBeforeAnyDialogOpens) {
    const std::tuple<const char*, json, const char*> cases[] = {
        {"message", json{{"message", 3}}, "invalid args `message` for command `dialog:message`"},
        {"message", json{{"message", "x"}, {"kind", "question"}}, "invalid args `kind`"},
        {"message", json{{"message", "x"}, {"buttons", "maybe"}}, "invalid args `buttons`"},
        {"open", json{{"filters", "json"}}, "invalid args `filters` for command `dialog:open`"},
        {"open", json{{"filters", {{{"name", "J"}, {"extensions", {1}}}}}},
         "invalid args `filters`"},
        {"save", json{{"defaultPath", false}}, "invalid args `defaultPath`"},
        {"open", json{{"multiple", "yes"}}, "invalid args `multiple`"},
        {"ask", json::object(), "Command ask not found"},
    };
    for (const auto& [operation, args, error] : cases) {
        const auto answer = call_and_wait(module, window, operation, args);
        ASSERT_FALSE(answer.has_value()) << operation << " " << args.dump();
        EXPECT_TRUE(answer.error().message.starts_with(error)) << answer.error().message;
    }
    // None of the refused calls reached the record hook.
    EXPECT_TRUE(recorded.empty());
}

}  // namespace
}  // namespace quillmet::modules_test
