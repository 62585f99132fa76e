// The Date & Time page in a small frame that stands in for the main window, with the clock fixed at
// Monday 15 April 2024, 12:30:00 in Central Europe (10:30:00 UTC) and the default date locale.

#include "app/DateFile.h"
#include "app/DlgCalendarView.h"
#include "app/FlnPageHost.h"
#include "app/tests/PageTestSupport.h"
#include "controls/BalloonHelp.h"
#include "datetime/CalendarAnswers.h"
#include "datetime/DateParser.h"
#include "datetime/MoonAstronomy.h"
#include "datecore/Clock.h"
#include "datecore/DateLocale.h"
#include "platform/base/tests/Printers.h"
#include "platform/comctl/CommCtrl.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/sys/PrivateProfile.h"
#include "platform/user/WinUser.h"
#include "platform/user/tests/PixelChecks.h"
#include "res/DateTimePage.h"
#include "res/Formulon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Stands in for the main window as the page host: always ready, never quitting after a
// calculation, without shared memory or voice text, and keeping the status bar's text in `status`
// for the tests to read.
class DatePageFrame : public CFrameWnd, public CFlnPageHost {
    DECLARE_DYNCREATE(DatePageFrame)
public:
    BOOL IsReady() const override { return TRUE; }
    BOOL QuitAfterCalculation() const override { return FALSE; }
    // The using line after this override keeps CFrameWnd's other SetMessageText overloads
    // callable.
    void SetMessageText(const CString& text) override { status = text; }
    using CFrameWnd::SetMessageText;
    CSharedMemory* GetSharedMemory() override { return nullptr; }
    // Both switches hand back the same `off` flag, so setting one sets the other.
    BOOL& SharedMemorySwitch() override { return off; }
    IVTxtAuto* GetVoiceText() override { return nullptr; }
    BOOL& SpeechSwitch() override { return off; }

    CString status;
    BOOL off = FALSE;
};

// An empty document, needed only because the page's template is built from a document class.
class DatePageDocument : public CDocument {
    DECLARE_DYNCREATE(DatePageDocument)
};

// Lets the fixture create the frame and the document through RUNTIME_CLASS.
IMPLEMENT_DYNCREATE(DatePageFrame, CFrameWnd)
IMPLEMENT_DYNCREATE(DatePageDocument, CDocument)

constexpr COLORREF Yellow = RGB(255, 255, 0);
// The colours Shows looks for in the result field: in these tests yellow marks a span, green a
// date, cyan a Julian day, red an error and white a menu answer.
constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF Cyan = RGB(0, 255, 255);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

// A date at midnight, the form the calendar's selection is compared in.
COleDateTime Day(int year, int month, int day)
{
    COleDateTime date;
    date.SetDate(year, month, day);
    return date;
}

// Each test gets a new document, frame and page from the PageTest base, with the fixed clock and
// date locale held as members.
class DatePageTest : public PageTest<DatePageFrame, CDlgCalendarView> {
protected:
    DatePageTest()
        : PageTest(RUNTIME_CLASS(DatePageDocument), RUNTIME_CLASS(DatePageFrame), RUNTIME_CLASS(CDlgCalendarView))
        , clock(*SystemTimeToUnixSeconds(SYSTEMTIME { 2024, 4, 1, 15, 10, 30, 0, 0 }), CentralEuropeanZone())
        , locale(DateLocale::Default())
    {
    }

    void TearDown() override
    {
        PageTest::TearDown();
        // The parser is application-wide and tests change its format, so it goes back to 1
        // (day.month.year with dots) for the next test, which expects that.
        GetDateParser().DateFormat = 1;
    }

