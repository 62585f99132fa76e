/*
 * Tests a menu bar that shows one menu resource at a time out of buttons for several resources,
 * through a fixture that supplies the bar, its frame, a headless input injector and a message
 * loop. Each test injects keys or mouse events, pumps messages with Run(), and then checks the
 * bar's keyboard mode, its tracked button and its button styles. It also checks what the frame
 * recorded: the popup menus it showed in opened and the commands it received in commands. The
 * actions passed to OnEachWait run in turn while popups are open, and each injects the keys or
 * clicks that drive the popup shown.
 */
#include "MenuFrame.h"

#include "commandbars/CustomToolBar.h"
#include "platform/mfc/View.h"

#include <algorithm>

namespace {

// Helpers that read the bar's state for the assertions; the bar keeps the buttons of every menu
// and only hides the ones not shown.
class MenuBarTest : public MenuBarFixture {
protected:
    // The visible buttons' titles, in order.
    std::vector<std::wstring> VisibleTitles()
    {
        // Buttons of menus not shown stay in the bar with TBBS_HIDDEN set, so only that flag
        // separates the shown titles from the rest.
        std::vector<std::wstring> titles;
        for (int i = 0; i < Bar().GetButtonCount(); ++i) {
            auto* button = static_cast<SECTBMenuBtn*>(Bar().GetButton(i));
            if (!(button->m_nStyle & TBBS_HIDDEN))
                titles.emplace_back(static_cast<const wchar_t*>(button->m_strTitle));
        }
        return titles;
    }
    // The title of the popup that opened last, by its first item.
    std::wstring FirstItemOf(HMENU menu)
    {
        // The zeroed buffer makes a failed lookup return an empty string, and a title longer than
        // 63 characters comes back cut short.
        wchar_t text[64] = {};
        GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
        return text;
    }
    // Position of the first item with MF_HILITE set, or -1 if no item is highlighted.
    static int Highlighted(HMENU menu)
    {
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE)
                return i;
        return -1;
    }
    CPoint ButtonCentre(int index)
    {
        // The item rectangle is in the bar's client coordinates; it is converted because the
        // headless injector takes screen points.
        CRect rect;
        Bar().GetItemRect(index, &rect);
        Bar().ClientToScreen(&rect);
        return rect.CenterPoint();
    }
};

TEST_F(MenuBarTest, EachMenuHasItsBitAndSwitchingShowsItsButtons)
{
    // Six buttons: the calculator menu's three titles, the graph menu's two and one from the
    // script menu, each tagged with its menu's bit (1, 2, 4 in registration order).
    EXPECT_EQ(Bar().GetButtonCount(), 6);
    EXPECT_EQ(Bar().GetMenuMask(IDR_MB_CALC), 1u);
    EXPECT_EQ(Bar().GetMenuMask(IDR_MB_GRAPH), 2u);
    EXPECT_EQ(Bar().GetMenuMask(IDR_MB_SCRIPT), 4u);
    EXPECT_EQ(VisibleTitles(), (std::vector<std::wstring> { L"&File", L"&Edit", L"Help" }));

    EXPECT_TRUE(Bar().SwitchMenu(IDR_MB_GRAPH));
    EXPECT_EQ(VisibleTitles(), (std::vector<std::wstring> { L"&File", L"&Chart" }));
    // An id the bar does not know is refused, and the current menu and its visible buttons stay as
    // they were.
    EXPECT_FALSE(Bar().SwitchMenu(IDR_MB_MISSING));
    EXPECT_EQ(Bar().GetCurrentMenuId(), IDR_MB_GRAPH);
    EXPECT_EQ(VisibleTitles().size(), 2u);
    // The stand-in for the main window's menu is the menu the main window was loaded with.
    EXPECT_TRUE(Bar().SwitchMenu(SEC_IDR_MDIFRAME_MENU));
    EXPECT_EQ(VisibleTitles().size(), 3u);
    EXPECT_EQ(Bar().GetCurrentMenuId(), SEC_IDR_MDIFRAME_MENU);
    // The frame menu id is resolved through m_nIDHelp, so pointing it at an id that does not load
    // makes switching to it fail.
    frame->m_nIDHelp = IDR_MB_MISSING;
    EXPECT_FALSE(Bar().SwitchMenu(SEC_IDR_MDIFRAME_MENU));

    // A menu that does not load gets no bit; one without popups keeps its bit.
    EXPECT_TRUE(Bar().SetMenuInfo(4, IDR_MB_CALC, IDR_MB_MISSING, IDR_MB_EMPTY, IDR_MB_SCRIPT));
    // Bits go to the menus that load, in order, not by list position: CALC gets 1, MISSING is
    // skipped, EMPTY gets 2 although it is third in the list, and SCRIPT gets 4.
    EXPECT_EQ(Bar().GetMenuMask(IDR_MB_MISSING), 0u);
    EXPECT_EQ(Bar().GetMenuMask(IDR_MB_EMPTY), 2u);
    EXPECT_EQ(Bar().GetMenuMask(IDR_MB_SCRIPT), 4u);
    // A list whose only entries are a missing menu and a menu without popups is refused.
    EXPECT_FALSE(Bar().SetMenuInfo(2, IDR_MB_MISSING, IDR_MB_EMPTY));

    // A button inserted later follows the menu shown.
    ASSERT_TRUE(Bar().SetMenuInfo(2, IDR_MB_CALC, IDR_MB_GRAPH));
    Bar().SwitchMenu(IDR_MB_CALC);
    // With CALC and GRAPH registered the bar holds 3 + 2 = 5 buttons, so the command at offset 3
    // is GRAPH's first title; inserting it gives six buttons, and it stays hidden while CALC is
    // shown.
    Bar().InsertButton(0, SECMenuButtonRecords::kFirstCommand + 3); // the second menu's "&File"
    EXPECT_EQ(Bar().GetButtonCount(), 6);
    EXPECT_EQ(VisibleTitles(), (std::vector<std::wstring> { L"&File", L"&Edit", L"Help" }));
}

