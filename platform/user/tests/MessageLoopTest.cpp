#include "UserTestSupport.h"

#include <string_view>
#include <thread>

namespace {

using MessageLoop = UserTest;

TEST_F(MessageLoop, PostedMessagesFromAnotherThreadWakeGetMessage)
{
    HWND window = TopLevel();
    Pump();
    std::thread poster([window] {
        for (int i = 0; i < 100; ++i)
            PostMessageW(window, WM_APP, static_cast<WPARAM>(i), 0);
        PostQuitMessage(7);
    });
    MSG message;
    std::vector<WPARAM> received;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        if (message.message == WM_APP)
            received.push_back(message.wParam);
        DispatchMessageW(&message);
    }
    poster.join();
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    ASSERT_EQ(received.size(), 100u);
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i], i); // in the order posted
}

TEST_F(MessageLoop, SendMessageFromAnotherThreadRunsOnTheWindowsThread)
{
    HWND window = TopLevel();
    std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    MessageLog::Instance().answer = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_APP + 1)
            return std::nullopt;
        ranOn = std::this_thread::get_id();
        EXPECT_TRUE(InSendMessage());
        return static_cast<LRESULT>(wParam * 2);
    };
    LRESULT result = 0;
    std::thread sender([&] { result = SendMessageW(window, WM_APP + 1, 21, 0); });
    // Reading the queue runs the sent message; it is not a message the loop sees.
    while (ranOn == std::thread::id()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (ranOn == std::thread::id())
            WaitMessage();
    }
    sender.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_FALSE(InSendMessage());
}

TEST_F(MessageLoop, SendMessageTimeoutGivesUpOnABusyThread)
{
    HWND window = TopLevel();
    DWORD_PTR answer = 0;
    EXPECT_EQ(SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 1, &answer), 1);
    EXPECT_EQ(answer, 4u); // "Test"
    // This thread does not read its queue while the other one waits: the other one gives up.
    LRESULT sent = -1;
    std::thread sender([&] { sent = SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 1, &answer); });
    sender.join();
    EXPECT_EQ(sent, 0);
    Pump(); // the late message still runs, its answer dropped
    EXPECT_EQ(SendMessageTimeoutW(reinterpret_cast<HWND>(0x1), WM_NULL, 0, 0, SMTO_BLOCK, 1, &answer), 0);
}

TEST_F(MessageLoop, BroadcastsReachEveryTopLevelWindow)
{
    HWND a = TopLevel();
    HWND b = TopLevel(WS_POPUP);
    Child(a, { 0, 0, 5, 5 });
    Pump();
    UINT message = RegisterWindowMessageW(L"FLN_Broadcast");
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, message, 1, 0));
    Pump();
    auto& log = MessageLog::Instance();
    EXPECT_EQ(log.Count(a, message), 1);
    EXPECT_EQ(log.Count(b, message), 1);
    RECT work { 0, 0, 1280, 900 };
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &work, SPIF_SENDCHANGE);
    EXPECT_EQ(log.Count(a, WM_SETTINGCHANGE), 1);
    EXPECT_EQ(log.Count(b, WM_SETTINGCHANGE), 1);
    SystemParametersInfoW(SPI_SETWORKAREA, 0, nullptr, 0);
}

TEST_F(MessageLoop, PostToADestroyedWindowFails)
{
    HWND window = TopLevel();
    DestroyWindow(window);
    EXPECT_FALSE(PostMessageW(window, WM_APP, 0, 0));
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(MessageLoop, PeekFiltersByWindowAndRange)
{
    HWND a = TopLevel();
    HWND b = TopLevel();
    Pump();
    PostMessageW(a, WM_APP, 1, 0);
    PostMessageW(b, WM_APP + 5, 2, 0);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, a, WM_APP + 1, WM_APP + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_APP + 1, WM_APP + 9, PM_NOREMOVE));
    EXPECT_EQ(message.hwnd, b);
    ASSERT_TRUE(PeekMessageW(&message, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, a);
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), 0u);
}

TEST_F(MessageLoop, RegisteredMessagesShareOneValuePerName)
{
    UINT first = RegisterWindowMessageW(L"FLN_Example");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"fln_example"), first);
    EXPECT_NE(RegisterWindowMessageW(L"FLN_Other"), first);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(RegisterClipboardFormatW(L"FLN_Example"), first);
}

TEST_F(MessageLoop, TimersFireOnTheVirtualClock)
{
    HWND window = TopLevel();
    Pump();
    ASSERT_EQ(SetTimer(window, 1, 3000, nullptr), 1u);
    headless->Advance(2999);
    Pump();
    EXPECT_EQ(MessageLog::Instance().Count(window, WM_TIMER), 0);
    headless->Advance(1);
    Pump();
    EXPECT_EQ(MessageLog::Instance().Count(window, WM_TIMER), 1);
    // A late queue gets one WM_TIMER, not one per period missed.
    headless->Advance(10000);
    Pump();
    EXPECT_EQ(MessageLog::Instance().Count(window, WM_TIMER), 2);
    // Setting it again restarts the period.
    headless->Advance(2000);
    SetTimer(window, 1, 3000, nullptr);
    headless->Advance(2000);
    Pump();
    EXPECT_EQ(MessageLog::Instance().Count(window, WM_TIMER), 2);
    EXPECT_TRUE(KillTimer(window, 1));
    EXPECT_FALSE(KillTimer(window, 1));
    headless->Advance(5000);
    Pump();
    EXPECT_EQ(MessageLog::Instance().Count(window, WM_TIMER), 2);
}

