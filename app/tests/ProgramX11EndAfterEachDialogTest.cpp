// The real program on an X server of the test's own: each of its dialogs and pages opened, closed
// by Esc or by its button, and the program ended by its close box. Whatever was opened, the end is
// clean: exit status 0 and not a word from the sanitizers.

#include "app/tests/ProgramX11Fixture.h"
#include "editor/EditResource.h"
#include "platform/mfc/Print.h"

#include <sys/wait.h>

namespace {

enum class Shown { Print, About, LoadContent, SaveCodeAs, Find, Replace, UpdateQuestion, UpdateOptions, GraphPage };
enum class Closing { Esc, Button };

struct EndCase {
    const char* name;
    Shown shown;
    const char* title; // of the dialog's window; none for a page
    int button; // the dialog's button that closes it
    Closing closing;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class ProgramX11EndAfterEachDialog : public ProgramX11, public testing::WithParamInterface<EndCase> {
protected:
    void TearDown() override
    {
        m_program.reset();
        ProgramX11::TearDown();
    }

    // Headless: the places the program on the server is clicked at, and where the dialog's button
    // lies in the dialog's window.
    void FindPlaces(const EndCase& c)
    {
        TurnUpdateCheckingOff(m_settings.root());
        ASSERT_TRUE(Start());
        m_graphTab = TabPlace<CKSysView>();
        ScriptPagePlaces places;
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlacesWhileStarted(places));
        m_formulaTab = places.formulaTab;
        m_scriptTab = places.scriptTab;
        m_editor = places.editor;
        SECCustomToolBar& bar = Frame().m_wndToolBar;
        for (int index = 0; index < bar.GetButtonCount(); ++index)
            if (bar.GetButton(index)->m_nID == ID_FILE_PRINT) {
                RECT button;
                bar.GetItemRect(index, &button);
                m_print = MiddleInFrame(bar.m_hWnd, button);
            }
        if (c.title) {
            ASSERT_NO_FATAL_FAILURE(FindTheButton(c));
        }
        Stop();
    }

    // Headless: the dialog opened as on the server, its button's middle taken from its window's
    // corner, and the dialog answered with that button.
    void FindTheButton(const EndCase& c)
    {
        CWnd* script = nullptr;
        for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index)
            if (auto* page = dynamic_cast<CVBScriptView*>(Frame().m_wndTab.GetPage(index)))
                script = page;
        ASSERT_NE(script, nullptr);
        std::optional<POINT> found;
        std::string seen; // the modal windows' titles, for a failure to show
        SetModalLoopHook([&](HWND dialog) {
            wchar_t title[128] = {};
            GetWindowTextW(dialog, title, 128);
            HWND button = GetDlgItem(dialog, c.button);
            if (found || !button || WideToUtf8(title) != c.title) {
                seen += " \"" + WideToUtf8(title) + "\"";
                return;
            }
            RECT frame, place;
            GetWindowRect(dialog, &frame);
            GetWindowRect(button, &place);
            found = POINT { (place.left + place.right) / 2 - frame.left, (place.top + place.bottom) / 2 - frame.top };
            PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        });
        // The update question as the program shows it, in a box of its own.
        MessageBoxHandler previous = SetMessageBoxHandler([&](const wchar_t* text, const wchar_t* caption, UINT type) {
            if (c.shown == Shown::UpdateOptions)
                return IDYES;
            return MessageBoxW(GetActiveWindow(), text, caption ? caption : L"Formulon", type);
        });
        switch (c.shown) {
        case Shown::Print: script->SendMessage(WM_COMMAND, ID_FILE_PRINT); break;
        case Shown::About: Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT); break;
        case Shown::LoadContent: Frame().SendMessage(WM_COMMAND, ID_FILE_LOAD_CONTENT); break;
        case Shown::SaveCodeAs: script->SendMessage(WM_COMMAND, ID_SCRIPT_SAVE_AS); break;
        case Shown::Find: script->SendMessage(WM_COMMAND, ID_EDIT_FIND); break;
        case Shown::Replace: script->SendMessage(WM_COMMAND, ID_EDIT_REPLACE); break;
        case Shown::UpdateQuestion:
        case Shown::UpdateOptions:
            // From the Formula page, whose menu has the command.
            Frame().m_wndTab.ActivateTab(0);
            Pump();
            Frame().SendMessage(WM_COMMAND, ID_CHECK_FOR_UPDATE);
            break;
        case Shown::GraphPage: break;
        }
        Pump();
        SetModalLoopHook({});
        SetMessageBoxHandler(std::move(previous));
        ASSERT_TRUE(found) << "no dialog \"" << c.title << "\" with the button " << c.button << " headless, only" << seen;
        m_button = *found;
    }

    // On the program on the server: the dialog or page opened as the user opens it.
    void Open(const EndCase& c)
    {
        switch (c.shown) {
        case Shown::Print:
            ASSERT_TRUE(ClickAt(m_scriptTab));
            ASSERT_TRUE(ClickAt(m_print));
            break;
        case Shown::About: ASSERT_EQ(Xdotool("key --delay 150 alt+h a"), 0); break;
        case Shown::LoadContent: ASSERT_EQ(Xdotool("key ctrl+l"), 0); break;
        case Shown::SaveCodeAs:
            ASSERT_TRUE(ClickAt(m_scriptTab));
            ASSERT_TRUE(ClickAt(m_editor));
            ASSERT_EQ(Xdotool("key --delay 150 alt+f a"), 0);
            break;
        case Shown::Find:
        case Shown::Replace:
            ASSERT_TRUE(ClickAt(m_scriptTab));
            ASSERT_TRUE(ClickAt(m_editor));
            ASSERT_EQ(Xdotool(c.shown == Shown::Find ? "key ctrl+f" : "key ctrl+h"), 0);
            break;
        case Shown::UpdateQuestion:
        case Shown::UpdateOptions:
            // The Help menu's "Check for Update...", the item above About.
            ASSERT_EQ(Xdotool("key --delay 150 alt+h Up Up Return"), 0);
            if (c.shown == Shown::UpdateOptions) {
                ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "no update question: " << Picture();
                ASSERT_EQ(Xdotool("key y"), 0);
            }
            break;
        case Shown::GraphPage: ASSERT_TRUE(ClickAt(m_graphTab)); break;
        }
    }

    // On the program on the server: the dialog, once shown, closed by Esc or by a click on its button.
    void CloseTheDialog(const EndCase& c)
    {
        std::optional<Window> dialog;
        ASSERT_TRUE(WaitFor([&] { return (dialog = ProgramWindow(m_x, 0, c.title)).has_value(); })) << "no dialog: " << Picture();
        if (c.closing == Closing::Esc) {
            ASSERT_EQ(Xdotool("key Escape"), 0);
        } else {
            const RECT place = ScreenRect(m_x, *dialog);
            ASSERT_EQ(Xdotool("mousemove " + std::to_string(place.left + m_button.x) + " " + std::to_string(place.top + m_button.y) + " click 1"), 0);
        }
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, c.title).has_value(); })) << "the dialog stayed: " << Picture();
    }

    POINT m_formulaTab {}, m_scriptTab {}, m_graphTab {}, m_editor {}, m_print {}, m_button {};
};

