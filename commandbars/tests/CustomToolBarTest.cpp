/*
 * Tests SECCustomToolBar through the fixture's bar setup, frame, message pump and injected input.
 * Each test builds a bar from the edit-bar resource: nine 23×22 buttons and four 8-pixel
 * separators. It then drives the bar by docking or floating it, calling its methods, sending
 * messages, or injecting mouse and key input followed by Pump. The tests check button rectangles
 * and styles, hit tests, the hot and pressed items, and what the frame recorded (commands,
 * prompts, notifications). The groups cover loading, layout, changing the buttons, command UI, the
 * press cycle and hot tracking.
 */
#include "ToolBarFixture.h"

#include "framework/BmpMgr.h"

#include <functional>

namespace {

class CustomToolBarTest : public ToolBarFixture {
protected:
    SECCustomToolBar bar;

    // Button ids in bar order; separators appear as 0.
    std::vector<UINT> Ids() const
    {
        std::vector<UINT> ids;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
            ids.push_back(bar.GetButton(i)->m_nID);
        return ids;
    }
    // Index of the first button with the id, or −1 when none has it.
    int Index(UINT id) const
    {
        for (int i = 0; i < bar.GetButtonCount(); ++i)
            if (bar.GetButton(i)->m_nID == id)
                return i;
        return -1;
    }
    // The bar's pending repaint area; empty once everything has been painted.
    CRect UpdateRect() const
    {
        CRect rect;
        ::GetUpdateRect(bar.m_hWnd, &rect, FALSE);
        return rect;
    }
};

// ---- loading

TEST_F(CustomToolBarTest, AResourceGivesButtonsOfItsImageSizeAndSeparators)
{
    MakeBar(bar);
    // The edit bar's ids come back in resource order, separators included.
    ASSERT_EQ(Ids(), std::vector<UINT>(std::begin(kEditBar), std::end(kEditBar)));
    int image = 0;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const SECStdBtn& button = *bar.GetButton(i);
        SCOPED_TRACE(i);
        if (button.m_nID == 0) {
            EXPECT_EQ(button.GetStyle(), TBBS_SEPARATOR);
            EXPECT_EQ(CSize(button.m_cx, button.m_cy), CSize(8, 22));
        } else {
            EXPECT_EQ(CSize(button.m_cx, button.m_cy), CSize(23, 22));
            // The image counter skips separators, so buttons take images 0, 1, 2, … in resource
            // order.
            EXPECT_EQ(button.m_nImage, image++) << "images in the order of the resource";
        }
    }
}

TEST_F(CustomToolBarTest, TheFirstResourceOfABarFixesItsImageSize)
{
    // The large resource has 32-pixel images, which give 39×39 button cells.
    MakeBar(bar, SEC_TBS_FLAT, IDR_TB_LARGE);
    ASSERT_EQ(bar.GetButtonCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CSize(bar.GetButton(i)->m_cx, bar.GetButton(i)->m_cy), CSize(39, 39));
    // (32 + 8) / 3 is 13 in integer division.
    EXPECT_EQ(bar.GetSeparatorWidth(), (32 + 8) / 3);
}

TEST_F(CustomToolBarTest, AResourceThatCannotBeLoadedLeavesTheButtonsAlone)
{
    MakeBar(bar);
    // Each failed load must leave the edit bar's buttons as they were.
    EXPECT_FALSE(bar.LoadToolBar(4242)) << "no such resource";
    EXPECT_FALSE(bar.LoadToolBar(IDR_TB_NOBITMAP)) << "a tool bar without its bitmap";
    EXPECT_FALSE(bar.LoadToolBar(IDB_TB_ALONE)) << "a bitmap without its tool bar";
    EXPECT_EQ(Ids(), std::vector<UINT>(std::begin(kEditBar), std::end(kEditBar)));
}

TEST_F(CustomToolBarTest, BarsShareABitmapStoreByReference)
{
    // The store starts with the creator's reference. The bar takes its own, and Release drops the
    // creator's, so destroying the bar frees the store.
    auto* shared = new SECBmpMgr;
    ASSERT_TRUE(shared->AddToolBarResource(IDR_TB_LARGE));
    {
        SECCustomToolBar first;
        first.SetBmpMgr(shared);
        shared->Release(); // the bar holds the only reference now
        EXPECT_EQ(first.GetImageWidth(), 32);
        int index = -1;
        // Command 1122 has the second image of the large resource.
        EXPECT_TRUE(first.GetImageIndex(1122, index));
        EXPECT_EQ(index, 1);
        EXPECT_FALSE(first.GetImageIndex(ID_TB_NEW, index));
        // A command the store lacks returns false and sets the index to 0.
        EXPECT_EQ(index, 0);
    } // released with the bar; the sanitizer reports a leak or a double free
}

// ---- layout