TEST_F(MenuBarTest, MnemonicsFindVisibleButtons)
{
    // FindMnemonic returns an index into the whole bar and skips hidden buttons, so with GRAPH
    // shown "&File" is 3 and "&Chart" is 4, after CALC's hidden buttons at 0 to 2.
    EXPECT_EQ(Bar().FindMnemonic(L'F'), 0);
    EXPECT_EQ(Bar().FindMnemonic(L'E'), 1);
    EXPECT_EQ(Bar().FindMnemonic(L'H'), -1); // "Help" has none: only the arrows reach it
    EXPECT_EQ(Bar().FindMnemonic(L'C'), -1); // "&Chart" is hidden
    Bar().SwitchMenu(IDR_MB_GRAPH);
    EXPECT_EQ(Bar().FindMnemonic(L'F'), 3);
    EXPECT_EQ(Bar().FindMnemonic(L'C'), 4);
    // MnemonicOf gives the upper-cased character after a single '&'; "&&" yields '&' itself, and a
    // trailing '&' yields 0.
    EXPECT_EQ(MnemonicOf(L"E&xit"), L'X');
    EXPECT_EQ(MnemonicOf(L"A&&B"), L'&');
    EXPECT_EQ(MnemonicOf(L"End&"), 0);
}

TEST_F(MenuBarTest, AltAloneHighlightsTheFirstTitleAndAgainLeaves)
{
    // Alt pressed and released on its own arms the bar: the first title becomes hot and no popup
    // opens.
    Press(VK_MENU);
    Run();
    EXPECT_TRUE(Bar().IsKeyboardMode());
    EXPECT_EQ(Bar().GetTrackedButton(), 0);
    EXPECT_TRUE(Bar().GetButton(0)->m_nStyle & SEC_TBBS_HOT);
    EXPECT_TRUE(Frame().opened.empty());

    // The arrows move along the bar without wrapping; Left past the first opens nothing.
    Press(VK_RIGHT);
    Run();
    EXPECT_EQ(Bar().GetTrackedButton(), 1);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    Run();
    // CALC shows three titles, so two more Rights from index 1 go past the last one: no title is
    // tracked, yet the bar stays in keyboard mode.
    EXPECT_EQ(Bar().GetTrackedButton(), -1);
    EXPECT_TRUE(Bar().IsKeyboardMode());

    // A second press of Alt alone leaves keyboard mode and clears the hot style from the first
    // title.
    Press(VK_MENU);
    Run();
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_FALSE(Bar().GetButton(0)->m_nStyle & SEC_TBBS_HOT);

    Press(VK_F10);
    Run();
    EXPECT_TRUE(Bar().IsKeyboardMode());
    Press(VK_ESCAPE);
    Run();
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_TRUE(Frame().opened.empty());
}

