// Long work on one long line keeps the windows painted: a replace-all taken back at Esc, its undo
// and its redo go a part at a time, with the busy cursor on from the start and paints between the
// parts; the line is coloured only as far as it is shown, a part a paint.

#include "EditViewFixture.h"

#include <functional>
#include <utility>
#include <vector>

using namespace edittest;

namespace {

using EditLongLine = EditViewTest;

// At each change of the text, for as long as it is attached to the model and `noting`: the paints
// the display had shown and whether the busy cursor was on; asks for a paint of the whole window.
struct PaintsAtChanges : IObserver {
    PaintsAtChanges(HeadlessDisplay* display, HWND window) : display(display), window(window), before(display->PresentCount()) {}
    bool QueryGuid(GUID_REF, void** object) override { *object = nullptr; return false; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void OnUpdate(ISubject*, IMessage* message) override
    {
        if (!message || message->GetTypeID() != SECEDIT_COMMAND)
            return;
        if (onChange)
            onChange();
        if (!noting)
            return;
        presents.push_back(display->PresentCount());
        busy.push_back(::GetCursor() == ::LoadCursorW(nullptr, IDC_WAIT));
        ::InvalidateRect(window, nullptr, FALSE);
    }
    // From `before` on, the windows were painted before the first change noted and between it
    // and the last, and the busy cursor was on at each.
    ::testing::AssertionResult PaintedBeforeAndBetweenBusyParts() const
    {
        if (presents.size() < 2)
            return ::testing::AssertionFailure() << presents.size() << " changes";
        if (presents.front() <= before)
            return ::testing::AssertionFailure() << "nothing was painted before the first part";
        if (presents.back() <= presents.front())
            return ::testing::AssertionFailure() << "nothing was painted between the parts";
        for (size_t i = 0; i < busy.size(); ++i)
            if (!busy[i])
                return ::testing::AssertionFailure() << "no busy cursor at change " << i;
        return ::testing::AssertionSuccess();
    }

    HeadlessDisplay* display;
    HWND window;
    int before; // the paints shown when the work began
    bool noting = true;
    std::function<void()> onChange;
    std::vector<int> presents;
    std::vector<bool> busy;
};

// One line of 30 characters a piece: of 20,000 pieces, two parts of a replace-all's writing.
std::wstring LongLine(int pieces = 20000)
{
    std::wstring line;
    for (int i = 0; i < pieces; ++i)
        line += L"total = total + Len(\"text\") : ";
    return line;
}

_SEC_FIND_REPLACE_STATE& ReplaceTotalBySum()
{
    auto& state = _SEC_FIND_REPLACE_STATE::ForThisThread();
    state = {};
    state.strFind = L"total";
    state.strReplace = L"sum";
    return state;
}

// Esc pressed while the last part is written takes the parts back one at a time, however it is
// pressed meanwhile: the windows are painted from the start and between the parts, under the busy
// cursor, and the line comes back as it was.
TEST_F(EditLongLine, EscDuringAReplaceAllTakesItBackWithPaintsBetweenItsParts)
{
    const std::wstring line = LongLine();
    {
        SECEdit::InsertionKeptWhole asLoaded(m_edit);
        SetText(line.c_str());
    }
    PaintsAtChanges paints(headless, m_frame.m_hWnd);
    paints.noting = false;
    int changes = 0;
    // A part is a deletion and an insertion: Esc at the second part's, and again while it is taken back.
    paints.onChange = [&] {
        if (++changes == 3 || changes == 6) {
            headless->InjectKey(VK_ESCAPE, true);
            headless->InjectKey(VK_ESCAPE, false);
        }
        if (changes == 3)
            paints.before = headless->PresentCount();
        paints.noting = changes > 4;
    };
    m_edit.AddObserver(&paints);
    EXPECT_EQ(C().ReplaceAll(ReplaceTotalBySum()), 0);
    m_edit.RemoveObserver(&paints);
    EXPECT_EQ(changes, 8) << "not two parts written and taken back";
    EXPECT_TRUE(Text() == line) << "the line is not as it was";
    EXPECT_EQ(m_edit.GetUndoCount(), 0);
    EXPECT_TRUE(paints.PaintedBeforeAndBetweenBusyParts());
    EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT)) << "the busy cursor stayed";
}