TEST_F(CustomToolBarTest, ADockedBarLaysItsButtonsOutInOneRow)
{
    MakeBar(bar);
    CRect inside;
    // From an empty rectangle, the inside rectangle's sides are the bar's margins: left and top
    // positive, right and bottom negative.
    bar.CalcInsideRect(inside, TRUE);
    const CPoint origin(inside.left, inside.top);
    int x = origin.x;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        EXPECT_EQ(bar.GetButton(i)->GetRect().TopLeft(), CPoint(x, origin.y)) << i;
        EXPECT_FALSE(bar.GetButton(i)->GetStyle() & TBBS_WRAPPED);
        x += bar.GetButton(i)->m_cx;
    }
    CRect window;
    bar.GetWindowRect(&window);
    // Nine buttons 23 wide and four separators 8 wide make a row of 239 pixels; subtracting the
    // negative inside width adds the margins.
    EXPECT_EQ(window.Size(), CSize(9 * 23 + 4 * 8 - inside.Width(), 22 - inside.Height()));
}

// A flat bar keeps its border lines clear and puts its gripper's room (the same 17 pixels as every
// bar's) where the plain rule has its leading margin; the first button starts past the gripper.
TEST_F(CustomToolBarTest, AFlatBarsGripperTakesThePlaceOfItsLeadingMargin)
{
    struct Case {
        const char* name;
        DWORD ctrlStyle;
        UINT dockBar; // 0: floating
        CRect expected; // from an empty rectangle
    };
    // Left margins: 17 for the gripper, 19 with the extra two pixels, 6 for the plain rule, and 6
    // + 17 = 23 when a bar that is not flat adds the gripper. Narrow borders cut the top and
    // bottom to 1 and −2. Docked at the left, the 17 moves to the top.
    const Case cases[] = {
        { "docked at the top", SEC_TBS_FLAT | SEC_TBS_GRIPPER, AFX_IDW_DOCKBAR_TOP, CRect(17, 3, -6, -4) },
        { "two pixels more beside the gripper", SEC_TBS_FLAT | SEC_TBS_GRIPPER | SEC_TBS_GRIPPERSPACE, AFX_IDW_DOCKBAR_TOP,
            CRect(19, 3, -6, -4) },
        { "narrow borders: the same gripper", SEC_TBS_FLAT | SEC_TBS_GRIPPER | SEC_TBS_NARROWBORDERS, AFX_IDW_DOCKBAR_TOP,
            CRect(17, 1, -6, -2) },
        { "docked at the left: the gripper on top", SEC_TBS_FLAT | SEC_TBS_GRIPPER, AFX_IDW_DOCKBAR_LEFT, CRect(3, 17, -3, -7) },
        { "without a gripper", SEC_TBS_FLAT, AFX_IDW_DOCKBAR_TOP, CRect(6, 3, -6, -4) },
        { "floating: no gripper, but its border line", SEC_TBS_FLAT | SEC_TBS_GRIPPER, 0, CRect(6, 3, -6, -4) },
        { "not flat: the plain rule, then the gripper", SEC_TBS_GRIPPER, AFX_IDW_DOCKBAR_TOP, CRect(6 + 17, 3, -6, -4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SECCustomToolBar shaped;
        MakeBar(shaped, c.ctrlStyle);
        if (c.dockBar)
            frame->DockControlBar(&shaped, c.dockBar);
        else
            frame->FloatControlBar(&shaped, CPoint(300, 300));
        frame->RecalcLayout();
        Pump();
        // Only the left dock lays out vertically; top and floating are horizontal.
        const BOOL horz = c.dockBar != AFX_IDW_DOCKBAR_LEFT;
        CRect inside;
        shaped.CalcInsideRect(inside, horz);
        EXPECT_EQ(inside, c.expected);
        const CRect first = shaped.GetButton(0)->GetRect(), gripper = shaped.GetGripperRect();
        EXPECT_EQ(first.TopLeft(), inside.TopLeft()) << "the first button at the inside rectangle's corner";
        if (!gripper.IsRectEmpty()) {
            // The +1 demands at least one pixel between the gripper's strip and the first button.
            EXPECT_LE((horz ? gripper.right : gripper.bottom) + 1, horz ? first.left : first.top) << "past the gripper's strip";
        }
    }
}

TEST_F(CustomToolBarTest, ANarrowBarWrapsAfterEveryButtonAndSeparatorsAddAGap)
{
    MakeBar(bar);
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_SIZE_DYNAMIC);
    CRect inside;
    bar.CalcInsideRect(inside, TRUE);
    // A window 40 pixels wide can hold one 23-pixel button in each row but not two.
    const CSize size = bar.CalcDynamicLayout(40 - inside.Width(), LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    // Every button is alone in its row; each separator ends the row of the button before it.
    int y = inside.top, separators = 0;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const SECStdBtn& button = *bar.GetButton(i);
        SCOPED_TRACE(i);
        if (button.m_nID == 0) {
            EXPECT_TRUE(button.GetStyle() & TBBS_WRAPPED) << "a break at the separator";
            // Two thirds of 8 is 5 in integer division.
            y += 5; // two thirds of the separator width
            ++separators;
            continue;
        }
        EXPECT_EQ(button.GetRect().TopLeft(), CPoint(inside.left, y));
        // A button wraps unless it is last or a separator follows it, because that separator
        // carries the break.
        EXPECT_EQ((button.GetStyle() & TBBS_WRAPPED) != 0, i + 1 < bar.GetButtonCount() && kEditBar[i + 1] != 0);
        y += 22;
    }
    // Width is one button; height is nine rows of 22 plus each separator's 8.
    EXPECT_EQ(size, CSize(23 - inside.Width(), 9 * 22 + separators * 8 - inside.Height()));
}

TEST_F(CustomToolBarTest, ABarDockedAtTheSideStandsOneButtonARow)
{
    MakeBar(bar);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    ASSERT_TRUE(bar.GetBarStyle() & CBRS_ALIGN_LEFT);
    EXPECT_TRUE(bar.m_bVertical);
    for (int i = 0; i + 1 < bar.GetButtonCount(); ++i) {
        const CRect here = bar.GetButton(i)->GetRect(), next = bar.GetButton(i + 1)->GetRect();
        EXPECT_EQ(here.left, next.left) << i;
        EXPECT_GT(next.top, here.top) << i;
    }
    // Across the bar a separator is a gap of its own width.
    EXPECT_EQ(bar.GetButton(2)->GetRect().top - bar.GetButton(0)->GetRect().top, 22 + 8);
    CRect window;
    bar.GetWindowRect(&window);
    CRect inside;
    bar.CalcInsideRect(inside, FALSE);
    EXPECT_EQ(window.Size(), CSize(23 - inside.Width(), 9 * 22 + 4 * 8 - inside.Height()));
}

TEST_F(CustomToolBarTest, AFloatingBarShowsItsButtonsInItsMiniFrame)
{
    MakeBar(bar);
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_SIZE_DYNAMIC);
    frame->FloatControlBar(&bar, CPoint(300, 300));
    Pump();
    ASSERT_TRUE(bar.IsFloating());
    CRect client;
    bar.GetClientRect(&client);
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        CRect visible;
        const CRect button = bar.GetButton(i)->GetRect();
        EXPECT_TRUE(visible.IntersectRect(&client, &button) && visible == button) << i;
    }
    // A new width wraps the buttons into rows of that width at most.
    const CSize narrow = bar.CalcDynamicLayout(100, LM_COMMIT);
    EXPECT_LE(narrow.cx, 100);
    EXPECT_GT(narrow.cy, client.Height());
    // LM_MRUWIDTH with −1 asks for the width last committed.
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH), narrow) << "remembered";
}