TEST_F(MenuBarTest, F10BoundToACommandLeavesTheBarAlone)
{
    // F10 in the frame's accelerator table sends its command instead of arming the bar; the table
    // is destroyed and cleared afterwards so the frame holds no dead handle.
    ACCEL f10 { FVIRTKEY, VK_F10, ID_MB_NEW };
    frame->m_hAccelTable = CreateAcceleratorTableW(&f10, 1);
    Press(VK_F10);
    Run();
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_MB_NEW });
    DestroyAcceleratorTable(frame->m_hAccelTable);
    frame->m_hAccelTable = nullptr;
}

// Alt held with another key (one no title claims, which a window took or nobody did) or with a
// click is no press of Alt alone: its release leaves the bar as it was.
TEST_F(MenuBarTest, AltHeldWithAnotherKeyOrAClickLeavesTheBarAlone)
{
    CRect client;
    frame->GetClientRect(&client);
    // A point 5 pixels above the bottom of the frame's client area, away from the bar, given to
    // the injector in screen coordinates.
    const POINT inFrame = ScreenPoint(frame->m_hWnd, client.CenterPoint().x, client.bottom - 5);
    const std::pair<const char*, std::function<void()>> chords[] = {
        { "Alt+Q", [&] { Press('Q'); } },
        { "Alt+Shift", [&] { Press(VK_SHIFT); } },
        { "Alt with a click", [&] {
             headless->InjectMouseMove(inFrame);
             headless->InjectButton(1, true, inFrame);
             headless->InjectButton(1, false, inFrame);
         } },
    };
    // Alt is held down around each chord's action and released before Run, so the bar sees the
    // release only after the other input.
    for (const auto& [name, between] : chords) {
        headless->InjectKey(VK_MENU, true);
        between();
        headless->InjectKey(VK_MENU, false);
        Run();
        EXPECT_FALSE(Bar().IsKeyboardMode()) << name;
        EXPECT_EQ(Bar().GetTrackedButton(), -1) << name;
    }
    EXPECT_TRUE(Frame().opened.empty());
    // After every chord, a plain press of Alt still enters keyboard mode, so the chords leave no
    // state behind.
    Press(VK_MENU);
    Run();
    EXPECT_TRUE(Bar().IsKeyboardMode()) << "Alt alone still arms the bar";
}

TEST_F(MenuBarTest, AltMnemonicOpensThePopupAndRightSlidesToTheNext)
{
    // The first wait records the File popup's highlight and slides right to Edit; the second
    // records Edit's highlight and chooses its first item with Enter.
    std::vector<int> highlighted;
    OnEachWait({
        [&] { highlighted.push_back(Highlighted(Frame().opened.back())); Press(VK_RIGHT); },
        [&] { highlighted.push_back(Highlighted(Frame().opened.back())); Press(VK_RETURN); },
    });
    AltWith('F');
    Run();
    ASSERT_EQ(Frame().opened.size(), 2u);
    EXPECT_EQ(FirstItemOf(Frame().opened[0]), L"&New\tCtrl+N");
    EXPECT_EQ(FirstItemOf(Frame().opened[1]), L"&Copy");
    EXPECT_EQ(highlighted, (std::vector<int> { 0, 0 })); // each popup opens on its first item
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_MB_COPY });
    // Once a command is chosen, no title stays tracked and Edit's button is no longer drawn
    // pressed.
    EXPECT_EQ(Bar().GetTrackedButton(), -1);
    EXPECT_FALSE(Bar().GetButton(1)->m_nStyle & TBBS_PRESSED);
}

TEST_F(MenuBarTest, LeftAndRightOnSubmenusOpenAndCloseThemInsteadOfSliding)
{
    // In the Edit popup Up wraps from the first item to the last, "&More", and Right opens its
    // submenu; opened records that submenu twice because Right opens it again after Left closed
    // it.
    OnEachWait({
        [&] { Press(VK_UP); Press(VK_RIGHT); }, // "&More" opens its submenu
        [&] { Press(VK_LEFT); },                // closes it again
        [&] { Press(VK_RIGHT); Press(VK_RETURN); },
    });
    AltWith('E');
    Run();
    ASSERT_EQ(Frame().opened.size(), 3u);
    EXPECT_EQ(FirstItemOf(Frame().opened[1]), L"&Deep");
    EXPECT_EQ(FirstItemOf(Frame().opened[2]), L"&Deep");
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_MB_DEEP });
}

