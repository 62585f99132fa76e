// The real program under a window manager (openbox on an X server of the test's own): with Toggle
// Resize Window on, the window fits the form page it changes to, also when it was maximised on a
// page that is no form.

#include "app/tests/ProgramX11Fixture.h"

namespace {

class ProgramX11Fit : public ProgramX11 {
protected:
    // A tab's middle as the distance from the window's left and bottom edges: the tabs lie below
    // the pages, so they move with the window's height.
    struct TabFromBottom {
        int x = 0, up = 0;
    };
    template<typename Page>
    TabFromBottom HeadlessTab()
    {
        const POINT place = TabPlace<Page>();
        RECT frame;
        GetWindowRect(Frame().m_hWnd, &frame);
        return { place.x, (frame.bottom - frame.top) - place.y };
    }
    SIZE WindowSize()
    {
        const RECT r = ScreenRect(m_x, *m_window);
        return { r.right - r.left, r.bottom - r.top };
    }
    bool ClickTab(const TabFromBottom& tab) { return ClickAt({ tab.x, WindowSize().cy - tab.up }); }
    // Waits until the window's size stays the same over a pause; that size.
    SIZE SettledSize()
    {
        SIZE settled {};
        WaitFor([&] {
            const SIZE before = WindowSize();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            settled = WindowSize();
            return settled.cx == before.cx && settled.cy == before.cy;
        });
        return settled;
    }
};

TEST_F(ProgramX11Fit, AFormPageChosenWhileMaximisedOnAnotherPageRestoresAndFitsTheWindow)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "openbox");
    ASSERT_TRUE(Start());
    const TabFromBottom formulaTab = HeadlessTab<CFlnView>(), dateTab = HeadlessTab<CDlgCalendarView>(),
                        scriptTab = HeadlessTab<CVBScriptView>();
    Stop();

    ASSERT_TRUE(StartOnServer({}, true)) << "no main window was mapped";
    // View > Toggle Resize Window on the Formula page: the window fits it (a new window already does).
    ASSERT_EQ(Xdotool("key alt+v"), 0);
    ASSERT_EQ(Xdotool("key r"), 0);
    const SIZE formulaFit = SettledSize();
    ASSERT_TRUE(ClickTab(dateTab));
    ASSERT_TRUE(WaitFor([&] { const SIZE now = WindowSize(); return now.cx != formulaFit.cx || now.cy != formulaFit.cy; }))
        << "the window was not fitted to the Date & Time page: " << Picture();
    const SIZE dateFit = SettledSize();
    ASSERT_TRUE(ClickTab(scriptTab));
    // Maximised by a double click on the caption.
    ASSERT_EQ(MoveTo({ 150, 10 }), 0);
    ASSERT_EQ(Xdotool("click --repeat 2 --delay 80 1"), 0);
    ASSERT_TRUE(WaitFor([&] { const SIZE now = WindowSize(); return now.cx > dateFit.cx && now.cy > dateFit.cy; }))
        << "the window was not maximised: " << Picture();
    SettledSize();

    ASSERT_TRUE(ClickTab(formulaTab));
    SIZE shown {};
    EXPECT_TRUE(WaitFor([&] {
        shown = WindowSize();
        return shown.cx == formulaFit.cx && shown.cy == formulaFit.cy;
    })) << "the window stands " << shown.cx << " x " << shown.cy << ", not fitted to the Formula page's " << formulaFit.cx << " x "
        << formulaFit.cy << ": " << Picture();
}

} // namespace