// A raised bar wrapped into rows by a narrowed floating frame, or standing a button a row at the
// left, lays its buttons out in one row again once docked at the top: each button is where the row
// puts it, inside the bar, and shows its raised face there.
TEST_F(CustomToolBarTest, ABarDockedAtTheTopLaysItsButtonsOutInOneRowWhateverShapeItHadBefore)
{
    auto narrowFloatingFrame = [&](SECCustomToolBar& shaped) {
        shaped.SetBarStyle(shaped.GetBarStyle() | CBRS_SIZE_DYNAMIC);
        frame->FloatControlBar(&shaped, CPoint(300, 300));
        Pump();
        ASSERT_TRUE(shaped.IsFloating());
        const HWND floating = ::GetAncestor(shaped.m_hWnd, GA_ROOT);
        CRect rect;
        ::GetWindowRect(floating, &rect);
        // One pixel inside the frame's right edge, halfway down.
        const CPoint edge(rect.right - 1, rect.CenterPoint().y);
        // The drag below only narrows the frame if this point is its right sizing border.
        ASSERT_EQ(::SendMessageW(floating, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTRIGHT);
        // Drags the right edge to 80 pixels from the left side, which forces the buttons into
        // rows.
        const CPoint narrowed(rect.left + 80, edge.y);
        headless->InjectMouseMove(edge);
        headless->InjectButton(1, true, edge);
        headless->InjectMouseMove(narrowed);
        headless->InjectButton(1, false, narrowed);
        Pump();
    };
    auto dockAtTheLeft = [&](SECCustomToolBar& shaped) {
        frame->DockControlBar(&shaped, AFX_IDW_DOCKBAR_LEFT);
        frame->RecalcLayout();
        Pump();
    };
    const struct {
        const char* name;
        std::function<void(SECCustomToolBar&)> shape;
    } cases[] = { { "floating, narrowed by its frame's edge", narrowFloatingFrame }, { "docked at the left", dockAtTheLeft } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SECCustomToolBar raised;
        // Control style 0 makes a raised bar, not a flat one.
        MakeBar(raised, 0);
        c.shape(raised);
        // The last button must sit below the first, or the case would not test a change of shape.
        ASSERT_GT(raised.GetButton(raised.GetButtonCount() - 1)->GetRect().top, raised.GetButton(0)->GetRect().top) << "in rows";

        frame->DockControlBar(&raised, AFX_IDW_DOCKBAR_TOP);
        frame->RecalcLayout();
        frame->UpdateWindow();
        Pump();
        ASSERT_FALSE(raised.m_bVertical);
        CRect inside, client;
        raised.CalcInsideRect(inside, TRUE);
        raised.GetClientRect(&client);
        HDC dc = ::GetDC(raised.m_hWnd);
        int x = inside.left;
        for (int i = 0; i < raised.GetButtonCount(); ++i) {
            const SECStdBtn& button = *raised.GetButton(i);
            SCOPED_TRACE(i);
            const CRect rect = button.GetRect();
            CRect visible;
            EXPECT_EQ(rect.TopLeft(), CPoint(x, inside.top));
            EXPECT_FALSE(button.GetStyle() & TBBS_WRAPPED);
            EXPECT_TRUE(visible.IntersectRect(&client, &rect) && visible == rect) << "inside the bar";
            if (!button.IsSeparator()) {
                // The highlight color at a button's corner shows its raised face was painted where
                // the one-row layout put it.
                EXPECT_EQ(::GetPixel(dc, x, inside.top), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the raised face's top-left corner";
            }
            x += button.m_cx;
        }
        ::ReleaseDC(raised.m_hWnd, dc);
    }
}

TEST_F(CustomToolBarTest, HiddenButtonsTakeNoPlace)
{
    MakeBar(bar);
    // Hides the Open button, which sits right after the first separator.
    bar.SetButtonStyle(Index(ID_TB_OPEN), bar.GetButtonStyle(Index(ID_TB_OPEN)) | TBBS_HIDDEN);
    bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    // Index(ID_TB_OPEN) − 1 is the separator at index 1, so Save must start where it ends.
    EXPECT_EQ(bar.GetButton(Index(ID_TB_SAVE))->GetRect().left, bar.GetButton(Index(ID_TB_OPEN) - 1)->GetRect().right);
    EXPECT_EQ(bar.HitTest(Middle(bar, Index(ID_TB_SAVE))), Index(ID_TB_SAVE));
}

TEST_F(CustomToolBarTest, HitTestingFindsButtonsButNotSeparatorsOrGaps)
{
    MakeBar(bar);
    // Button 3 is Save in the edit bar.
    const CRect save = bar.GetButton(3)->GetRect();
    struct Case {
        const char* name;
        CPoint point;
        int expected;
    };
    const Case cases[] = {
        { "middle of a button", save.CenterPoint(), 3 },
        { "its top-left pixel", save.TopLeft(), 3 },
        { "its bottom-right pixel", save.BottomRight() - CSize(1, 1), 3 },
        { "just past its right edge, a separator", CPoint(save.right, save.top + 5), -1 },
        { "above the buttons", CPoint(save.left + 5, save.top - 1), -1 },
        { "below the buttons", CPoint(save.left + 5, save.bottom), -1 },
        { "left of the first", CPoint(bar.GetButton(0)->m_x - 1, save.top + 5), -1 },
    };
    for (const Case& c : cases) {
        CRect rect;
        EXPECT_EQ(bar.HitTest(c.point, &rect), c.expected) << c.name;
        if (c.expected >= 0) {
            EXPECT_EQ(rect, save) << c.name;
        }
    }
}

// ---- changing the buttons

TEST_F(CustomToolBarTest, RemovingAButtonTakesAStrandedSeparatorWithIt)
{
    struct Case {
        const char* name;
        UINT removed;
        std::vector<UINT> expected;
    };
    // Print stands alone between two separators, so one of them goes with it. New is first, so the
    // separator after it goes. Copy is in a group of three, so nothing else is removed.
    const Case cases[] = {
        { "the only button between two separators", ID_TB_PRINT,
            { ID_TB_NEW, 0, ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_CUT, ID_TB_COPY, ID_TB_PASTE, 0, ID_TB_CALC, ID_TB_HELP } },
        { "the first, a separator following", ID_TB_NEW,
            { ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_CUT, ID_TB_COPY, ID_TB_PASTE, 0, ID_TB_PRINT, 0, ID_TB_CALC, ID_TB_HELP } },
        { "one of a group", ID_TB_COPY,
            { ID_TB_NEW, 0, ID_TB_OPEN, ID_TB_SAVE, 0, ID_TB_CUT, ID_TB_PASTE, 0, ID_TB_PRINT, 0, ID_TB_CALC, ID_TB_HELP } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SECCustomToolBar subject;
        MakeBar(subject);
        int index = -1;
        // Finds the removed id's index; each id appears once in the edit bar.
        for (int i = 0; i < subject.GetButtonCount(); ++i)
            if (subject.GetButton(i)->m_nID == c.removed)
                index = i;
        EXPECT_TRUE(subject.RemoveButton(index));
        std::vector<UINT> ids;
        for (int i = 0; i < subject.GetButtonCount(); ++i)
            ids.push_back(subject.GetButton(i)->m_nID);
        EXPECT_EQ(ids, c.expected);
        // Each subject is destroyed inside its own case.
        subject.DestroyWindow();
    }
}

TEST_F(CustomToolBarTest, RemovingOutOfRangeIsRefusedAndTheLastButtonLeavesAnEmptyBar)
{
    MakeBar(bar, SEC_TBS_FLAT, IDR_TB_LARGE);
    EXPECT_FALSE(bar.RemoveButton(-1));
    EXPECT_FALSE(bar.RemoveButton(3));
    EXPECT_TRUE(bar.RemoveButton(0));
    EXPECT_TRUE(bar.RemoveButton(0));
    // The large bar's three entries go with two removals, so a third finds nothing to remove.
    EXPECT_FALSE(bar.RemoveButton(0)) << "no buttons remain";
    EXPECT_TRUE(::IsWindow(bar.m_hWnd)) << "a frame's own bar stays, empty";
    CRect inside;
    bar.CalcInsideRect(inside, TRUE);
    // The empty bar still measures one 39×39 cell plus its margins.
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), CSize(39 - inside.Width(), 39 - inside.Height()));
}

TEST_F(CustomToolBarTest, AUserBarGoesWithItsLastButton)
{
    SECCustomToolBar user;
    // Made directly by CreateEx under its own id, not through MakeBar.
    ASSERT_TRUE(user.CreateEx(SEC_TBS_FLAT, frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, 59424));
    user.InsertButton(0, ID_TB_NEW);
    ASSERT_TRUE(::IsWindow(user.m_hWnd));
    EXPECT_FALSE(user.RemoveButton(0));
    // Removing its only button returns FALSE, destroys its window and clears the handle.
    EXPECT_EQ(user.m_hWnd, nullptr);
}

TEST_F(CustomToolBarTest, InsertingAButtonPlacesItAndRepaints)
{
    MakeBar(bar);
    const int before = bar.GetButtonCount();
    // Index 100 is past the end.
    bar.InsertButton(100, ID_TB_CUT);
    ASSERT_EQ(bar.GetButtonCount(), before + 1);
    EXPECT_EQ(bar.GetButton(before)->m_nID, ID_TB_CUT) << "an index past the end appends";
    EXPECT_EQ(bar.GetButton(before)->GetRect().left, bar.GetButton(before - 1)->GetRect().right);
    // Cut's image is 3, after New, Open and Save.
    EXPECT_EQ(bar.GetButton(before)->m_nImage, 3) << "the image of its command";
    CRect window;
    bar.GetWindowRect(&window);
    CRect inside;
    bar.CalcInsideRect(inside, TRUE);
    // Ten buttons now, the four separators unchanged.
    EXPECT_EQ(window.Width(), 10 * 23 + 4 * 8 - inside.Width()) << "the frame laid the bar out again";
    // The insertion painted synchronously, leaving no update area.
    EXPECT_TRUE(UpdateRect().IsRectEmpty()) << "repainted at once";
}

TEST_F(CustomToolBarTest, ToolBarMessagesAddAndDeleteButtons)
{
    MakeBar(bar);
    // The first entry, with command 0, adds a separator. The second carries TBBS_CHECKED shifted
    // down into the state byte.
    const TBBUTTON added[] = {
        { 0, 0, 0, 0, 0, 0 },
        { 0, static_cast<int>(ID_TB_HELP), static_cast<BYTE>(TBBS_CHECKED >> 16), 0, 0, 0 },
    };
    const int before = bar.GetButtonCount();
    EXPECT_TRUE(bar.SendMessage(TB_ADDBUTTONSA, 2, reinterpret_cast<LPARAM>(added)));
    ASSERT_EQ(bar.GetButtonCount(), before + 2);
    EXPECT_TRUE(bar.GetButton(before)->IsSeparator());
    EXPECT_TRUE(bar.GetButton(before + 1)->GetStyle() & TBBS_CHECKED) << "the state byte";
    // Deleting New also removes the separator after it, as RemoveButton does, so Open comes first.
    EXPECT_TRUE(bar.SendMessage(TB_DELETEBUTTON, 0));
    EXPECT_EQ(bar.GetButton(0)->m_nID, ID_TB_OPEN);
}

// ---- command UI

TEST_F(CustomToolBarTest, TheIdleUpdateEnablesAndChecksButtonsThroughTheFrame)
{
    MakeBar(bar);
    // Each ui entry gives enabled, then the check state: 1 for checked, 2 for indeterminate.
    Frame().ui[ID_TB_CUT] = { FALSE };
    Frame().ui[ID_TB_COPY] = { TRUE, 1 };
    Frame().ui[ID_TB_PASTE] = { TRUE, 2 };
    // wParam TRUE asks for commands with no handler to be disabled.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    struct Case {
        UINT id;
        DWORD set, clear;
    };
    const Case cases[] = {
        { ID_TB_NEW, 0, TBBS_DISABLED | TBBS_CHECKED | TBBS_CHECKBOX },
        { ID_TB_CUT, TBBS_DISABLED, TBBS_CHECKBOX },
        { ID_TB_COPY, TBBS_CHECKED | TBBS_CHECKBOX, TBBS_DISABLED | TBBS_INDETERMINATE },
        { ID_TB_PASTE, TBBS_INDETERMINATE | TBBS_CHECKBOX, TBBS_CHECKED },
        { ID_TB_HELP, TBBS_DISABLED, 0 }, // no handler at all
    };
    for (const Case& c : cases) {
        const DWORD style = bar.GetButtonStyle(Index(c.id));
        EXPECT_EQ(style & c.set, c.set) << c.id;
        EXPECT_EQ(style & c.clear, 0u) << c.id;
    }
    // Changes repaint only the button that changed.
    Pump();
    Frame().ui[ID_TB_COPY] = { TRUE, 0 };
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(UpdateRect(), bar.GetButton(Index(ID_TB_COPY))->GetRect());
    EXPECT_FALSE(bar.GetButtonStyle(Index(ID_TB_COPY)) & TBBS_CHECKED);
}