    void SetInput(const wchar_t* text) { ::SetWindowTextW(Item(IDC_DATE_INPUT), text); }
    CString Input() const { return TextOf(IDC_DATE_INPUT); }
    CString Output() const { return TextOf(IDC_DATE_OUTPUT); }
    std::pair<int, int> Selection() const { return SelectionOf(IDC_DATE_INPUT); }
    void Calculate(const wchar_t* expression)
    {
        SetInput(expression);
        // The Equals key calculates what the input holds.
        Command(IDC_DATE_KEY_EQUALS);
    }
    // "Display System Time" as a click on the box leaves it.
    void SetSystemTime(bool on)
    {
        ::SendMessageW(Item(IDC_SYSTEM_TIME), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        // The command comes after the check is set so that the page reads the new state.
        Command(IDC_SYSTEM_TIME);
    }
    // The title of the balloon that shows, or empty.
    CString BalloonTitle() const
    {
        // Walks the top-level windows in z-order from the top and takes the first visible one
        // other than the frame as the balloon.
        for (HWND window = ::GetTopWindow(nullptr); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
            if (::IsWindowVisible(window) && window != frame->m_hWnd) {
                // A title longer than 127 characters comes back cut.
                wchar_t title[128] {};
                ::GetWindowTextW(window, title, 128);
                return title;
            }
        }
        return CString();
    }
    void CloseBalloons()
    {
        // Runs the timers on by 7000 so that any balloon shown times out before the next check.
        Advance(7000);
    }

    // Both are scoped, so the clock and the locale are restored when the test ends.
    ScopedFixedClock clock;
    ScopedDateLocale locale;
};

TEST_F(DatePageTest, ANewPageShowsItsDefaults)
{
    EXPECT_TRUE(Checked(IDC_SET_LEFT));
    EXPECT_TRUE(Checked(IDC_OUTPUT_SPAN));
    EXPECT_TRUE(Checked(IDC_UNIT_SPAN));
    EXPECT_TRUE(Checked(IDC_SYSTEM_TIME));
    EXPECT_EQ(CheckOf(ID_DATE_FORMAT_DOTS), 1);
    EXPECT_EQ(CheckOf(ID_DATE_FORMAT_DAY_FIRST), 0);
    EXPECT_EQ(CheckOf(ID_FONT_SMALL), 1);
    EXPECT_EQ(CheckOf(ID_FONT_LARGE), 0);
    EXPECT_EQ(CheckOf(ID_FONT_BOLD), 1);
    EXPECT_EQ(CheckOf(ID_VIEW_TOOLTIPS), 1);
    EXPECT_EQ(GetDateParser().DateFormat, 1);
    // The input field's text limit is part of the page's defaults.
    EXPECT_EQ(::SendMessageW(Item(IDC_DATE_INPUT), EM_GETLIMITTEXT, 0, 0), 1024);
    // Today, from the fixed clock, in the calendar, the date-time field and the result field.
    EXPECT_EQ(view->Calendar().GetSelectedDate(), Day(2024, 4, 15));
    EXPECT_EQ(::GetDlgItem(view->m_hWnd, IDC_CALENDAR), view->Calendar().m_hWnd);
    EXPECT_EQ(view->GetDateTimeValue(), COleDateTime(2024, 4, 15, 12, 30, 0));
    EXPECT_EQ(TextOf(IDC_DATE_TIME), CString(L"Monday  15.04.2024  12:30:00 PM"));
    EXPECT_EQ(Output(), CString(L"15.04.2024")) << "today in the user's short date form";
    EXPECT_EQ(TextOf(IDC_YEAR_LABEL), CString(L"2007")) << "placeholders until the first tick";
}

TEST_F(DatePageTest, KeysBuildTheExpression)
{
    SetInput(L"");
    // A unit key writes its letter and brackets and selects the blank between them, (2, 3), so the
    // first digit typed replaces it.
    PressKeys({ IDC_DATE_KEY_DAY });
    EXPECT_EQ(Input(), CString(L"d[ ]"));
    EXPECT_EQ(Selection(), std::make_pair(2, 3)) << "the blank between the brackets waits for the count";
    PressKeys({ IDC_DATE_KEY_1, IDC_DATE_KEY_6 });
    EXPECT_EQ(Input(), CString(L"d[16]"));
    // A unit after a complete operand is added to it.
    PressKeys({ IDC_DATE_KEY_HOUR, IDC_DATE_KEY_2 });
    EXPECT_EQ(Input(), CString(L"d[16] + h[2]"));
    // After an explicit minus no extra plus is added.
    PressKeys({ IDC_DATE_KEY_MINUS, IDC_DATE_KEY_MINUTE, IDC_DATE_KEY_0 });
    EXPECT_EQ(Input(), CString(L"d[16] + h[2] - m[0]"));

    struct Case {
        UINT key;
        const wchar_t* text;
    } cases[] = { { IDC_DATE_KEY_YEAR, L"Y[ ]" }, { IDC_DATE_KEY_MONTH, L"M[ ]" }, { IDC_DATE_KEY_WEEK, L"W[ ]" },
        { IDC_DATE_KEY_SECOND, L"s[ ]" }, { IDC_DATE_KEY_PLUS, L" + " }, { IDC_DATE_KEY_CLOSE, L"]" }, { IDC_DATE_KEY_9, L"9" } };
    // On an empty input each key writes only its own text.
    for (const Case& key : cases) {
        SetInput(L"");
        Command(key.key);
        EXPECT_EQ(Input(), CString(key.text)) << "key " << key.key;
    }
    // After a key the focus is back in the input, so typing goes on there.
    EXPECT_EQ(::GetFocus(), Item(IDC_DATE_INPUT));
}

TEST_F(DatePageTest, OperandButtonsWriteTheChosenMoment)
{
    // The date operand comes from the calendar's selection and the time operand from the date-time
    // field, so each is set apart from the other.
    view->Calendar().SelectDate(Day(2024, 1, 24), TRUE);
    Pump();
    view->SetDateTimeValue(COleDateTime(2024, 1, 24, 13, 5, 9));
    SetInput(L"");
    Command(IDC_OPERAND_DATE);
    EXPECT_EQ(Input(), CString(L"D<[24.01.2024]"));
    Command(IDC_OPERAND_TIME);
    EXPECT_EQ(Input(), CString(L"T<[13:05:09]")) << "a new left operand takes the place of the old";
    Command(IDC_OPERAND_DATE_TIME);
    EXPECT_EQ(Input(), CString(L"C<[24.01.2024 | 13:05:09]"));

    // The right operand must be of the left one's kind.
    SetInput(L"D<[01.01.2024]");
    // With the right operand chosen, a time against a date on the left is refused with a balloon
    // and the input is left unchanged.
    Command(IDC_SET_RIGHT);
    Command(IDC_OPERAND_TIME);
    EXPECT_EQ(Input(), CString(L"D<[01.01.2024]"));
    EXPECT_EQ(BalloonTitle(), CString(L"Time?"));
    CloseBalloons();
    Command(IDC_OPERAND_DATE);
    // The right operand is added with " - ". The result is +23d because 24 January less 1 January
    // is 23 days.
    EXPECT_EQ(Input(), CString(L"D<[01.01.2024] - D>[24.01.2024]"));
    Command(IDC_DATE_KEY_EQUALS);
    EXPECT_EQ(Output(), CString(L"+23d 0h 0m 0s "));

    // Day/month/year and month/day/year dates.
    Command(ID_DATE_FORMAT_MONTH_FIRST);
    Command(IDC_SET_LEFT);
    SetInput(L"");
    Command(IDC_OPERAND_DATE);
    EXPECT_EQ(Input(), CString(L"D<[01/24/2024]"));
}

// Each case chooses a unit and then a mode, and the output is read after the mode command. Worked:
// d[1] + h[12] is 36 hours, or 1.5 days; h[1] + s[30] is 60.5 minutes; m[2] is 120 seconds. Only a
// unit other than the span writes a status text, with nine decimals.
TEST_F(DatePageTest, EqualsShowsEachOutputModeAndUnit)
{
    struct Case {
        const wchar_t* expression;
        UINT mode;
        UINT unit;
        const wchar_t* output;
        COLORREF colour;
        const wchar_t* status;
    } cases[] = {
        { L"D<[1.1.2000] + D>[2.1.2000]", IDC_OUTPUT_SPAN, IDC_UNIT_SPAN, L"+1d 0h 0m 0s ", Yellow, L"" },
        { L"d[1] + h[2] + m[3] + s[4]", IDC_OUTPUT_SPAN, IDC_UNIT_SPAN, L"+1d 2h 3m 4s ", Yellow, L"" },
        { L"h[-1]", IDC_OUTPUT_SPAN, IDC_UNIT_SPAN, L"-0d 1h 0m 0s ", Yellow, L"" },
        { L"d[1] + h[12]", IDC_OUTPUT_SPAN, IDC_UNIT_DAYS, L"1.500000d ", Yellow, L"Result = 1.500000000 days" },
        { L"d[1] + h[12]", IDC_OUTPUT_SPAN, IDC_UNIT_HOURS, L"36.000000h ", Yellow, L"Result = 36.000000000 hours" },
        { L"h[1] + s[30]", IDC_OUTPUT_SPAN, IDC_UNIT_MINUTES, L"60.500000m ", Yellow, L"Result = 60.500000000 minutes" },
        { L"m[2]", IDC_OUTPUT_SPAN, IDC_UNIT_SECONDS, L"120.000000s ", Yellow, L"Result = 120.000000000 seconds" },
        { L"C<[1.1.2000|12:00:00] + d[10]", IDC_OUTPUT_DATE, IDC_UNIT_SPAN, L"11.01.2000 12:00:00 ", Green, L"" },
        { L"C<[1.1.2000|12:00:00]", IDC_OUTPUT_JD, IDC_UNIT_SPAN, L"2451545.000000 ", Cyan, L"" },
    };
    for (const Case& c : cases) {
        frame->status.Empty();
        SetInput(c.expression);
        Command(c.unit);
        Command(c.mode);
        EXPECT_EQ(Output(), CString(c.output)) << CString(c.expression).ToUtf8();
        EXPECT_TRUE(Shows(IDC_DATE_OUTPUT, c.colour)) << CString(c.expression).ToUtf8();
        EXPECT_EQ(frame->status, CString(c.status)) << CString(c.expression).ToUtf8();
    }
    // None of these valid expressions makes a sound.
    EXPECT_TRUE(beeps.empty());
    EXPECT_EQ(::GetFocus(), Item(IDC_DATE_INPUT));

    // Month first, the date comes out month first too.
    Command(ID_DATE_FORMAT_MONTH_FIRST);
    SetInput(L"C<[01/02/2000|12:00:00]");
    Command(IDC_OUTPUT_DATE);
    EXPECT_EQ(Output(), CString(L"01/02/2000 12:00:00 "));
}

// A step that reaches no date fails the chain as a date and as a Julian day: the steps after it
// show what the failed step alone shows, never a date.
TEST_F(DatePageTest, AFailedDateStepShowsAsTheFailureItIs)
{
    // 29 February 2024 plus one year would fall on a 29 February that 2025 lacks, so the step
    // fails. Adding or taking a day afterwards must still show that same failure rather than a
    // date.
    for (UINT mode : { IDC_OUTPUT_DATE, IDC_OUTPUT_JD }) {
        SCOPED_TRACE(mode);
        SetInput(L"D<[29.02.2024]+Y[1]");
        Command(mode);
        const CString failed = Output();
        for (const wchar_t* chain : { L"D<[29.02.2024]+Y[1]+d[1]", L"D<[29.02.2024]-Y[1]-d[1]" }) {
            SetInput(chain);
            Command(mode);
            EXPECT_EQ(Output().ToUtf8(), failed.ToUtf8()) << CString(chain).ToUtf8();
        }
        EXPECT_EQ(failed.ToUtf8(), "Error (No Date) ");
    }
}

// Texts that name no date (a span alone, a day the month lacks, a time past the day's end) give no
// Julian day: both date modes say so in red, and neither shows the number that stands for none.
TEST_F(DatePageTest, ATextWithoutADateIsNoDateAsADateAndAsAJulianDay)
{
    for (UINT mode : { IDC_OUTPUT_DATE, IDC_OUTPUT_JD }) {
        // A span alone, 31 February and a time of 25:61:61 each give no moment to show.
        for (const wchar_t* expression : { L"d[5]", L"D<[31.02.2000]", L"C<[1.1.2000|25:61:61]+h[1]" }) {
            SCOPED_TRACE(testing::Message() << mode << " " << CString(expression).ToUtf8());
            SetInput(expression);
            Command(mode);
            EXPECT_EQ(Output().ToUtf8(), "Error (No Date) ");
            EXPECT_TRUE(Shows(IDC_DATE_OUTPUT, Red));
        }
    }
}

TEST_F(DatePageTest, InputErrorsShowBalloonsAndRedTexts)
{
    const CString before = Output();
    // An empty input only warns: a balloon and a beep, with the result left as it was.
    Calculate(L"");
    EXPECT_EQ(BalloonTitle(), CString(L"Input?"));
    EXPECT_EQ(Output(), before) << "an empty input leaves the result alone";
    EXPECT_EQ(beeps, std::vector<UINT> { MB_ICONASTERISK });
    CloseBalloons();

    // Slashes in the day.month.year format are refused before parsing; dots in the others.
    Calculate(L"D<[24/01/1992]");
    EXPECT_EQ(BalloonTitle(), CString(L"Input?"));
    EXPECT_EQ(Output(), before);
    CloseBalloons();
    // Day-first with slashes is parser format 2, in which dots are refused in turn.
    Command(ID_DATE_FORMAT_DAY_FIRST);
    EXPECT_EQ(GetDateParser().DateFormat, 2);
    EXPECT_EQ(CheckOf(ID_DATE_FORMAT_DAY_FIRST), 1);
    Calculate(L"D<[24.01.1992]");
    EXPECT_EQ(BalloonTitle(), CString(L"Input?"));
    CloseBalloons();
    Calculate(L"D<[24/01/1992] + D>[25/01/1992]");
    EXPECT_EQ(Output(), CString(L"+1d 0h 0m 0s "));
    Command(ID_DATE_FORMAT_DOTS);

    // A parse error selects the character and says where.
    Calculate(L"d[1] + x[2]");
    EXPECT_EQ(Output(), CString(L"Data Error 2 "));
    EXPECT_TRUE(Shows(IDC_DATE_OUTPUT, Red));
    EXPECT_EQ(Selection(), std::make_pair(7, 8));
    EXPECT_EQ(BalloonTitle(), CString(L"Data Error 2"));
    EXPECT_EQ(Input(), CString(L"d[1] + x[2]")) << "the input stays as typed";
    CloseBalloons();

    // A warning of the parser without a position: "Data Error 1" in red, with a beep.
    beeps.clear();
    // 99.99.2000 is no date, yet the parser gives no position, so no character is selected.
    Calculate(L"D<[99.99.2000] + M[1]");
    EXPECT_EQ(Output(), CString(L"Data Error 1 "));
    EXPECT_TRUE(Shows(IDC_DATE_OUTPUT, Red));
    EXPECT_EQ(beeps, std::vector<UINT> { MB_ICONASTERISK });

    // A span the parser could not compute is an error in every unit, not a number.
    for (UINT unit : { IDC_UNIT_SPAN, IDC_UNIT_DAYS, IDC_UNIT_SECONDS }) {
        SetInput(L"D<[1.1.2000] + D>[99.99.2000]");
        Command(unit);
        EXPECT_EQ(Output(), CString(L"Error (Invalid Time Span) ")) << unit;
        EXPECT_TRUE(Shows(IDC_DATE_OUTPUT, Red)) << unit;
    }
}

// Every item of the eight answer menus shows its answer for the date of the date-time field.
TEST_F(DatePageTest, EveryAnswerMenuItemReachesItsAnswer)
{
    view->SetDateTimeValue(COleDateTime(2024, 4, 15, 12, 30, 0));
    // With the system time cleared, the moon clock shows the page's moment. The tick and the paint
    // fill its information lines, which the moon answers are built from.
    SetSystemTime(false); // the moon clock shows the page's moment
    Advance(1000);
    ::UpdateWindow(Item(IDC_MOON_CLOCK));
    ASSERT_FALSE(view->MoonClock().GetInfoLines().IsEmpty());
    const UINT menus[] = { IDR_DAY_ANSWERS, IDR_MONTH_ANSWERS, IDR_WEEK_ANSWERS, IDR_YEAR_ANSWERS, IDR_SEASON_ANSWERS,
        IDR_EPOCH_ANSWERS, IDR_FEAST_ANSWERS, IDR_MOON_ANSWERS };
    int items = 0;
    // Descends into submenus and skips separators (ID 0) and popup entries (ID -1). Each remaining
    // item must show CalendarAnswer's text for that date, plus a trailing blank, in white.
    std::function<void(HMENU)> walk = [&](HMENU menu) {
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            if (HMENU sub = ::GetSubMenu(menu, i)) {
                walk(sub);
                continue;
            }
            const UINT id = ::GetMenuItemID(menu, i);
            if (id == 0 || id == static_cast<UINT>(-1))
                continue;
            ++items;
            const std::optional<CString> expected = CalendarAnswer(id, CDateValue(2024, 4, 15), &view->MoonClock().GetInfoLines());
            ASSERT_TRUE(expected) << id;
            SetInput(L"");
            ::SetWindowTextW(Item(IDC_DATE_OUTPUT), L"");
            Command(id);
            EXPECT_EQ(Output(), *expected + L" ") << id;
            EXPECT_TRUE(Shows(IDC_DATE_OUTPUT, White)) << id;
        }
    };
    for (UINT menuId : menus) {
        HMENU menu = ::LoadMenuW(nullptr, MAKEINTRESOURCEW(menuId));
        ASSERT_NE(menu, nullptr) << menuId;
        // Each menu resource holds its items in the popup at position 0; the loaded menu is
        // destroyed afterwards.
        walk(::GetSubMenu(menu, 0));
        ::DestroyMenu(menu);
    }
    // The number of answer items across the eight menus is pinned, so an item added or dropped
    // fails here.
    EXPECT_EQ(items, 63);
    // The Easter Sunday command is reached directly as well as from a menu.
    Command(CalendarCommand::EasterSunday);
    EXPECT_NE(Output().Find(L"Easter Sunday: "), -1);
}