// Undo and redo of a long line's replace-all go a part at a time: the windows are painted
// between the parts, the busy cursor on from the first.
TEST_F(EditLongLine, UndoAndRedoOfALongLinesReplaceAllPaintBetweenItsParts)
{
    const std::wstring line = LongLine();
    {
        SECEdit::InsertionKeptWhole asLoaded(m_edit);
        SetText(line.c_str());
    }
    ASSERT_GT(C().ReplaceAll(ReplaceTotalBySum()), 0);
    const std::wstring replaced = Text();
    for (const bool undo : { true, false }) {
        Pump();
        PaintsAtChanges paints(headless, m_frame.m_hWnd);
        m_edit.AddObserver(&paints);
        Press(undo ? 'Z' : 'Y', Ctrl);
        m_edit.RemoveObserver(&paints);
        EXPECT_TRUE(Text() == (undo ? line : replaced)) << undo;
        EXPECT_TRUE(paints.PaintedBeforeAndBetweenBusyParts()) << undo;
        EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_WAIT)) << "the busy cursor stayed";
    }
}

// The colour runs of a fresh model's line, coloured whole.
std::vector<std::pair<int, int>> FreshRuns(SECEditLangConfig& language, const std::wstring& text, int line)
{
    SECEdit fresh;
    fresh.AttachLangConfig(&language);
    {
        SECEdit::InsertionKeptWhole asLoaded(fresh);
        fresh.SetText(text.c_str());
    }
    std::vector<std::pair<int, int>> runs;
    for (const SECEditTextColor& run : *fresh.GetLineColor(line))
        runs.emplace_back(run.m_nLength, run.m_nColorGroup);
    fresh.AttachLangConfig(nullptr);
    return runs;
}

// A long line, loaded, is coloured only as far as the page shows it: neither the first paint nor a
// key typed on the next line colours (or reads) the rest. Shown at its end after a key typed in the
// part coloured, it is coloured on a part a paint, the page painted plain first and in the line's
// colours once they are worked out, which are those of the line coloured whole.
TEST_F(EditLongLine, ALongLineIsColouredAsFarAsItIsShownAPartAPaint)
{
    const std::wstring line = LongLine(30000); // four parts
    // Strings in a colour of their own.
    SECEditColorGroup* strings = m_language->GetColorGroup(6);
    ASSERT_NE(strings, nullptr);
    strings->m_foreground = RGB(200, 0, 0);
    strings->m_bForeAutomatic = FALSE;
    {
        SECEdit::InsertionKeptWhole asLoaded(m_edit);
        m_edit.SetText((line + L"\r\nx").c_str());
        m_edit.ResetUndo();
    }
    m_edit.furthestRead = 0;
    Pump();
    Press(VK_END, Ctrl);
    Type(L"a");
    EXPECT_LT(m_edit.furthestRead, SECEdit::ColorPart) << "the line was read further than the page shows it";
    // The line is the widest a line may be: a letter typed over one keeps its width.
    C().SetSelection(SECEditLineColPair(0, 10, 0, 11), SECEditController::SelectStream);
    Type(L"z");

    headless->InjectKey(VK_END, true);
    headless->InjectKey(VK_END, false);
    const int y = m_view->GetLineHeight() / 2;
    CRect client;
    m_view->GetClientRect(&client);
    std::vector<std::vector<COLORREF>> pictures;
    MSG message;
    for (int guard = 0; guard < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (message.message == WM_PAINT)
            pictures.push_back(pixel_checks::PixelsOf(CClientDC(m_view), CRect(0, y, client.right, y + 1)));
    }
    ASSERT_EQ(Caret(), SECEditLineCol(0, static_cast<int>(line.size())));
    ASSERT_GE(pictures.size(), 3u) << "not coloured a part a paint";
    EXPECT_NE(pictures.front(), pictures.back()) << "the first paint waited for the line's colours";
    std::wstring text = line;
    text[10] = L'z';
    std::vector<std::pair<int, int>> runs;
    for (const SECEditTextColor& run : *m_edit.GetLineColor(0))
        runs.emplace_back(run.m_nLength, run.m_nColorGroup);
    EXPECT_TRUE(runs == FreshRuns(*m_language, text, 0)) << "not the colours of the line coloured whole";
}

} // namespace