TEST_F(CustomToolBarTest, AnAlwaysEnabledButtonStaysEnabledWithoutAHandler)
{
    MakeBar(bar);
    const int help = Index(ID_TB_HELP);
    bar.SetButtonStyle(help, bar.GetButtonStyle(help) | SEC_TBBS_ALWAYSENABLED);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(bar.GetButtonStyle(help) & TBBS_DISABLED);
}

// ---- the press cycle

TEST_F(CustomToolBarTest, AReleaseInsideSendsTheCommandOnce)
{
    MakeBar(bar);
    const int save = Index(ID_TB_SAVE);
    MoveTo(bar, Middle(bar, save));
    // Clears the idle prompt the new frame sent, so the list below holds only this press's
    // prompts.
    Frame().prompts.clear(); // the new frame's idle message
    Press(bar, Middle(bar, save), true);
    EXPECT_EQ(bar.GetPressedItem(), save);
    EXPECT_TRUE(bar.GetButtonStyle(save) & TBBS_PRESSED);
    EXPECT_EQ(::GetCapture(), bar.m_hWnd);
    EXPECT_TRUE(Frame().commands.empty()) << "nothing on the press";
    // Pressing shows the command's prompt; the command itself waits for the release.
    EXPECT_EQ(Frame().prompts, std::vector<WPARAM> { ID_TB_SAVE }) << "the command's prompt while pressed";
    Press(bar, Middle(bar, save), false);
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_TB_SAVE });
    // After the release the command is sent once and the idle message replaces the prompt.
    EXPECT_EQ(Frame().prompts, (std::vector<WPARAM> { ID_TB_SAVE, AFX_IDS_IDLEMESSAGE }));
    EXPECT_EQ(bar.GetPressedItem(), -1);
    EXPECT_FALSE(bar.GetButtonStyle(save) & TBBS_PRESSED);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(CustomToolBarTest, ThePressedLookFollowsThePointerAndAReleaseOutsideSendsNothing)
{
    MakeBar(bar);
    const int cut = Index(ID_TB_CUT);
    // 60 pixels below the button, off the bar.
    const CPoint inside = Middle(bar, cut), outside(inside.x, inside.y + 60);
    MoveTo(bar, inside);
    Press(bar, inside, true);
    MoveTo(bar, outside);
    EXPECT_FALSE(bar.GetButtonStyle(cut) & TBBS_PRESSED) << "dragged out";
    // The pressed look changes on the move itself, with no paint left waiting.
    EXPECT_EQ(UpdateRect(), CRect()) << "repainted at once";
    MoveTo(bar, inside);
    EXPECT_TRUE(bar.GetButtonStyle(cut) & TBBS_PRESSED) << "and back in";
    MoveTo(bar, outside);
    Press(bar, outside, false);
    EXPECT_TRUE(Frame().commands.empty());
    EXPECT_EQ(bar.GetPressedItem(), -1);
}

