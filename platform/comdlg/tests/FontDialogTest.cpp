// The font dialog: the initial font, picking by keys, the request's flags, errors, and a template
// of the program's own.

#include "CommonDialogTestSupport.h"

#include "platform/base/MulDiv.h"
#include "platform/gdi/FontEnumeration.h"

#include <cstring>

namespace {

// These are the same standard ids the dialog uses for its family and size boxes.
constexpr int kFamily = cmb1, kSize = cmb3;

// Reads the items of a combo box in list order into a fixed 128-character buffer each.
std::vector<std::wstring> ComboItems(HWND dialog, int id)
{
    std::vector<std::wstring> items;
    HWND combo = GetDlgItem(dialog, id);
    for (LRESULT i = 0, count = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < count; ++i) {
        wchar_t text[128] {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// The callback returns 0, so only the first enumerated font of the family decides. An unknown
// family leaves the result false.
bool IsFixedPitch(const std::wstring& family)
{
    LOGFONTW filter {};
    family.copy(filter.lfFaceName, LF_FACESIZE - 1);
    bool fixed = false;
    EnumFontFamiliesExW(nullptr, &filter, [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
        *reinterpret_cast<bool*>(data) = (font->lfPitchAndFamily & 3) == FIXED_PITCH;
        return 0;
    }, reinterpret_cast<LPARAM>(&fixed), 0);
    return fixed;
}

class FontDialogTest : public CommonDialogTest {
protected:
    // Starts each run from a bold Liberation Serif with a height of -16, which is 12 points at 96
    // dpi, set as the initial font. The dialog writes its result back into this same LOGFONTW.
    void SetUp() override
    {
        CommonDialogTest::SetUp();
        font = {};
        font.lfHeight = -16;
        font.lfWeight = FW_BOLD;
        wcscpy(font.lfFaceName, L"Liberation Serif");
        request = {};
        request.lStructSize = sizeof request;
        request.hwndOwner = parent;
        request.lpLogFont = &font;
        request.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    }

    LOGFONTW font {};
    CHOOSEFONTW request {};
};

// Each case scripts keys against a fresh request and checks the face, weight, slant, pixel height,
// tenths of a point and font-type bits written back.
TEST_F(FontDialogTest, KeysChooseFamilyStyleAndSize)
{
    struct Case {
        const char* name;
        std::vector<Step> keys;
        const wchar_t* face;
        LONG weight;
        BYTE italic;
        int points;
    };
    // The first case keeps 12 points. The last presses Up three times to reach the first style,
    // and five times in the size box: from 12, the fifth entry of the list, four presses reach 8
    // and the fifth stays there.
    const Case cases[] = {
        { "the initial font as it is", { Press(VK_RETURN) }, L"Liberation Serif", FW_BOLD, 0, 12 },
        { "a typed family keeps the weight", { Type(L"DejaVu Sans Mono"), Press(VK_RETURN) }, L"DejaVu Sans Mono", FW_BOLD, 0, 12 },
        { "the next style and a typed size",
            { Press('Y', { VK_MENU }, L"y"), Press(VK_DOWN), Press('S', { VK_MENU }, L"s"), Type(L"14"), Press(VK_RETURN) },
            L"Liberation Serif", FW_BOLD, 1, 14 },
        { "the first style, the first size",
            { Press('Y', { VK_MENU }, L"y"), Press(VK_UP), Press(VK_UP), Press(VK_UP), Press('S', { VK_MENU }, L"s"), Press(VK_UP), Press(VK_UP), Press(VK_UP), Press(VK_UP), Press(VK_UP), Press(VK_RETURN) },
            L"Liberation Serif", FW_NORMAL, 0, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is run again for each case, because ChooseFontW overwrites the font and the
        // request.
        SetUp();
        Script(c.keys);
        ASSERT_TRUE(ChooseFontW(&request));
        EXPECT_STREQ(font.lfFaceName, c.face);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfHeight, -MulDiv(c.points, 96, 72));
        EXPECT_EQ(request.iPointSize, c.points * 10);
        EXPECT_EQ(request.nFontType & (BOLD_FONTTYPE | ITALIC_FONTTYPE | REGULAR_FONTTYPE),
            (c.weight >= FW_BOLD ? BOLD_FONTTYPE : 0) | (c.italic ? ITALIC_FONTTYPE : 0) | (c.weight < FW_BOLD && !c.italic ? REGULAR_FONTTYPE : 0));
    }
}

// The size field shows the initial font's own size, in the list or not, and that size is the one
// chosen: never a listed size that begins with its digits.
TEST_F(FontDialogTest, TheInitialSizeIsShownAndChosenAsItIs)
{
    // Only 12 is in the size list. The height round-trips to the same number of points, for
    // example 7 to -9 and back to 7, and 7 must not show as 72.
    for (int points : { 1, 3, 4, 7, 12, 13 }) {
        SCOPED_TRACE(points);
        SetUp();
        font.lfHeight = -MulDiv(points, 96, 72);
        std::wstring shown;
        Script({ Check([&](HWND dialog) { shown = WindowText(GetDlgItem(dialog, kSize)); }), Press(VK_RETURN) });
        ASSERT_TRUE(ChooseFontW(&request));
        EXPECT_EQ(shown, std::to_wstring(points));
        EXPECT_EQ(request.iPointSize, points * 10);
    }
}

TEST_F(FontDialogTest, FixedPitchOnlyListsOnlyFixedPitchFamilies)
{
    // Escape cancels, so each call returns FALSE, but the family list has already been read.
    // Without the flag, at least one family must not be fixed-pitch.
    for (DWORD flags : { 0ul, static_cast<unsigned long>(CF_FIXEDPITCHONLY) }) {
        std::vector<std::wstring> families;
        request.Flags = CF_SCREENFONTS | flags;
        Script({ Check([&](HWND dialog) { families = ComboItems(dialog, kFamily); }), Press(VK_ESCAPE) });
        EXPECT_FALSE(ChooseFontW(&request));
        ASSERT_FALSE(families.empty());
        auto fixed = std::count_if(families.begin(), families.end(), IsFixedPitch);
        if (flags)
            EXPECT_EQ(fixed, static_cast<long>(families.size()));
        else
            EXPECT_LT(fixed, static_cast<long>(families.size()));
    }
}

TEST_F(FontDialogTest, UnknownFamiliesAndBadSizesAreRefused)
{
    struct Case {
        DWORD flags;
        std::vector<Step> keys;
        bool refused;
    };
    // 72 is outside the 8 to 20 limit set below. An unknown name is accepted when
    // CF_FORCEFONTEXIST is not given.
    const Case cases[] = {
        { CF_FORCEFONTEXIST, { Type(L"No Such Font"), Press(VK_RETURN) }, true },
        { 0, { Type(L"No Such Font"), Press(VK_RETURN) }, false },
        { 0, { Press('S', { VK_MENU }, L"s"), Type(L"abc"), Press(VK_RETURN) }, true },
        { CF_LIMITSIZE, { Press('S', { VK_MENU }, L"s"), Type(L"72"), Press(VK_RETURN) }, true },
    };
    for (const auto& c : cases) {
        SetUp();
        request.Flags |= c.flags;
        request.nSizeMin = 8;
        request.nSizeMax = 20;
        LOGFONTW before = font;
        std::wstring warning;
        std::vector<Step> script = c.keys;
        // For a refusal, the next step meets the message box: it reads the caption and posts IDOK
        // to close it, and then Escape cancels the dialog.
        if (c.refused) {
            script.push_back(Check([&](HWND box) {
                warning = WindowText(box);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }));
            script.push_back(Press(VK_ESCAPE));
        }
        Script(script);
        EXPECT_EQ(ChooseFontW(&request), !c.refused) << c.flags;
        if (c.refused) {
            EXPECT_EQ(warning, L"Font");
            // The memcmp compares every byte, so any write to the caller's font would show.
            EXPECT_EQ(std::memcmp(&before, &font, sizeof font), 0) << "cancelled: the caller's font is untouched";
        } else {
            EXPECT_STREQ(font.lfFaceName, L"No Such Font");
        }
    }
}

TEST_F(FontDialogTest, EffectsGiveUnderlineStrikeoutAndColour)
{
    for (bool effects : { true, false }) {
        SetUp();
        request.Flags |= effects ? CF_EFFECTS : 0;
        // RGB(1, 2, 3) is not in the colour table, so black is selected at first and Down moves to
        // Maroon. Without effects, the hidden controls ignore their keys and the colour is left as
        // given.
        request.rgbColors = RGB(1, 2, 3);
        bool shown = false;
        Script({ Check([&](HWND dialog) { shown = IsWindowVisible(GetDlgItem(dialog, chx2)); }),
            Press('U', { VK_MENU }, L"u"), Press('K', { VK_MENU }, L"k"), Press('C', { VK_MENU }, L"c"), Press(VK_DOWN), ClickOn(IDOK) });
        ASSERT_TRUE(ChooseFontW(&request));
        EXPECT_EQ(shown, effects);
        EXPECT_EQ(font.lfUnderline, effects);
        EXPECT_EQ(font.lfStrikeOut, effects);
        EXPECT_EQ(request.rgbColors, effects ? RGB(128, 0, 0) : RGB(1, 2, 3)) << "the second colour of the list";
    }
}

TEST_F(FontDialogTest, AProgramTemplateUsesTheStandardIds)
{
    // The program's template must use the standard ids for underline and size to take effect. Its
    // caption shows that the template, not the built-in layout, was used.
    request.Flags |= CF_ENABLETEMPLATE | CF_EFFECTS;
    request.lpTemplateName = MAKEINTRESOURCEW(22703);
    std::wstring caption;
    std::vector<std::wstring> sizes;
    Script({ Check([&](HWND dialog) {
                 caption = WindowText(dialog);
                 sizes = ComboItems(dialog, kSize);
             }),
        Press('U', { VK_MENU }, L"u"), Press('S', { VK_MENU }, L"s"), Type(L"20"), ClickOn(IDOK) });
    ASSERT_TRUE(ChooseFontW(&request));
    EXPECT_EQ(caption, L"Program Font");
    EXPECT_FALSE(sizes.empty());
    EXPECT_EQ(request.iPointSize, 200);
    EXPECT_TRUE(font.lfUnderline);

    // A template id with no resource behind it fails before any window is made.
    request.lpTemplateName = MAKEINTRESOURCEW(4242);
    EXPECT_FALSE(ChooseFontW(&request));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

TEST_F(FontDialogTest, RequestErrorsAreReported)
{
    // The limits are set wrong first. The struct size is then broken as well, and it is reported
    // instead, because it is checked first.
    request.Flags |= CF_LIMITSIZE;
    request.nSizeMin = 20;
    request.nSizeMax = 10;
    EXPECT_FALSE(ChooseFontW(&request));
    EXPECT_EQ(CommDlgExtendedError(), CFERR_MAXLESSTHANMIN);
    request.lStructSize = 3;
    EXPECT_FALSE(ChooseFontW(&request));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

} // namespace

namespace {

TEST_F(FontDialogTest, TheClassicLook)
{
    request.Flags |= CF_EFFECTS;
    ::testing::AssertionResult looks = ::testing::AssertionFailure();
    Script({ Check([&](HWND dialog) {
        // Every control but the group boxes holds text; the group frames are compared exactly.
        std::vector<RECT> text;
        // Visible text controls are collected in dialog coordinates, each shrunk by 3 pixels on
        // every side. The group boxes and stc6 are left out.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            int id = GetDlgCtrlID(child);
            if (id == grp1 || id == grp2 || id == stc6 || !IsWindowVisible(child))
                continue;
            RECT r;
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            InflateRect(&r, -3, -3);
            text.push_back(r);
        }
        looks = DialogLooksLike(dialog, "font-dialog.png", text);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }) });
    // The check posts IDCANCEL, so the call returns FALSE once the look has been recorded.
    EXPECT_FALSE(ChooseFontW(&request));
    EXPECT_TRUE(looks);
}

} // namespace