// An answer wider than the result field, cut there, is readable whole in the status bar; one that
// fits leaves the status bar alone.
TEST_F(DatePageTest, AnAnswerTooWideForTheResultFieldShowsWholeInTheStatusBar)
{
    view->SetDateTimeValue(COleDateTime(2024, 4, 15, 12, 30, 0));
    SetSystemTime(false);
    Advance(1000);
    ::UpdateWindow(Item(IDC_MOON_CLOCK));
    frame->status = L"(untouched)";
    // The Easter answer fits, so the status text is not touched.
    Command(CalendarCommand::EasterSunday);
    EXPECT_EQ(frame->status, L"(untouched)") << Output().ToUtf8();
    Command(CalendarCommand::FullMoon);
    CString whole = Output();
    EXPECT_NE(whole.Find(L"Full moon: "), -1);
    // Trim changes `whole` in place, so the status bar must hold the full moon answer without its
    // trailing blank.
    EXPECT_EQ(frame->status, whole.Trim());
}

TEST_F(DatePageTest, TheCopyButtonPutsTheResultOnTheClipboard)
{
    // Copying a calculated result puts exactly the result text on the clipboard.
    Calculate(L"d[2]");
    Command(IDC_DATE_COPY_RESULT);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const auto* copied = static_cast<const wchar_t*>(::GlobalLock(::GetClipboardData(CF_UNICODETEXT)));
    EXPECT_EQ(CString(copied), CString(L"+2d 0h 0m 0s "));
    ::CloseClipboard();
    EXPECT_EQ(BalloonTitle(), CString(L"Clipboard!"));
    CloseBalloons();

    // A clipboard held by another window: the balloon says nothing was copied.
    ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
    ::EmptyClipboard();
    Command(IDC_DATE_COPY_RESULT);
    ::CloseClipboard();
    EXPECT_EQ(BalloonTitle(), CString(L"Clipboard Error"));
}