TEST_F(CustomToolBarTest, LosingTheCaptureCancelsThePress)
{
    MakeBar(bar);
    const int cut = Index(ID_TB_CUT);
    MoveTo(bar, Middle(bar, cut));
    Press(bar, Middle(bar, cut), true);
    // WM_CANCELMODE ends the press the way losing the capture does.
    bar.SendMessage(WM_CANCELMODE);
    EXPECT_EQ(bar.GetPressedItem(), -1);
    EXPECT_FALSE(bar.GetButtonStyle(cut) & TBBS_PRESSED);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The release after the cancel finds no press and sends nothing.
    Press(bar, Middle(bar, cut), false);
    EXPECT_TRUE(Frame().commands.empty());
}

TEST_F(CustomToolBarTest, APressOnADisabledButtonDoesNothingToIt)
{
    MakeBar(bar);
    Frame().ui[ID_TB_CUT] = { FALSE };
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    const int cut = Index(ID_TB_CUT);
    // Alt is held through the click; releasing it alone would open the frame's menu mode, which
    // Esc leaves.
    auto clickWithAlt = [&] {
        headless->InjectKey(VK_MENU, true);
        Click(bar, Middle(bar, cut));
        // Alt released alone opens the frame's menu mode. When that modal loop starts, the hook
        // injects Esc to leave it.
        SetModalLoopHook([&](HWND) { headless->InjectKey(VK_ESCAPE, true), headless->InjectKey(VK_ESCAPE, false); });
        headless->InjectKey(VK_MENU, false);
        Pump();
        SetModalLoopHook({});
    };
    Click(bar, Middle(bar, cut));
    // A plain click on the disabled button does not press it.
    EXPECT_NE(bar.GetPressedItem(), cut);
    clickWithAlt();
    EXPECT_EQ(bar.GetPressedItem(), -1);
    EXPECT_TRUE(Frame().commands.empty());
    EXPECT_TRUE(bar.GetButtonStyle(cut) & TBBS_DISABLED);

    // The update the press runs may enable it (Alt held lets such a press through).
    Frame().ui[ID_TB_CUT] = { TRUE };
    clickWithAlt();
    EXPECT_EQ(Frame().commands, std::vector<UINT> { ID_TB_CUT });
}

