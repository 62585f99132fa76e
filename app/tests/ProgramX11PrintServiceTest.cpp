// The real program on an X server of the test's own, with a print service that takes connections
// and never answers: the Print button waits for it a few seconds at most, the window is drawn and
// takes Esc and the close meanwhile, the time-out is told, the Print dialog offers printing to a
// file, and the program ends by its own end.

#include "app/tests/ProgramX11Fixture.h"
#include "platform/base/MulDiv.h"
#include "platform/mfc/Print.h"
#include "platform/sys/tests/SilentListener.h"

#include <sys/wait.h>

namespace {

enum class Meanwhile { Nothing, Esc, Close };

struct SilentServiceCase {
    const char* name;
    Meanwhile meanwhile;
    const char* waitMs; // the program's wait for the service; empty: the tests' own (a minute)
};

void PrintTo(const SilentServiceCase& c, std::ostream* out) { *out << c.name; }

class ProgramX11SilentPrintService : public ProgramX11, public testing::WithParamInterface<SilentServiceCase> {
protected:
    ProgramX11SilentPrintService() { m_pictureName = "formulon-silent-print-service.png"; }

    void TearDown() override
    {
        m_program.reset();
        ProgramX11::TearDown();
    }

    // Headless: the VBScript tab, the main bar's Print button and an empty stretch of the editor,
    // in the frame window.
    void FindPlaces()
    {
        ScriptPagePlaces places;
        ASSERT_TRUE(Start());
        ASSERT_NO_FATAL_FAILURE(FindScriptPagePlacesWhileStarted(places));
        m_scriptTab = places.scriptTab;
        m_editorStretch = { places.editor.x - 20, places.editor.y - 10, places.editor.x + 20, places.editor.y + 10 };
        SECCustomToolBar& bar = Frame().m_wndToolBar;
        int print = 0;
        while (print < bar.GetButtonCount() && bar.GetButton(print)->m_nID != ID_FILE_PRINT)
            ++print;
        ASSERT_LT(print, bar.GetButtonCount()) << "no Print button";
        RECT button;
        bar.GetItemRect(print, &button);
        m_print = MiddleInFrame(bar.m_hWnd, button);
        Stop();
    }

    // The Print dialog, shown with only the PDF printer, which says why; answered with Esc.
    void ExpectThePrintDialogOffersAFileAndEscIt()
    {
        std::optional<Window> dialog;
        ASSERT_TRUE(WaitFor([&] { return (dialog = ProgramWindow(m_x, 0, "Print")).has_value(); })) << "no Print dialog: " << Picture();
        // The print dialogs' font, as their template asks for it.
        HFONT font = CreateFontW(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
        EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*dialog, L"Writes a PDF file (the printing system did not answer)", font); }))
            << "the dialog does not offer printing to a file: " << DialogPicture(*dialog);
        DeleteObject(font);
        ASSERT_EQ(Xdotool("key Escape"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Print").has_value(); })) << "the dialog stayed";
    }

    std::string DialogPicture(Window dialog)
    {
        const RECT area = ScreenRect(m_x, dialog);
        return Screenshot(m_x, dialog, area.right - area.left, area.bottom - area.top, "formulon-silent-print-service-dialog.png");
    }

    void ExpectItsOwnEnd()
    {
        ASSERT_TRUE(m_program->WaitForExit(kWaitLimit)) << "the program did not end: " << Picture();
        const int status = m_program->ExitStatus();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not its own end: " << status;
    }

    POINT m_scriptTab {}, m_print {};
    RECT m_editorStretch {};
};

TEST_P(ProgramX11SilentPrintService, ThePrintButtonWaitsBoundedWithTheWindowAnsweringAndTheEndIsClean)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    const SilentServiceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(FindPlaces());
    SilentListener service;
    ASSERT_TRUE(service.Listening());
    ScopedEnv cups("CUPS_SERVER", service.Path());
    std::optional<ScopedEnv> limit;
    if (*c.waitMs)
        limit.emplace("FORMULON_PRINT_WAIT_MS", c.waitMs);
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_TRUE(ClickAt(m_scriptTab));
    ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
    const std::vector<COLORREF> stretch = ServerArea(m_x, *m_window, m_editorStretch);
    ASSERT_TRUE(ClickAt(m_print));

    if (c.meanwhile == Meanwhile::Nothing) {
        std::optional<Window> box;
        ASSERT_TRUE(WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); })) << "nothing was told: " << Picture();
        EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, L"The printing system did not answer within 2 seconds,"); }))
            << "the box does not tell the time-out: " << Picture("formulon-silent-print-service-box.png");
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectThePrintDialogOffersAFileAndEscIt());
        CloseFromTheWindowManager();
        ASSERT_NO_FATAL_FAILURE(ExpectItsOwnEnd());
        return;
    }
    // While it waits for the service, the window draws what was covered.
    ASSERT_TRUE(WaitUntilAtRest()) << "the program does not come to rest";
    EXPECT_FALSE(ProgramWindow(m_x, 0, "Print").has_value()) << "the dialog came without the service";
    CoverAndUncover(m_editorStretch);
    EXPECT_TRUE(WaitFor([&] { return ServerArea(m_x, *m_window, m_editorStretch) == stretch; }))
        << "the window was not drawn while the program waited: " << Picture();
    if (c.meanwhile == Meanwhile::Esc) {
        // Esc stops the wait: the dialog goes on with what it has, untold.
        ASSERT_EQ(Xdotool("key Escape"), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectThePrintDialogOffersAFileAndEscIt());
        EXPECT_FALSE(ProgramWindow(m_x, 0, "Formulon").has_value()) << "a given-up wait was told";
    }
    CloseFromTheWindowManager();
    ASSERT_NO_FATAL_FAILURE(ExpectItsOwnEnd());
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, ProgramX11SilentPrintService,
    testing::Values(SilentServiceCase { "TheTimeRunsOut", Meanwhile::Nothing, "2000" }, SilentServiceCase { "Esc", Meanwhile::Esc, "" },
        SilentServiceCase { "Close", Meanwhile::Close, "" }),
    [](const testing::TestParamInfo<SilentServiceCase>& info) { return std::string(info.param.name); });

} // namespace