TEST_F(DatePageTest, EditCommandsWorkOnTheInput)
{
    SetInput(L"d[5]");
    // With no selection made, Copy takes the whole input.
    Command(ID_EDIT_COPY);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    EXPECT_EQ(CString(static_cast<const wchar_t*>(::GlobalLock(::GetClipboardData(CF_UNICODETEXT)))), CString(L"d[5]"));
    ::CloseClipboard();
    Command(ID_EDIT_DELETE_ALL);
    EXPECT_EQ(Input(), CString());
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(Input(), CString(L"d[5]"));
    Command(ID_FONT_LARGE);
    // The large font is 14 points, and its menu item becomes checked.
    EXPECT_EQ(view->m_nFontSize, 14);
    EXPECT_EQ(CheckOf(ID_FONT_LARGE), 1);
    Command(ID_VIEW_TOOLTIPS);
    EXPECT_EQ(CheckOf(ID_VIEW_TOOLTIPS), 0);
}

// Hovering a key shows its tip: "Y" is "Year", each digit names its own.
TEST_F(DatePageTest, EveryKeyHasItsTooltip)
{
    // The pointer moves away first and then onto the key's centre in two moves one pixel apart, so
    // that a move onto the key is seen. The wait of 2000 lets the tip appear before its text is
    // read.
    auto hover = [&](UINT id) {
        // Away first: a tip stays while the pointer is over it, and it may cover the next key.
        RECT page {};
        view->GetClientRect(&page);
        POINT away { page.right - 2, page.bottom - 2 };
        view->ClientToScreen(&away);
        headless->InjectMouseMove(away);
        Pump();
        Advance(500);
        RECT rect {};
        ::GetWindowRect(Item(id), &rect);
        const POINT centre { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
        headless->InjectMouseMove({ centre.x - 1, centre.y });
        Pump();
        headless->InjectMouseMove(centre);
        Pump();
        Advance(2000);
        return view->Tooltip().GetCurrentRecord().text;
    };
    EXPECT_EQ(hover(IDC_DATE_KEY_YEAR), CString(L"Year"));
    for (UINT digit = 0; digit <= 9; ++digit)
        EXPECT_EQ(hover(IDC_DATE_KEY_0 + digit), CString(L"Number ") + CString(static_cast<wchar_t>(L'0' + digit)));
    EXPECT_EQ(hover(IDC_ANSWERS_FEAST), CString(L"Info about Feast Days"));
    EXPECT_EQ(hover(IDC_SYSTEM_TIME), CString(L"Windows Clock or Adjusted Time"));
}

// ---- the date file

class DateFileTest : public DatePageTest {
protected:
    // Files go into the fixture's temporary settings folder.
    CString PathOf(const char* name) const { return CString((settings.root() + "/" + name).c_str()); }
    void Write(const CString& path, const std::string& text) { TempSettingsFolder::WriteAll(path.ToUtf8(), text); }
};

TEST_F(DateFileTest, SavingAndLoadingGiveBackTheContent)
{
    SetInput(L"D<[1.1.2000] + d[5]");
    // UpdateData(TRUE) takes the typed input into the page's members, which is what Save writes.
    view->UpdateData(TRUE);
    view->m_bViewTooltips = FALSE;
    view->SetDateFormat(CDlgCalendarView::DateFormat::MonthDayYearSlashes);
    const CString path = PathOf("round.fmd");
    ASSERT_TRUE(CDateFile::Save(*view, path));

    SetInput(L"");
    view->UpdateData(TRUE);
    view->m_bViewTooltips = TRUE;
    view->SetDateFormat(CDlgCalendarView::DateFormat::DayMonthYearDots);
    EXPECT_EQ(CDateFile::Load(*view, path), ContentLoad::Whole);
    EXPECT_EQ(Input(), CString(L"D<[1.1.2000] + d[5]"));
    EXPECT_FALSE(view->m_bViewTooltips);
    EXPECT_EQ(view->m_nDateFormat, CDlgCalendarView::DateFormat::MonthDayYearSlashes);
    // MonthDayYearSlashes is parser format 3.
    EXPECT_EQ(GetDateParser().DateFormat, 3) << "the application's parser follows the loaded format";
}

TEST_F(DateFileTest, AFileWithOnlyTheFormatKeepsTheInput)
{
    SetInput(L"d[1]");
    view->UpdateData(TRUE);
    const CString path = PathOf("format.fmd");
    Write(path, "[FORMAT]\nDateFormat=3\n");
    EXPECT_EQ(CDateFile::Load(*view, path), ContentLoad::Whole);
    EXPECT_EQ(view->m_nDateFormat, CDlgCalendarView::DateFormat::MonthDayYearSlashes);
    // The file has no [CHECKS] section, so ViewTooltips takes its default, which is off.
    EXPECT_FALSE(view->m_bViewTooltips);
    EXPECT_EQ(Input(), CString(L"d[1]"));
}

// A key missing from a section the file holds keeps the page's value; a section it lacks gives the
// key's default.
TEST_F(DateFileTest, AKeyMissingFromASectionTheFileHoldsKeepsThePagesValue)
{
    // Case one has an empty [CHECKS], so the tooltips stay on. Case two has an empty [FORMAT], so
    // the slashes format stays. Case three has neither section, so both go to their defaults:
    // tooltips off and day.month.year with dots.
    struct Case {
        const char* text;
        BOOL tooltips;
        CDlgCalendarView::DateFormat format;
    } cases[] = {
        { "[CHECKS]\n[FORMAT]\nDateFormat=3\n", TRUE, CDlgCalendarView::DateFormat::MonthDayYearSlashes },
        { "[TAB_DATEFORMEL]\nf=d[2]\n[FORMAT]\n[CHECKS]\nViewTooltips=0\n", FALSE, CDlgCalendarView::DateFormat::DayMonthYearSlashes },
        { "[TAB_DATEFORMEL]\nf=d[2]\n", FALSE, CDlgCalendarView::DateFormat::DayMonthYearDots },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from tooltips on and day-month slashes, values that differ from the
        // defaults, so keeping and defaulting can be told apart.
        view->m_bViewTooltips = TRUE;
        view->SetDateFormat(CDlgCalendarView::DateFormat::DayMonthYearSlashes);
        const CString path = PathOf("keys.fmd");
        Write(path, c.text);
        EXPECT_EQ(CDateFile::Load(*view, path), ContentLoad::Whole);
        EXPECT_EQ(view->m_bViewTooltips, c.tooltips);
        EXPECT_EQ(view->m_nDateFormat, c.format);
    }
}

// A file the page cannot read, or takes nothing from, changes nothing: the date format stays too. A
// value the page cannot take keeps the page's and is named; the rest of the file is taken, and what
// the file lacks keeps the page's.
TEST_F(DateFileTest, AFileThePageTakesNothingFromChangesNothingAndOneItTakesInPartOnlyWhatItTook)
{
    using Format = CDlgCalendarView::DateFormat;
    // A case gives the file's text, the load result Load must report, the refused entry it must
    // name, and the page's input, tooltips and format afterwards.
    struct Case {
        const char* name;
        std::string text; // none: no file at all
        ContentLoad load;
        const wchar_t* refused; // named, or null
        const wchar_t* input;
        BOOL tooltips;
        Format format;
    } cases[] = {
        { "missing.fmd", {}, ContentLoad::Unreadable, nullptr, L"d[1]", TRUE, Format::DayMonthYearSlashes },
        { "other.fm", "[TAB_FORMEL]\nf(x)=sin(x)\n", ContentLoad::NothingHeld, nullptr, L"d[1]", TRUE, Format::DayMonthYearSlashes },
        { "binary.fmd", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), ContentLoad::NothingHeld, nullptr, L"d[1]", TRUE,
            Format::DayMonthYearSlashes },
        { "empty.fmd", "[TAB_DATEFORMEL]\n", ContentLoad::NothingHeld, nullptr, L"d[1]", TRUE, Format::DayMonthYearSlashes },
        { "sections.fmd", "[INFO]\nName=1\n[TAB_DATEFORMEL]\n[CHECKS]\n[FORMAT]\n", ContentLoad::NothingHeld, nullptr, L"d[1]", TRUE,
            Format::DayMonthYearSlashes },
        { "format.fmd", "[FORMAT]\nDateFormat=7\n[CHECKS]\nViewTooltips=0\n", ContentLoad::NothingTaken, L"\"DateFormat\" = \"7\"",
            L"d[1]", TRUE, Format::DayMonthYearSlashes },
        { "long.fmd", "[TAB_DATEFORMEL]\nf=" + std::string(1100, '1') + "\n", ContentLoad::NothingTaken, L"\"f\" = \"1111", L"d[1]", TRUE,
            Format::DayMonthYearSlashes },
        { "part.fmd", "[TAB_DATEFORMEL]\nf=d[9]\n[FORMAT]\nDateFormat=7\n", ContentLoad::Part, L"\"DateFormat\"", L"d[9]", TRUE,
            Format::DayMonthYearSlashes },
        { "tips.fmd", "[FORMAT]\nDateFormat=3\n[CHECKS]\nViewTooltips=yes\n", ContentLoad::Part, L"\"ViewTooltips\" = \"yes\"", L"d[1]",
            TRUE, Format::MonthDayYearSlashes },
    };
    // Before each case the page is reset to input "d[1]", tooltips on and day-month slashes, so
    // any change comes from the file alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetInput(L"d[1]");
        view->UpdateData(TRUE);
        view->m_bViewTooltips = TRUE;
        view->SetDateFormat(Format::DayMonthYearSlashes);
        const CString path = PathOf(c.name);
        // An empty text writes no file, which gives the missing-file case.
        if (!c.text.empty())
            Write(path, c.text);
        std::vector<CString> refused;
        // Load adds the text naming each value it refuses to `refused`.
        EXPECT_EQ(CDateFile::Load(*view, path, &refused), c.load);
        EXPECT_EQ(Input(), CString(c.input));
        EXPECT_EQ(view->m_bViewTooltips, c.tooltips);
        EXPECT_EQ(view->m_nDateFormat, c.format);
        // The enum's value is the parser's format number, so the page and the parser must agree
        // after any load.
        EXPECT_EQ(GetDateParser().DateFormat, static_cast<int>(c.format)) << "the application's parser follows the page";
        // Exactly one refusal when a case expects one, otherwise none. The check only asks that
        // the message contains the expected key and value.
        ASSERT_EQ(refused.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_NE(refused[0].Find(c.refused), -1) << refused[0].ToUtf8();
        }
    }
}

