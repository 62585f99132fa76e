// Every loop the program runs inside a message's handling, headless: a menu from the menu bar, a
// context menu, a modal dialog, a message box, a script's input box, a script's run, a long edit's
// run, the context-help mode and the move of the window. Each serves the bus (a wait source that
// turns ready as the loop is entered) while it runs, and ends, as by cancel, on the program's end
// asked from outside and on the window manager's close of the main window; the program then ends.
// Neither request is fetched by a handler's own PeekMessage, inside the loop or one level deep.

#include "app/tests/ProgramTestSupport.h"
#include "app/VBScriptView.h"
#include "editor/EditBusyRun.h"
#include "framework/ContextHelp.h"
#include "platform/sys/WaitSources.h"
#include "platform/user/WindowTree.h"
#include "res/Formulon.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

enum class Request { End, Close };

class NestedLoopPumpTest;

struct LoopKind {
    const char* name;
    void (*enter)(NestedLoopPumpTest&);
};

bool g_waitedOn = false;

void PrintTo(const LoopKind& kind, std::ostream* out) { *out << kind.name; }

// The handler a posted message runs: the loop is entered from there, as the program enters its own.
std::function<void()> g_handler;

LRESULT HandlerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && g_handler) {
        g_handler();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class NestedLoopPumpTest : public ProgramTest, public testing::WithParamInterface<std::tuple<LoopKind, Request>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        m_answer = IDNO; // a changed script is not saved at the close
        m_frame = Frame().m_hWnd;
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = HandlerWindowProc;
        windowClass.lpszClassName = L"FlnLoopEntry";
        RegisterClassW(&windowClass);
        m_handlerWindow = CreateWindowExW(0, L"FlnLoopEntry", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_handlerWindow, nullptr);
    }
    void TearDown() override
    {
        g_handler = {};
        if (IsWindow(m_handlerWindow))
            DestroyWindow(m_handlerWindow);
    }

public:
    using ProgramTest::Frame;
    CVBScriptView& Script()
    {
        for (int index = 0; index < Frame().m_wndTab.GetTabCount(); ++index)
            if (auto* script = dynamic_cast<CVBScriptView*>(Frame().m_wndTab.GetPage(index)))
                return *script;
        throw std::runtime_error("no script page");
    }
    void RunScript(const wchar_t* text)
    {
        Script().GetEdit()->SetText(text);
        Script().RunScript();
    }

protected:
    // Whether a handler's PeekMessage sees a request for the outermost loop (the program's end, the
    // close as the window manager asks it, or as the frame passes it on).
    bool RequestVisibleToAHandler()
    {
        MSG message;
        constexpr UINT kEndOnRequest = WM_APP + 2;
        return PeekMessageW(&message, m_frame, kEndOnRequest, kEndOnRequest, PM_NOREMOVE)
            || PeekMessageW(&message, m_frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE)
            || PeekMessageW(&message, m_frame, WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
    }

    void Ask(Request request)
    {
        if (request == Request::End)
            Frame().EndOnRequest();
        else
            m_display->InjectCloseRequest(fln::user::FindWindowObject(m_frame)->native);
    }

    HWND m_frame = nullptr;
    HWND m_handlerWindow = nullptr;
};

TEST_P(NestedLoopPumpTest, TheLoopServesTheBusAndEndsOnTheRequestThenTheProgramEnds)
{
    const LoopKind kind = std::get<0>(GetParam());
    const Request request = std::get<1>(GetParam());
    const int busFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(busFd, 0);
    int served = 0;
    bool servedNested = false, seenInTheLoop = false, seenOneLevelDeep = false, entered = false, returned = false;
    // The bus's news: served once the loop runs (the test's own pumping serves no wait source).
    WaitSource bus(busFd, [&] {
        std::uint64_t count;
        [[maybe_unused]] auto readBytes = read(busFd, &count, sizeof count);
        ++served;
        servedNested = InNestedMessageLoop();
        Ask(request);
        seenInTheLoop = RequestVisibleToAHandler();
    });
    // A loop that waits once asked to end would wait for ever: the virtual clock brings this timer
    // at its first wait, and the quit (and the capture's end, for a mode that holds it) ends it, as
    // a fault.
    g_waitedOn = false;
    const UINT_PTR guard = SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
        g_waitedOn = true;
        ReleaseCapture();
        PostQuitMessage(0);
    });
    g_handler = [&] {
        entered = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(busFd, &one, sizeof one);
        kind.enter(*this);
        returned = true;
        seenOneLevelDeep = RequestVisibleToAHandler();
    };
    PostMessageW(m_handlerWindow, WM_APP, 0, 0);
    Pump();
    KillTimer(nullptr, guard);
    close(busFd);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(returned) << "the loop's handler did not come back";
    EXPECT_EQ(served, 1) << "the bus was not served while the loop ran";
    EXPECT_TRUE(servedNested);
    EXPECT_FALSE(g_waitedOn) << "the loop waited";
    EXPECT_FALSE(seenInTheLoop) << "a handler inside the loop fetched the request";
    EXPECT_FALSE(seenOneLevelDeep) << "a handler fetched the request";
    EXPECT_FALSE(IsWindow(m_frame)) << "the program did not end";
}

void OpenTheFileMenu(NestedLoopPumpTest& test) { test.Frame().SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f'); }

void TrackAContextMenu(NestedLoopPumpTest& test)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, L"&Item");
    TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, test.Frame().m_hWnd, nullptr);
    DestroyMenu(menu);
}

void ShowTheAboutBox(NestedLoopPumpTest& test) { test.Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT); }

void ShowAMessageBox(NestedLoopPumpTest& test) { MessageBoxW(test.Frame().m_hWnd, L"Waiting", L"Formulon", MB_OK); }

void AskThroughAScriptsInputBox(NestedLoopPumpTest& test) { test.RunScript(L"Dim a\r\na = InputBox(\"p\", \"IBone\")\r\n"); }

// Long enough to be served many times over, ending on its own where the bus is never served.
void RunAScriptThatLoops(NestedLoopPumpTest& test) { test.RunScript(L"Dim n\r\nDo While n < 3000000\r\nn = n + 1\r\nLoop\r\n"); }

void RunALongEdit(NestedLoopPumpTest&)
{
    EditBusyRun run;
    for (int part = 0; part < 100000 && run.KeepGoing(); ++part) {
    }
    EXPECT_TRUE(run.Stopped()) << "the run was not ended";
}

void EnterContextHelp(NestedLoopPumpTest& test) { SECTrackContextHelp(&test.Frame()); }

void MoveTheWindow(NestedLoopPumpTest& test) { test.Frame().SendMessage(WM_SYSCOMMAND, SC_MOVE); }

INSTANTIATE_TEST_SUITE_P(Loops, NestedLoopPumpTest,
    testing::Combine(testing::Values(LoopKind { "FileMenu", OpenTheFileMenu }, LoopKind { "ContextMenu", TrackAContextMenu },
                         LoopKind { "ModalDialog", ShowTheAboutBox }, LoopKind { "MessageBox", ShowAMessageBox },
                         LoopKind { "ScriptsInputBox", AskThroughAScriptsInputBox }, LoopKind { "ScriptsRun", RunAScriptThatLoops },
                         LoopKind { "LongEdit", RunALongEdit }, LoopKind { "ContextHelp", EnterContextHelp },
                         LoopKind { "WindowMove", MoveTheWindow }),
        testing::Values(Request::End, Request::Close)),
    [](const testing::TestParamInfo<std::tuple<LoopKind, Request>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Request::End ? "End" : "Close");
    });

} // namespace