// A command enabled or disabled since the last idle update (a key handled just before the click,
// with no rest between them) is pressed as it is now, not as the button last showed it.
TEST_F(CustomToolBarTest, APressActsOnTheCommandsStateWhenItIsHandled)
{
    MakeBar(bar);
    const int cut = Index(ID_TB_CUT);
    struct Case {
        const char* name;
        BOOL shown, now;
    } cases[] = {
        { "enabled since the button showed it disabled", FALSE, TRUE },
        { "disabled since the button showed it enabled", TRUE, FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame().commands.clear();
        Frame().ui[ID_TB_CUT] = { c.shown };
        // The idle update shows the old state on the button.
        bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        // The state changes with no idle update in between, so the button still shows the old
        // state.
        Frame().ui[ID_TB_CUT] = { c.now };
        // Move, press and release are all injected before a single Pump, so no idle update runs
        // between them.
        headless->InjectMouseMove(ScreenPointOf(bar, Middle(bar, cut)));
        headless->InjectButton(1, true, ScreenPointOf(bar, Middle(bar, cut)));
        headless->InjectButton(1, false, ScreenPointOf(bar, Middle(bar, cut)));
        Pump();
        EXPECT_EQ(Frame().commands, c.now ? std::vector<UINT> { ID_TB_CUT } : std::vector<UINT> {});
        EXPECT_EQ(bar.GetPressedItem(), -1);
    }
}

TEST_F(CustomToolBarTest, ADropDownButtonNotifiesOnThePressAndStaysUp)
{
    MakeBar(bar);
    const int print = Index(ID_TB_PRINT);
    bar.SetButtonStyle(print, bar.GetButtonStyle(print) | TBBS_DROPDOWN);
    MoveTo(bar, Middle(bar, print));
    Press(bar, Middle(bar, print), true);
    // The press alone sends exactly one TBN_DROPDOWN to the frame.
    ASSERT_EQ(Frame().notifications.size(), 1u);
    EXPECT_EQ(Frame().notifications[0].code, TBN_DROPDOWN);
    EXPECT_EQ(Frame().notifications[0].button, static_cast<int>(ID_TB_PRINT));
    EXPECT_EQ(Frame().notifications[0].index, print);
    // The drop-down press leaves the button unpressed and takes no capture.
    EXPECT_FALSE(bar.GetButtonStyle(print) & TBBS_PRESSED);
    EXPECT_EQ(::GetCapture(), nullptr);
    Press(bar, Middle(bar, print), false);
    EXPECT_TRUE(Frame().commands.empty()) << "no command follows";
}

// ---- hot tracking

TEST_F(CustomToolBarTest, TheHotButtonFollowsTheMouseAndGoesWhenItLeaves)
{
    MakeBar(bar);
    const int open = Index(ID_TB_OPEN), save = Index(ID_TB_SAVE);
    MoveTo(bar, Middle(bar, open));
    EXPECT_EQ(bar.GetHotItem(), open);
    EXPECT_TRUE(bar.GetButtonStyle(open) & SEC_TBBS_HOT);
    MoveTo(bar, Middle(bar, save));
    EXPECT_EQ(bar.GetHotItem(), save);
    EXPECT_FALSE(bar.GetButtonStyle(open) & SEC_TBBS_HOT);

    // Out of the bar, to another window or to none: the bar hears of it at once.
    for (CPoint outside : { CPoint(5, 200), CPoint(-4000, -4000) }) {
        MoveTo(bar, Middle(bar, save));
        ASSERT_EQ(bar.GetHotItem(), save);
        headless->InjectMouseMove(ScreenPointOf(bar, outside));
        Pump();
        EXPECT_EQ(bar.GetHotItem(), -1);
        EXPECT_FALSE(bar.GetButtonStyle(save) & SEC_TBBS_HOT);
    }
}

// A command that runs a modal box lets the pointer leave (and come back) unseen by the bar: the bar
// looks again when the command returns, and still hears of a later leaving.
TEST_F(CustomToolBarTest, TheHotButtonGoesWhenThePointerLeftDuringItsCommand)
{
    MakeBar(bar);
    const int save = Index(ID_TB_SAVE);
    const CPoint outside(5, 200);
    struct Case {
        const char* what;
        bool backOnTheButton; // the pointer came back before the command returned
    } cases[] = { { "left during the command", false }, { "left and came back during the command", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs while the command is being handled, moving the pointer before the click returns.
        Frame().whileCommandRuns = [&] {
            headless->InjectMouseMove(ScreenPointOf(bar, outside));
            Pump();
            if (c.backOnTheButton) {
                headless->InjectMouseMove(ScreenPointOf(bar, Middle(bar, save)));
                Pump();
            }
        };
        Click(bar, Middle(bar, save));
        Frame().whileCommandRuns = nullptr;
        // Only a pointer back on Save when the command returns leaves it hot.
        EXPECT_EQ(bar.GetHotItem(), c.backOnTheButton ? save : -1);
        MoveTo(bar, outside);
        EXPECT_EQ(bar.GetHotItem(), -1);
        EXPECT_FALSE(bar.GetButtonStyle(save) & SEC_TBBS_HOT);
    }
}

// A program idling with the pointer on a button wakes for nothing: what follows the pointer
// (the hot button, the status bar's prompt, the tip once it has come and gone) learns of its
// leaving from the messages, not from timers that look again and again.
TEST_F(CustomToolBarTest, ThePointerRestingOnAButtonLeavesNoTimerRunning)
{
    MakeBar(bar);
    // Static because the hook must be a lambda with no captures to convert to a hook procedure.
    static int timers = 0;
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (reinterpret_cast<const MSG*>(lParam)->message == WM_TIMER)
            ++timers;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }, nullptr, ::GetCurrentThreadId());
    MoveTo(bar, Middle(bar, Index(ID_TB_SAVE)));
    ASSERT_EQ(bar.GetHotItem(), Index(ID_TB_SAVE));
    // Thirty seconds of rest let the tip show and go away before the count starts.
    for (int second = 0; second < 30; ++second)
        Advance(1000); // the tip shows and goes
    // Counts the WM_TIMER messages seen over five more seconds of rest.
    timers = 0;
    for (int step = 0; step < 50; ++step)
        Advance(100);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(timers, 0);
    EXPECT_EQ(bar.GetHotItem(), Index(ID_TB_SAVE)) << "the button stays hot while the pointer rests on it";
}

TEST_F(CustomToolBarTest, SeparatorsAndDisabledButtonsAreNeverHot)
{
    MakeBar(bar);
    Frame().ui[ID_TB_CUT] = { FALSE };
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    MoveTo(bar, Middle(bar, Index(ID_TB_CUT)));
    EXPECT_EQ(bar.GetHotItem(), -1);
    // Index 1 is the first separator.
    MoveTo(bar, Middle(bar, 1));
    EXPECT_EQ(bar.GetHotItem(), -1);
}

TEST_F(CustomToolBarTest, ABarThatIsNotFlatHasNoHotButton)
{
    // Control style 0 makes a raised bar, which has no hot tracking.
    MakeBar(bar, 0);
    MoveTo(bar, Middle(bar, 0));
    EXPECT_EQ(bar.GetHotItem(), -1);
}

} // namespace