TEST_F(DateFileTest, SavingKeepsTheOtherPagesSections)
{
    const CString path = PathOf("Fln.ini");
    // Save writes into a file that already holds other pages' sections, as a shared settings file
    // would.
    Write(path, "[TAB_FORMEL]\nf(x)=sin(x)\n[CHECKS]\nViewTooltips=1\n");
    view->m_bViewTooltips = FALSE;
    ASSERT_TRUE(CDateFile::Save(*view, path));
    wchar_t formula[64] {};
    ::GetPrivateProfileStringW(L"TAB_FORMEL", L"f(x)", L"", formula, 64, path);
    EXPECT_EQ(CString(formula), CString(L"sin(x)"));
    // The default of 5 would show a missing key, so 0 proves Save wrote the tooltips flag over the
    // 1 that was there.
    EXPECT_EQ(::GetPrivateProfileIntW(L"CHECKS", L"ViewTooltips", 5, path), 0U);
}

// ---- the clock

TEST_F(DatePageTest, TheLabelsFollowTheCalendarAndTheFieldAtEachTick)
{
    // The labels take the year from the calendar's display and the time from the date-time field,
    // but only on a tick.
    Advance(1000);
    EXPECT_EQ(TextOf(IDC_YEAR_LABEL), CString(L"2024"));
    EXPECT_EQ(TextOf(IDC_TIME_LABEL), CString(L"12:30:00"));
    view->Calendar().SetDisplayDate(Day(1999, 12, 31), TRUE);
    view->Calendar().SelectDate(Day(1999, 12, 31), TRUE);
    view->SetDateTimeValue(COleDateTime(2024, 4, 15, 8, 5, 3));
    EXPECT_EQ(TextOf(IDC_YEAR_LABEL), CString(L"2024")) << "the labels change at the next tick";
    Advance(1000);
    EXPECT_EQ(TextOf(IDC_YEAR_LABEL), CString(L"1999"));
    EXPECT_EQ(TextOf(IDC_TIME_LABEL), CString(L"08:05:03"));
    // A timer of 0 stops the clock, so later changes reach the labels no more.
    view->SetClockTimer(0);
    view->SetDateTimeValue(COleDateTime(2024, 4, 15, 9, 0, 0));
    Advance(3000);
    EXPECT_EQ(TextOf(IDC_TIME_LABEL), CString(L"08:05:03")) << "a stopped clock changes nothing";
}