TEST_F(MessageLoop, ATimersMessageCarriesTheCursorPosition)
{
    HWND window = TopLevel();
    Pump();
    headless->InjectMouseMove(POINT { 123, 45 });
    Pump();
    SetTimer(window, 1, 100, nullptr);
    headless->InjectMouseMove(POINT { 67, 89 }); // the cursor moves on before the timer is due
    headless->Advance(100);
    MSG message {};
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE) && message.message != WM_TIMER)
        DispatchMessageW(&message);
    ASSERT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.pt.x, 67);
    EXPECT_EQ(message.pt.y, 89);
    const DWORD position = GetMessagePos();
    EXPECT_EQ(GET_X_LPARAM(position), 67);
    EXPECT_EQ(GET_Y_LPARAM(position), 89);
    KillTimer(window, 1);
}

UINT_PTR g_threadTimerFired = 0;
void CALLBACK_ThreadTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    g_threadTimerFired = id;
}

TEST_F(MessageLoop, ThreadTimersCallTheirProcedureAndGetMessageWaitsForThem)
{
    UINT_PTR id = SetTimer(nullptr, 0, 500, CALLBACK_ThreadTimer);
    ASSERT_NE(id, 0u);
    DWORD start = GetTickCount();
    MSG message;
    // Nothing else to do: the waiting loop reaches the timer, and the headless clock jumps to it.
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_TIMER);
    DispatchMessageW(&message);
    EXPECT_EQ(g_threadTimerFired, id);
    EXPECT_GE(GetTickCount() - start, 500u);
    KillTimer(nullptr, id);
}

TEST_F(MessageLoop, DestroyingAWindowDropsItsTimersAndMessages)
{
    HWND window = TopLevel();
    SetTimer(window, 5, 100, nullptr);
    PostMessageW(window, WM_APP, 0, 0);
    DestroyWindow(window);
    headless->Advance(1000);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

// A message for the outermost loop, posted while a menu's loop runs inside a handler, ends that loop
// as a cancel would, and a loop started after it ends at once; a message the nested loop handled
// ran inside it, and only the loop outside every handler gets the message.
TEST_F(MessageLoop, AMessageForTheOutermostLoopEndsTheNestedLoopsFirst)
{
    HWND window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, L"&Item");
    constexpr UINT kOpen = WM_APP, kInside = WM_APP + 1, kEnd = WM_APP + 2;
    LRESULT chosen = -1, chosenAfter = -1;
    bool inside = false, endNested = true;
    int ends = 0, waits = 0;
    MessageLog::Instance().answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        switch (message) {
        case kOpen:
            PostMessageW(window, kInside, 0, 0);
            chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, window, nullptr);
            EXPECT_EQ(ends, 0) << "handled inside the handler";
            chosenAfter = TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, window, nullptr);
            return 0;
        case kInside:
            inside = InNestedMessageLoop();
            return 0;
        case kEnd:
            ++ends;
            endNested = InNestedMessageLoop();
            return 0;
        }
        return std::nullopt;
    };
    SetModalLoopHook([&](HWND) {
        if (++waits == 1) {
            EXPECT_TRUE(PostOuterLoopMessage(window, kEnd, 0, 0));
        }
    });
    PostMessageW(window, kOpen, 0, 0);
    Pump();
    SetModalLoopHook({});
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(chosenAfter, 0);
    EXPECT_EQ(waits, 1) << "the second menu waited";
    EXPECT_TRUE(inside);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(endNested);
    EXPECT_FALSE(OuterLoopMessageWaiting());
    DestroyMenu(menu);
}

// The window manager closes a box while a second box runs above it: the loop above ends as by
// cancel, and the box closed goes as its own close does. Were the loop above left to run, the close
// would wait behind it for a person.
TEST_F(MessageLoop, AClosedBoxUnderAnotherBoxEndsTheLoopAboveAndCloses)
{
    HWND owner = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    NativeWindowId lowerNative = 0;
    int upperAnswer = 0, upperWaitsAfterTheClose = 0;
    bool closeAsked = false;
    SetModalLoopHook([&](HWND box) {
        wchar_t title[16] {};
        GetWindowTextW(box, title, 16);
        if (std::wstring_view(title) == L"Lower") {
            if (lowerNative) {
                SendMessageW(box, WM_COMMAND, IDOK, 0); // the close never came: a fault, ended here
                return;
            }
            lowerNative = headless->FocusedWindow();
            upperAnswer = MessageBoxW(box, L"Above", L"Upper", MB_OKCANCEL);
            return;
        }
        if (closeAsked) {
            ++upperWaitsAfterTheClose; // the loop above was left running: ended here, as a fault
            SendMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
        closeAsked = true;
        headless->InjectCloseRequest(lowerNative);
    });
    const int lowerAnswer = MessageBoxW(owner, L"Below", L"Lower", MB_OKCANCEL);
    SetModalLoopHook({});
    EXPECT_TRUE(closeAsked);
    EXPECT_EQ(upperWaitsAfterTheClose, 0) << "the box above kept waiting";
    EXPECT_EQ(upperAnswer, IDCANCEL);
    EXPECT_EQ(lowerAnswer, IDCANCEL) << "the box closed was not closed";
}

} // namespace