TEST_P(ProgramX11EndAfterEachDialog, TheCloseBoxEndsTheProgramCleanly)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    const EndCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(FindPlaces(c));
    // The sanitizers write what they find into files of the test's own: the program's output is not
    // read, and a report must not pass unseen.
    const std::string reports = MadeFilesFolder() + "/sanitizer";
    auto withReports = [&](const char* name) {
        const char* options = std::getenv(name);
        return std::string(options ? options : "") + ":print_suppressions=0:log_path=" + reports;
    };
    ScopedEnv asan("ASAN_OPTIONS", withReports("ASAN_OPTIONS")), ubsan("UBSAN_OPTIONS", withReports("UBSAN_OPTIONS"));
    ASSERT_NO_FATAL_FAILURE(StartWithUpdateCheckingOff());
    ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
    ASSERT_NO_FATAL_FAILURE(Open(c));
    if (c.title) {
        ASSERT_NO_FATAL_FAILURE(CloseTheDialog(c));
    } else {
        ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
        if (c.closing == Closing::Esc)
            ASSERT_EQ(Xdotool("key Escape"), 0);
        else
            ASSERT_TRUE(ClickAt(m_formulaTab));
    }
    ASSERT_TRUE(CloseAndWait()) << "the program did not end: " << Picture();
    const int status = m_program->ExitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by the signal " + std::to_string(WTERMSIG(status)) : "exit status " + std::to_string(WEXITSTATUS(status)));
    for (const auto& entry : std::filesystem::directory_iterator(MadeFilesFolder()))
        if (entry.path().filename().string().starts_with("sanitizer"))
            ADD_FAILURE() << TempSettingsFolder::ReadAll(entry.path().string());
}

// The update question (Yes or No) takes no Esc, as a box without Cancel does: it is closed by its
// button only. Its Yes leads to the update options. Every wait is bounded: a dialog that does not
// close fails its row. (The page setup has no way in from the program's menus or bars.)
INSTANTIATE_TEST_SUITE_P(Dialogs, ProgramX11EndAfterEachDialog,
    testing::Values(EndCase { "PrintByEsc", Shown::Print, "Print", IDCANCEL, Closing::Esc },
        EndCase { "PrintByCancel", Shown::Print, "Print", IDCANCEL, Closing::Button },
        EndCase { "AboutByEsc", Shown::About, "About Formulon", IDOK, Closing::Esc },
        EndCase { "AboutByOk", Shown::About, "About Formulon", IDOK, Closing::Button },
        EndCase { "LoadContentByEsc", Shown::LoadContent, "Load Content...", IDCANCEL, Closing::Esc },
        EndCase { "LoadContentByCancel", Shown::LoadContent, "Load Content...", IDCANCEL, Closing::Button },
        EndCase { "SaveCodeAsByEsc", Shown::SaveCodeAs, "Save Code Page under...", IDCANCEL, Closing::Esc },
        EndCase { "SaveCodeAsByCancel", Shown::SaveCodeAs, "Save Code Page under...", IDCANCEL, Closing::Button },
        EndCase { "FindByEsc", Shown::Find, "Find", IDCANCEL, Closing::Esc },
        EndCase { "FindByCancel", Shown::Find, "Find", IDCANCEL, Closing::Button },
        EndCase { "ReplaceByEsc", Shown::Replace, "Replace", IDCANCEL, Closing::Esc },
        EndCase { "ReplaceByCancel", Shown::Replace, "Replace", IDCANCEL, Closing::Button },
        EndCase { "UpdateQuestionByNo", Shown::UpdateQuestion, "Formulon", IDNO, Closing::Button },
        EndCase { "UpdateOptionsByEsc", Shown::UpdateOptions, "Options", IDCANCEL, Closing::Esc },
        EndCase { "UpdateOptionsByCancel", Shown::UpdateOptions, "Options", IDCANCEL, Closing::Button },
        EndCase { "GraphPageByEsc", Shown::GraphPage, nullptr, 0, Closing::Esc },
        EndCase { "GraphPageByTheFormulaTab", Shown::GraphPage, nullptr, 0, Closing::Button }),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

} // namespace