TEST_F(DatePageTest, PickingADayKeepsTheTimeOfDay)
{
    // Picking 20 April keeps the field's 08:05:03 and changes only the date.
    view->SetDateTimeValue(COleDateTime(2024, 4, 15, 8, 5, 3));
    view->Calendar().SelectDate(Day(2024, 4, 20), TRUE);
    Pump();
    EXPECT_EQ(view->GetDateTimeValue(), COleDateTime(2024, 4, 20, 8, 5, 3));
    // Now returns the field and the calendar to the fixed clock.
    Command(IDC_NOW);
    EXPECT_EQ(view->GetDateTimeValue(), COleDateTime(2024, 4, 15, 12, 30, 0));
    EXPECT_EQ(view->Calendar().GetSelectedDate(), Day(2024, 4, 15));
    view->SetDateTimeValue(COleDateTime(2023, 2, 1, 8, 0, 0));
    // This button copies the field's date into the calendar's selection.
    Command(IDC_DATE_TO_CALENDAR);
    EXPECT_EQ(view->Calendar().GetSelectedDate(), Day(2023, 2, 1));
}

// "Display System Time" ticked, the moon clock follows the clock; cleared, it shows the page's moment,
// converted to universal time with the daylight saving time of that moment.
TEST_F(DatePageTest, TheMoonClockFollowsTheFieldOrTheSystemTime)
{
    // With the system time shown, the moon clock runs on its own time and is not in fixed mode.
    Advance(1000);
    EXPECT_FALSE(view->MoonClock().IsFixedMode());
    SetSystemTime(false);
    view->Calendar().SelectDate(Day(2008, 7, 1), TRUE);
    // 14:00 local on 1 July 2008 falls in Central European summer time, two hours ahead, so the
    // moon clock's universal time line shows 12:00.
    view->SetDateTimeValue(COleDateTime(2008, 7, 1, 14, 0, 0));
    Advance(1000);
    ::UpdateWindow(Item(IDC_MOON_CLOCK));
    EXPECT_TRUE(view->MoonClock().IsFixedMode());
    EXPECT_NE(view->MoonClock().GetInfoLines()[CMoonClock::UniversalTimeLine].Find(L"12:00"), -1)
        << view->MoonClock().GetInfoLines()[CMoonClock::UniversalTimeLine].ToUtf8();
    SetSystemTime(true);
    Advance(1000);
    EXPECT_FALSE(view->MoonClock().IsFixedMode());
}