TEST_F(MenuBarTest, LeftFromTheFirstPopupOpensTheSystemMenu)
{
    // With FALSE, GetSystemMenu returns the frame's own system menu handle, which is compared with
    // the popup that Left opens.
    HMENU system = GetSystemMenu(frame->m_hWnd, FALSE);
    BOOL tracking = FALSE;
    // The second wait samples IsTrackingSysMenu while the system menu is open; after Run the flag
    // must be clear again.
    OnEachWait({ [&] { Press(VK_LEFT); }, [&] { tracking = SECMenuBarMessages::IsTrackingSysMenu(); } });
    AltWith('F');
    Run();
    ASSERT_EQ(Frame().opened.size(), 2u);
    EXPECT_EQ(Frame().opened[1], system);
    EXPECT_TRUE(tracking);
    EXPECT_FALSE(SECMenuBarMessages::IsTrackingSysMenu());
}

TEST_F(MenuBarTest, AltSpaceOpensTheSystemMenuBelowTheIcon)
{
    RECT placed {};
    // While the system menu is open, the capture window is the menu's popup, so its window
    // rectangle gives where the menu was placed.
    OnEachWait({ [&] { GetWindowRect(GetCapture(), &placed); Press(VK_ESCAPE); } });
    AltWith(VK_SPACE);
    Run();
    ASSERT_EQ(Frame().opened.size(), 1u);
    EXPECT_EQ(Frame().opened[0], GetSystemMenu(frame->m_hWnd, FALSE));
    CRect window;
    frame->GetWindowRect(&window);
    // Expected place: inside the sizing frame horizontally, and below the frame border plus one
    // caption-button height vertically.
    EXPECT_EQ(placed.left, window.left + GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(placed.top, window.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYMENUSIZE));
    EXPECT_FALSE(Bar().IsKeyboardMode()); // Esc on the system menu goes back to nothing
}

TEST_F(MenuBarTest, EscClosesThePopupFirstAndThenLeavesTheBar)
{
    // The first Esc only closes the popup, leaving keyboard mode on with Edit tracked; the second
    // Esc leaves the bar.
    OnEachWait({ [&] { Press(VK_ESCAPE); } });
    AltWith('E');
    Run();
    ASSERT_EQ(Frame().opened.size(), 1u);
    EXPECT_TRUE(Bar().IsKeyboardMode());
    EXPECT_EQ(Bar().GetTrackedButton(), 1);
    Press(VK_ESCAPE);
    Run();
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_TRUE(Frame().commands.empty());
}

// Only Alt or F10 released alone puts the bar in keyboard mode: Esc on a popup that a click opened
// leaves the bar, and the next letter goes where the focus is.
TEST_F(MenuBarTest, EscOnAPopupOpenedByAClickLeavesTheBar)
{
    const CPoint edit = ButtonCentre(1);
    OnEachWait({ [&] { Press(VK_ESCAPE); } });
    headless->InjectMouseMove(edit);
    headless->InjectButton(1, true, edit);
    headless->InjectButton(1, false, edit);
    Run();
    ASSERT_EQ(Frame().opened.size(), 1u);
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_EQ(Bar().GetTrackedButton(), -1);
    // Without Alt and out of keyboard mode, a letter that matches a title opens no popup.
    Press('F');
    Run();
    EXPECT_EQ(Frame().opened.size(), 1u) << "the letter opened a menu";
}

TEST_F(MenuBarTest, EnterInKeyboardModeOpensTheHighlightedPopup)
{
    OnEachWait({ [&] { Press(VK_RETURN); } });
    // Alt arms the bar, Right moves to Edit and Down opens it; Enter then chooses Copy, and
    // choosing a command ends keyboard mode.
    for (unsigned key : { VK_MENU, VK_RIGHT, VK_DOWN }) {
        Press(key);
        Run();
    }
    ASSERT_EQ(Frame().opened.size(), 1u);
    EXPECT_EQ(FirstItemOf(Frame().opened[0]), L"&Copy");
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_MB_COPY });
    EXPECT_FALSE(Bar().IsKeyboardMode());
}

