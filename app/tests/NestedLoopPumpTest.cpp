// Every loop the program runs inside a message's handling, headless: a menu from the menu bar, a
// context menu, a modal dialog, a message box, a script's input box, a script's run, a long edit's
// run, the context-help mode, the move and the size of the window, the tracking of a scroll bar, a
// drag, a wait for another program's text and printing. Each serves the bus (a wait source that turns ready
// as the loop is entered) while it runs, and ends, as by cancel, on the program's end asked from
// outside and on the window manager's close of the main window; the program then ends. Neither
// request is fetched by a handler's own PeekMessage, inside the loop or one level deep. And each
// loop that waits for input waits while nothing comes, also when it runs inside a bus call with
// more calls queued behind it.

#include "app/tests/ProgramTestSupport.h"
#include "app/VBScriptView.h"
#include "editor/EditBusyRun.h"
#include "framework/ContextHelp.h"
#include "platform/mfc/Print.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/Printers.h"
#include "platform/sys/WaitSources.h"
#include "platform/user/WindowTree.h"
#include "res/Formulon.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

enum class Request { End, Close };

class LoopTest;

struct LoopKind {
    const char* name;
    void (*enter)(LoopTest&);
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

// The program started, and a window whose handler enters the loop as the program enters its own.
class LoopTest : public ProgramTest {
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
    HeadlessDisplay& Display() { return *m_display; }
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

    std::string FilesFolder() const { return m_settings.root(); }

protected:
    HWND m_frame = nullptr;
    HWND m_handlerWindow = nullptr;
};

class NestedLoopPumpTest : public LoopTest, public testing::WithParamInterface<std::tuple<LoopKind, Request>> {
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

void OpenTheFileMenu(LoopTest& test) { test.Frame().SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f'); }

void TrackAContextMenu(LoopTest& test)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, L"&Item");
    TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, test.Frame().m_hWnd, nullptr);
    DestroyMenu(menu);
}

void ShowTheAboutBox(LoopTest& test) { test.Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT); }

void ShowAMessageBox(LoopTest& test) { MessageBoxW(test.Frame().m_hWnd, L"Waiting", L"Formulon", MB_OK); }

void AskThroughAScriptsInputBox(LoopTest& test) { test.RunScript(L"Dim a\r\na = InputBox(\"p\", \"IBone\")\r\n"); }

// Long enough to be served many times over, ending on its own where the bus is never served.
void RunAScriptThatLoops(LoopTest& test) { test.RunScript(L"Dim n\r\nDo While n < 3000000\r\nn = n + 1\r\nLoop\r\n"); }

void RunALongEdit(LoopTest&)
{
    EditBusyRun run;
    for (int part = 0; part < 100000 && run.KeepGoing(); ++part) {
    }
    EXPECT_TRUE(run.Stopped()) << "the run was not ended";
}

void EnterContextHelp(LoopTest& test) { SECTrackContextHelp(&test.Frame()); }

void MoveTheWindow(LoopTest& test) { test.Frame().SendMessage(WM_SYSCOMMAND, SC_MOVE); }

void SizeTheWindow(LoopTest& test) { test.Frame().SendMessage(WM_SYSCOMMAND, SC_SIZE + 8 /* bottom right */); }

// A press held on a scroll bar's page area: the request repeats until the button comes up.
void HoldAScrollBarsPageArea(LoopTest& test)
{
    HWND bar = CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 20, 200, test.Frame().m_hWnd,
        nullptr, nullptr, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 150));
    DestroyWindow(bar);
}

void DragSomeText(LoopTest& test)
{
    SetCapture(test.Frame().m_hWnd);
    DragData data;
    data.SetText(L"dragged");
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, DROPEFFECT_COPY, &effect);
}

// Another program holds the clipboard and never answers.
void PasteFromAStalledProgram(LoopTest& test)
{
    test.Display().GiveSelectionToAnotherProgram(SelectionKind::Clipboard, std::string("late"), std::nullopt);
    if (OpenClipboard(test.Frame().m_hWnd)) {
        GetClipboardData(CF_UNICODETEXT);
        CloseClipboard();
    }
}

// Printing handles the program's messages between its steps (a work loop: it never waits).
void PrintTheScript(LoopTest& test)
{
    using namespace fln::print;
    ScopedPrinterList printers({ { kPdfPrinterName, L"", true, true } });
    const std::string output = test.FilesFolder() + "/script.pdf";
    AfxSelectPrinter(NewDevNames(kPdfPrinterName, std::wstring(output.begin(), output.end()), false), nullptr);
    test.Script().GetEdit()->SetText(L"MsgBox 1\r\nMsgBox 2\r\n");
    test.Script().SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    AfxSelectPrinter(nullptr, nullptr);
}