TEST(MoonMoment, EachMomentIsConvertedWithItsOwnDaylightSavingTime)
{
    // It is April, daylight saving time, when the moments are converted.
    ScopedFixedClock clock(*SystemTimeToUnixSeconds(SYSTEMTIME { 2024, 4, 1, 15, 10, 30, 0, 0 }), CentralEuropeanZone());
    // Turns a difference in Julian days into hours, so the tolerance of 1e-6 is in hours.
    const auto hours = [](double days) { return days * 24.0; };
    const double summer = MoonJulianDayOfLocalMoment(COleDateTime(2008, 7, 1, 14, 0, 0));
    const double winter = MoonJulianDayOfLocalMoment(COleDateTime(2008, 1, 15, 14, 0, 0));
    // JulianFromCivil takes the month from 0, so 6 is July. The summer moment loses two hours to
    // 12:00, and the winter one loses one to 13:00, although the clock itself stands in summer
    // time.
    EXPECT_NEAR(hours(summer - CMoonAstronomy::JulianFromCivil(2008, 6, 1, 12, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(hours(winter - CMoonAstronomy::JulianFromCivil(2008, 0, 15, 13, 0, 0)), 0.0, 1e-6)
        << "a winter moment is an hour ahead of universal time, not two";
    // Before 1900 the moment stays local.
    EXPECT_DOUBLE_EQ(MoonJulianDayOfLocalMoment(COleDateTime(1850, 7, 1, 14, 0, 0)),
        CMoonAstronomy::JulianFromCivil(1850, 6, 1, 14, 0, 0));
}

// ---- the keyboard and the picture

TEST_F(DatePageTest, TheKeyboardTypesAndEnterCalculates)
{
    ::SetFocus(Item(IDC_DATE_INPUT));
    SetInput(L"");
    for (wchar_t ch : std::wstring(L"d[3]+h[4]")) {
        headless->InjectKey(0, true, std::wstring(1, ch));
        headless->InjectKey(0, false);
    }
    Pump();
    // Enter in the input calculates: d[3] + h[4] gives +3d 4h.
    headless->InjectKey(VK_RETURN, true);
    headless->InjectKey(VK_RETURN, false);
    Pump();
    EXPECT_EQ(Input(), CString(L"d[3]+h[4]"));
    EXPECT_EQ(Output(), CString(L"+3d 4h 0m 0s "));
    // Tab walks from the input into the keys.
    headless->InjectKey(VK_TAB, true);
    headless->InjectKey(VK_TAB, false);
    Pump();
    EXPECT_NE(::GetFocus(), Item(IDC_DATE_INPUT));
    // The focus stays among the page's own controls.
    EXPECT_EQ(::GetParent(::GetFocus()), view->m_hWnd);

    // Alt and a key's letter press it: Alt+D writes the date operand, Alt+Y a year operand after it.
    auto alt = [&](unsigned key, const wchar_t* letter) {
        headless->InjectKey(VK_MENU, true);
        headless->InjectKey(key, true, letter);
        headless->InjectKey(key, false);
        headless->InjectKey(VK_MENU, false);
        Pump();
    };
    SetInput(L"");
    alt('D', L"d");
    EXPECT_EQ(Input(), CString(L"D<[15.04.2024]"));
    alt('Y', L"y");
    EXPECT_EQ(Input(), CString(L"D<[15.04.2024] + Y[ ]"));
}

// The date-time field holds all its fields without scrolling, a full number field moves on by itself
// and Tab walks the fields before it leaves the field.
TEST_F(DatePageTest, TheDateTimeFieldTakesFastEntry)
{
    SECDateTimeCtrl& field = view->DateTimeCtrl();
    RECT fieldRect {}, button {};
    ::GetWindowRect(field.m_hWnd, &fieldRect);
    ::GetWindowRect(Item(IDC_DATE_TO_CALENDAR), &button);
    // The field must end before the calendar button starts, so it does not overlap it.
    EXPECT_LE(fieldRect.right, button.left) << "the field leaves the calendar button free";

    auto key = [&](unsigned code, const wchar_t* text = nullptr) {
        headless->InjectKey(code, true, text ? std::wstring(text) : std::wstring());
        headless->InjectKey(code, false);
        Pump();
    };
    auto backTab = [&](int times) {
        headless->InjectKey(VK_SHIFT, true);
        for (int i = 0; i < times; ++i)
            key(VK_TAB);
        headless->InjectKey(VK_SHIFT, false);
        Pump();
    };
    ::SetFocus(Item(IDC_DATE_TO_CALENDAR));
    Pump();
    // Shift+Tab from the calendar button goes back into the field.
    backTab(1);
    ASSERT_EQ(::GetFocus(), field.m_hWnd);
    EXPECT_EQ(field.GetCurrentGadget()->GetID(), SECDateTimeCtrl::AmPm) << "Shift+Tab enters at the last field";
    EXPECT_EQ(field.GetScrollOffset(), 0) << "every field shows at once";
    // Six more Shift+Tabs reach the day field.
    backTab(6);
    ASSERT_EQ(field.GetCurrentGadget()->GetID(), SECDateTimeCtrl::Day);
    // "20" fills the day, so the field moves on to the month by itself. "7" and Tab then set July
    // and go on to the year.
    key('2', L"2");
    key('0', L"0");
    EXPECT_EQ(field.GetCurrentGadget()->GetID(), SECDateTimeCtrl::Month) << "a full day moves on to the month";
    key('7', L"7");
    key(VK_TAB);
    EXPECT_EQ(field.GetCurrentGadget()->GetID(), SECDateTimeCtrl::Year4);
    EXPECT_EQ(view->GetDateTimeValue(), COleDateTime(2024, 7, 20, 12, 30, 0));
}

// Tab reaches the calendar after "Display System Time", and its arrow keys move the selected day,
// which the date-time field follows.
TEST_F(DatePageTest, TabReachesTheCalendarAndItsArrowKeysPickDays)
{
    ::SetFocus(Item(IDC_SYSTEM_TIME));
    Pump();
    // Tab from the system time box reaches the calendar. Right adds a day and Down a week, so the
    // selection goes from the 15th to the 16th and then to the 23rd, and the field follows it with
    // its time kept.
    for (unsigned key : { unsigned(VK_TAB), unsigned(VK_RIGHT), unsigned(VK_DOWN) }) {
        headless->InjectKey(key, true);
        headless->InjectKey(key, false);
        Pump();
    }
    EXPECT_EQ(::GetFocus(), view->Calendar().m_hWnd);
    EXPECT_EQ(view->Calendar().GetSelectedDate(), Day(2024, 4, 23));
    EXPECT_EQ(view->GetDateTimeValue(), COleDateTime(2024, 4, 23, 12, 30, 0));
}

TEST_F(DatePageTest, ThePageLooksLikeItsPicture)
{
    view->SetDateTimeValue(COleDateTime(2024, 4, 15, 12, 30, 0));
    // One tick fills the labels before the picture is taken.
    Advance(1000);
    Calculate(L"D<[1.1.2024] + D>[15.4.2024]");
    ::SetFocus(nullptr);
    Pump();
    EXPECT_TRUE(pixel_checks::MatchesExpectedImage(Item(IDC_DATE_OUTPUT), "DatePageOutput.png"));
    EXPECT_TRUE(pixel_checks::MatchesExpectedImage(view->m_hWnd, "DatePage.png"));
}

} // namespace