TEST_F(MenuBarTest, TheMouseSwitchesPopupsAcrossTitlesAndAClickOnTheOpenOneCloses)
{
    // With File's popup open, moving the mouse over Edit switches to Edit's popup without a click;
    // clicking the open title closes it and sends no command.
    CPoint file = ButtonCentre(0), edit = ButtonCentre(1);
    int trackedOnEdit = -2;
    OnEachWait({
        [&] { headless->InjectMouseMove(file + CPoint(1, 0)); headless->InjectMouseMove(edit); },
        [&] {
            trackedOnEdit = Bar().GetTrackedButton();
            headless->InjectButton(1, true, edit);
            headless->InjectButton(1, false, edit);
        },
    });
    headless->InjectMouseMove(file);
    headless->InjectButton(1, true, file);
    headless->InjectButton(1, false, file);
    Run();
    ASSERT_EQ(Frame().opened.size(), 2u);
    EXPECT_EQ(FirstItemOf(Frame().opened[0]), L"&New\tCtrl+N");
    EXPECT_EQ(FirstItemOf(Frame().opened[1]), L"&Copy");
    EXPECT_EQ(trackedOnEdit, 1);
    EXPECT_TRUE(Frame().commands.empty());
    EXPECT_EQ(Bar().GetTrackedButton(), -1);
}

TEST_F(MenuBarTest, AFloatingMenuBarHasNoCloseButton)
{
    // Floating puts the bar in its own top-level window; without WS_SYSMENU that window has no
    // close box.
    frame->FloatControlBar(&Bar(), CPoint(300, 300));
    Run();
    ASSERT_TRUE(Bar().IsFloating());
    HWND floating = ::GetAncestor(Bar().m_hWnd, GA_ROOT);
    ASSERT_NE(floating, frame->m_hWnd);
    EXPECT_FALSE(GetWindowLongPtrW(floating, GWL_STYLE) & WS_SYSMENU);
}

TEST_F(MenuBarTest, InKeyboardModeTheMouseMovesTheHighlightAndAClickLeaves)
{
    Press(VK_MENU);
    Run();
    ASSERT_EQ(Bar().GetTrackedButton(), 0);
    // In keyboard mode, hovering moves the tracked title without opening a popup; a click in the
    // client area leaves keyboard mode.
    headless->InjectMouseMove(ButtonCentre(2));
    Run();
    EXPECT_EQ(Bar().GetTrackedButton(), 2);
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    headless->InjectButton(1, true, client.CenterPoint());
    headless->InjectButton(1, false, client.CenterPoint());
    Run();
    EXPECT_FALSE(Bar().IsKeyboardMode());
    EXPECT_TRUE(Frame().opened.empty());
}

// A view that draws nothing, only there to host a child control that has a mnemonic.
class PlainView : public CView {
    DECLARE_DYNCREATE(PlainView)
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(PlainView, CView)

TEST_F(MenuBarTest, AltWithTheMnemonicOfAControlInTheViewIsLeftToTheView)
{
    auto* view = new PlainView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 40, 300, 200), frame, AFX_IDW_PANE_FIRST, nullptr));
    // The button's "&Formula" claims F inside the active view, so Alt+F opens no File popup, while
    // Alt+E still opens Edit.
    CreateWindowExW(0, L"BUTTON", L"&Formula", WS_CHILD | WS_VISIBLE, 5, 5, 80, 24, view->m_hWnd, nullptr, nullptr, nullptr);
    frame->SetActiveView(view);
    AltWith('F');
    Run();
    EXPECT_TRUE(Frame().opened.empty());
    OnEachWait({});
    AltWith('E');
    Run();
    EXPECT_EQ(Frame().opened.size(), 1u);
}

TEST_F(MenuBarTest, DeactivatingTheFrameEndsKeyboardMode)
{
    Press(VK_MENU);
    Run();
    ASSERT_TRUE(Bar().IsKeyboardMode());
    // SendMessage delivers WM_NCACTIVATE at once, so the mode is checked with no Run.
    frame->SendMessage(WM_NCACTIVATE, FALSE);
    EXPECT_FALSE(Bar().IsKeyboardMode());
}