const LoopKind kMenuBar { "FileMenu", OpenTheFileMenu }, kContextMenu { "ContextMenu", TrackAContextMenu },
    kModalDialog { "ModalDialog", ShowTheAboutBox }, kMessageBox { "MessageBox", ShowAMessageBox },
    kScriptsInputBox { "ScriptsInputBox", AskThroughAScriptsInputBox }, kContextHelp { "ContextHelp", EnterContextHelp },
    kWindowMove { "WindowMove", MoveTheWindow }, kWindowSize { "WindowSize", SizeTheWindow },
    kScrollBarTracking { "ScrollBarTracking", HoldAScrollBarsPageArea }, kDrag { "DragAndDrop", DragSomeText },
    kSelectionWait { "SelectionWait", PasteFromAStalledProgram };

INSTANTIATE_TEST_SUITE_P(Loops, NestedLoopPumpTest,
    testing::Combine(testing::Values(kMenuBar, kContextMenu, kModalDialog, kMessageBox, kScriptsInputBox,
                         LoopKind { "ScriptsRun", RunAScriptThatLoops }, LoopKind { "LongEdit", RunALongEdit }, kContextHelp,
                         kWindowMove, kWindowSize, kScrollBarTracking, kDrag, kSelectionWait, LoopKind { "Printing", PrintTheScript }),
        testing::Values(Request::End, Request::Close)),
    [](const testing::TestParamInfo<std::tuple<LoopKind, Request>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Request::End ? "End" : "Close");
    });

// A loop that waits for input turns only when something comes: while nothing does, each turn waits
// and the virtual clock moves on to the next timer. The loop is entered from a bus call's handling
// with the bus still readable (more calls queued behind the one being served), which must not wake
// it. A loop that turns many times at one instant has not waited; it is ended, as a fault. (A
// script's run and a long edit have work of their own and never wait.)
class NestedLoopIdleTest : public LoopTest, public testing::WithParamInterface<LoopKind> {
};

// Ends whatever loop runs, as the program's end asked from outside does.
HWND g_endedWindow = nullptr;
void EndTheLoop()
{
    ReleaseCapture();
    PostOuterLoopMessage(g_endedWindow, WM_NULL, 0, 0);
}

TEST_P(NestedLoopIdleTest, TheLoopWaitsWhileNothingComes)
{
    constexpr int kTurnsThatDidNotWait = 200;
    constexpr UINT kIdleMs = 2000;
    const int busFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(busFd, 0);
    g_endedWindow = m_frame;
    DWORD instant = GetTickCount();
    int turnsAtThisInstant = 0, turns = 0;
    bool spun = false, entered = false;
    const auto previousHook = NestedLoopPump::SetTurnHook([&] {
        ++turns;
        if (GetTickCount() != instant)
            instant = GetTickCount(), turnsAtThisInstant = 0;
        if (++turnsAtThisInstant == kTurnsThatDidNotWait) {
            spun = true;
            EndTheLoop();
        }
    });
    const UINT_PTR end = SetTimer(nullptr, 0, kIdleMs, [](HWND, UINT, UINT_PTR, DWORD) { EndTheLoop(); });
    // The bus call's handling; its descriptor stays readable until the loop is over.
    WaitSource bus(busFd, [&] {
        entered = true;
        GetParam().enter(*this);
        std::uint64_t count;
        [[maybe_unused]] auto readBytes = read(busFd, &count, sizeof count);
    });
    g_handler = [&] {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(busFd, &one, sizeof one);
        DispatchReadyWaitSources();
    };
    const DWORD start = GetTickCount();
    PostMessageW(m_handlerWindow, WM_APP, 0, 0);
    Pump();
    NestedLoopPump::SetTurnHook(previousHook);
    KillTimer(nullptr, end);
    close(busFd);
    EXPECT_TRUE(entered);
    EXPECT_GT(turns, 0) << "no loop ran";
    EXPECT_FALSE(spun) << "the loop turned " << kTurnsThatDidNotWait << " times without waiting";
    EXPECT_GE(GetTickCount() - start, kIdleMs) << "the loop did not wait for its end";
}

INSTANTIATE_TEST_SUITE_P(Loops, NestedLoopIdleTest,
    testing::Values(kMenuBar, kContextMenu, kModalDialog, kMessageBox, kScriptsInputBox, kContextHelp, kWindowMove, kWindowSize,
        kScrollBarTracking, kDrag, kSelectionWait),
    [](const testing::TestParamInfo<LoopKind>& info) { return std::string(info.param.name); });

} // namespace
