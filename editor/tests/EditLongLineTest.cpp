// Long work on one long line keeps the windows painted: a replace-all taken back at Esc, its undo
// and its redo go a part at a time, with the busy cursor on from the start and paints between the parts.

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

// One line of 600,000 characters: two parts of a replace-all's writing.
std::wstring LongLine()
{
    std::wstring line;
    for (int i = 0; i < 20000; ++i)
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

} // namespace