TEST_F(MenuBarTest, TheFrameSwitchesItsMenuResource)
{
    // Switching the frame's menu resource switches the bar's titles, and the window itself keeps
    // no native menu.
    Frame().SetMenuResource(IDR_MB_GRAPH);
    EXPECT_EQ(Frame().GetMenuResource(), IDR_MB_GRAPH);
    EXPECT_EQ(VisibleTitles(), (std::vector<std::wstring> { L"&File", L"&Chart" }));
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr); // the bar shows the menu, the window has none
    // The frame's current menu is the new resource's: its first popup is the bar's first title's.
    HMENU current = Frame().GetCurrentMenu();
    ASSERT_NE(current, nullptr);
    // The graph resource has two popups, matching the two titles the bar shows.
    EXPECT_EQ(GetMenuItemCount(current), 2);
    OnEachWait({ [&] { Press(VK_RETURN); } });
    AltWith('C');
    Run();
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_MB_CHART });
}

TEST_F(MenuBarTest, AToolBarDroppedOnTheMenuBarsRowGetsARowBesideItAndMovesAlongItsRow)
{
    constexpr UINT kEditToolBar = 1000; // toolbar.rc
    SECCustomToolBar tools;
    ASSERT_TRUE(tools.CreateEx(SEC_TBS_FLAT | SEC_TBS_GRIPPER, frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, AFX_IDW_TOOLBAR + 1));
    ASSERT_TRUE(tools.LoadToolBar(kEditToolBar));
    tools.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    CDockBar* top = AfxFindDockBar(frame, AFX_IDW_DOCKBAR_TOP);
    // Rectangles are taken in the top dock bar's client coordinates, the space the expected
    // positions are given in.
    auto place = [&](CWnd& bar) {
        CRect rect;
        bar.GetWindowRect(&rect);
        top->ScreenToClient(&rect);
        return rect;
    };
    // Drops the tool bar with its left edge there and its middle at that height.
    auto dropAt = [&](int left, int middle) {
        // The tool bar keeps its size; only the position is chosen, centred vertically on the
        // given height.
        const CSize size = place(tools).Size();
        CRect rect(CPoint(left, middle - size.cy / 2), size);
        top->ClientToScreen(&rect);
        frame->DockControlBar(&tools, AFX_IDW_DOCKBAR_TOP, &rect);
        frame->RecalcLayout();
        Run();
    };
    CRect client;
    top->GetClientRect(&client);
    // False when the tool bar is in no row of the top dock bar.
    auto aloneInItsRow = [&] {
        for (const auto& row : top->Rows())
            if (std::find(row.begin(), row.end(), &tools) != row.end())
                return row.size() == 1;
        return false;
    };

    // Onto the menu bar's row, which the menu bar spans and has to itself: short of its middle the
    // tool bar gets a row of its own above it, past its middle one below it.
    const CRect menu = place(Bar());
    // The menu bar spans the dock bar's full width, so no other bar can share its row.
    ASSERT_EQ(menu.Width(), client.Width());
    // Dropped short of the menu bar's middle: the tool bar gets a row of its own at the top, and
    // the menu bar moves down by the tool bar's height.
    dropAt(menu.left + 200, menu.CenterPoint().y);
    CRect shown = place(tools);
    EXPECT_TRUE(tools.IsWindowVisible());
    EXPECT_TRUE(aloneInItsRow());
    EXPECT_EQ(shown.TopLeft(), CPoint(200, 0)) << "above the menu bar";
    EXPECT_EQ(place(Bar()), menu + CPoint(0, shown.Height())) << "the menu bar keeps its row, below";

    // Dropped past the middle at the menu bar's new height: the tool bar goes to a row below it,
    // and the menu bar returns to its first place.
    dropAt(menu.CenterPoint().x + 20, place(Bar()).CenterPoint().y);
    shown = place(tools);
    EXPECT_TRUE(aloneInItsRow());
    EXPECT_EQ(place(Bar()), menu);
    EXPECT_EQ(shown.TopLeft(), CPoint(menu.CenterPoint().x + 20, menu.bottom)) << "below the menu bar";
    EXPECT_LE(shown.right, client.right) << "not past the right edge";

    // Along its own row it stays where it is dropped.
    dropAt(shown.left - 120, shown.CenterPoint().y);
    EXPECT_EQ(place(tools).TopLeft(), CPoint(shown.left - 120, shown.top));
}

} // namespace
