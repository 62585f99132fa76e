// System metrics and settings of the classic look, monitors and work areas, the caret, and
// the visual-style functions, which fail: there are no visual styles.

#include "platform/user/InputMethod.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/WindowTree.h"
#include "platform/gdi/FontRendering.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SysColors.h"
#include "platform/base/MulDiv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace fln::user {
namespace {

// Keeps the classic-look settings and screen metrics in process-wide statics, and answers the
// system-metric, parameter, monitor, beep, caret and visual-style calls from them. Monitors is the
// one path to screen geometry: it asks the display for its monitors, puts a work area set through
// SystemParametersInfoW on the first one, and clips each work area to its monitor.
// GetSystemMetrics, the monitor lookups and SPI_GETWORKAREA all go through it, and sizes given at
// 96 DPI go through Scaled. The caret is one shared state, drawn by inverting pixels and shown
// only while its hide count is zero, so ShowCaret calls must balance HideCaret calls plus the one
// hide that creation leaves. Every visual-style function fails or reports that none is active.
struct Settings {
    bool tooltipAnimation = true;
    bool tooltipFade = true;
    bool menuAnimation = true;
    bool menuFade = true;
    bool dropShadow = true;
    bool hotTracking = true;
    bool uiEffects = true;
    bool dragFullWindows = true;
    bool keyboardCues = false;
    int hoverWidth = 4;
    int hoverHeight = 4;
    int hoverTime = 400;
    int menuShowDelay = 400; // how long the pointer rests on an item before its submenu opens
    int wheelLines = 3;
    bool workAreaSet = false;
    RECT workArea {};
};

// One Settings per process, built on first use. ChangeSetting reads and writes it, and Monitors
// reads the work-area override from it.
Settings& CurrentSettings()
{
    static Settings settings;
    return settings;
}

std::vector<MonitorArea> Monitors()
{
    // The override goes to the first monitor only, which ScreenAreas and the work-area query treat
    // as the primary one.
    auto monitors = CurrentDisplay().Monitors();
    Settings& settings = CurrentSettings();
    if (settings.workAreaSet && !monitors.empty())
        monitors.front().workArea = settings.workArea;
    // The work area comes from the window manager (or any client that sets the root's property):
    // only its part on the monitor counts, and none there leaves the whole monitor.
    for (MonitorArea& monitor : monitors) {
        RECT onMonitor;
        // Example: a monitor at {1920,0,3840,1080} given a work area of {0,0,1920,1050} has no
        // overlap with it, so its work area becomes {1920,0,3840,1080}.
        if (!IntersectRect(&onMonitor, &monitor.workArea, &monitor.bounds))
            onMonitor = monitor.bounds;
        monitor.workArea = onMonitor;
    }
    return monitors;
}

// The primary screen, its work area and the box around every screen.
struct ScreenAreas {
    RECT primary;
    RECT work;
    RECT virtualScreen;
    int count;

    // With no monitors, a 1280x1024 screen at the origin stands for the primary, work and virtual
    // areas, and count is 0. The virtual screen starts as the primary screen and grows by each
    // monitor's bounds: {0,0,1920,1080} and {1920,0,3200,1024} give {0,0,3200,1080}.
    static ScreenAreas Current()
    {
        auto monitors = Monitors();
        RECT primary = monitors.empty() ? RECT { 0, 0, 1280, 1024 } : monitors.front().bounds;
        ScreenAreas areas { primary, monitors.empty() ? primary : monitors.front().workArea, primary, static_cast<int>(monitors.size()) };
        for (const auto& monitor : monitors)
            UnionRect(&areas.virtualScreen, &areas.virtualScreen, &monitor.bounds);
        return areas;
    }
};

// Monitor handles are the monitor's index + 1.
HMONITOR MonitorHandle(size_t index)
{
    // Adding 1 keeps null free to mean "no monitor". GetMonitorInfoW subtracts the 1 again to find
    // the index.
    return reinterpret_cast<HMONITOR>(index + 1);
}

// A size at 96 DPI on the screen's DPI: fonts, captions, menus, scroll bars and icons grow with
// it; one-pixel lines and frames stay as they are.
int Scaled(int pixels)
{
    // Example: at 144 DPI, Scaled(16) is 16 * 144 / 96 = 24. At 96 DPI every size comes back
    // unchanged.
    return MulDiv(pixels, fln::gdi::CurrentFontRendering().dpi, 96);
}

// The interface fonts, sized at 96 DPI.
LOGFONTW UiFont(LONG height, LONG weight, const wchar_t* face)
{
    LOGFONTW font {};
    // A negative height asks for the character height, scaled like the other sizes.
    font.lfHeight = Scaled(height);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    // The struct is zero-filled and at most LF_FACESIZE - 1 characters are copied, so the last
    // character stays zero and the face name stays terminated.
    std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// In floating point: the distance across the whole coordinate range does not fit a square in 64 bits.
double DistanceSquared(const RECT& r, POINT p)
{
    // The coordinates are widened to 64 bits before subtracting, so r.left - x cannot overflow.
    const std::int64_t x = p.x, y = p.y;
    // Right and bottom edges are exclusive, so a point on them is 1 away. Example: r {0,0,100,100}
    // and p (100,-5) give dx = 1 and dy = 5, so the result is 26.
    const double dx = static_cast<double>(x < r.left ? r.left - x : x >= r.right ? x - r.right + 1 : 0);
    const double dy = static_cast<double>(y < r.top ? r.top - y : y >= r.bottom ? y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// hideCount starts at 1, so a new caret stays hidden until one ShowCaret. drawn records whether
// its pixels are inverted on screen right now.
struct CaretState {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    POINT position {};
    int hideCount = 1;
    bool drawn = false;
    bool grey = false; // made with the bitmap handle 1: every other pixel, as a checkerboard
};

CaretState& Caret()
{
    static CaretState caret;
    return caret;
}

// The caret is drawn by inverting its rectangle; drawing it twice removes it.
void ToggleCaretPixels()
{
    CaretState& caret = Caret();
    if (!IsWindow(caret.window))
        return;
    // r is in client coordinates. The clip region below uses the same box moved to screen
    // coordinates.
    RECT r { caret.position.x, caret.position.y, caret.position.x + caret.width, caret.position.y + caret.height };
    // A DC limited to the caret, so that only its few pixels go to the screen.
    POINT screen { r.left, r.top };
    ClientToScreen(caret.window, &screen);
    HRGN area = CreateRectRgn(screen.x, screen.y, screen.x + caret.width, screen.y + caret.height);
    HDC dc = GetDCEx(caret.window, area, DCX_INTERSECTRGN);
    if (caret.grey) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Starting at r.left or r.left + 1 inverts only pixels whose client x + y is even.
            // Example: with r.left = 3 and y = 0, the row starts at x = 4. The pattern is fixed to
            // the client area, not to the caret.
            for (int x = r.left + ((r.left + y) & 1); x < r.right; x += 2) {
                RECT pixel { x, y, x + 1, y + 1 };
                InvertRect(dc, &pixel);
            }
        }
    } else {
        InvertRect(dc, &r);
    }
    ReleaseDC(caret.window, dc);
    DeleteObject(area);
    // drawn is flipped, not set, because each call inverts whatever is on screen. Calling twice
    // leaves the screen and the flag as they were.
    caret.drawn = !caret.drawn;
}

} // namespace
} // namespace fln::user

using namespace fln::user;

int GetSystemMetrics(int index)
{
    // Asking the display for its screens costs a round trip to the server: only the metrics
    // that depend on them ask.
    std::optional<ScreenAreas> screens;
    // The screens are fetched only the first time a case needs them, then reused for the rest of
    // this call.
    auto screen = [&]() -> const ScreenAreas& {
        if (!screens)
            screens = ScreenAreas::Current();
        return *screens;
    };
    switch (index) {
    case SM_CXSCREEN: return screen().primary.right - screen().primary.left;
    case SM_CYSCREEN: return screen().primary.bottom - screen().primary.top;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return Scaled(16);
    case SM_CYCAPTION: return Scaled(19);
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: return Scaled(32);
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return Scaled(19);
    case SM_CXFULLSCREEN: return screen().work.right - screen().work.left;
    // The full-screen client height is the work-area height less one caption, Scaled(19).
    case SM_CYFULLSCREEN: return screen().work.bottom - screen().work.top - Scaled(19);
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return Scaled(112);
    case SM_CYMIN: return Scaled(27);
    case SM_CXSIZE: case SM_CYSIZE: return Scaled(18);
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return Scaled(112);
    case SM_CYMINTRACK: return Scaled(27);
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return Scaled(75);
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return Scaled(16);
    case SM_CYSMCAPTION: return Scaled(15);
    case SM_CXSMSIZE: case SM_CYSMSIZE: return Scaled(15);
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return Scaled(18);
    case SM_CXMINIMIZED: return Scaled(160);
    case SM_CYMINIMIZED: return Scaled(24);
    // The largest tracking size is the whole virtual screen plus 12 pixels in each direction.
    case SM_CXMAXTRACK: return screen().virtualScreen.right - screen().virtualScreen.left + 12;
    case SM_CYMAXTRACK: return screen().virtualScreen.bottom - screen().virtualScreen.top + 12;
    case SM_CXMAXIMIZED: return screen().work.right - screen().work.left;
    case SM_CYMAXIMIZED: return screen().work.bottom - screen().work.top;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return Scaled(13);
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_XVIRTUALSCREEN: return screen().virtualScreen.left;
    case SM_YVIRTUALSCREEN: return screen().virtualScreen.top;
    case SM_CXVIRTUALSCREEN: return screen().virtualScreen.right - screen().virtualScreen.left;
    case SM_CYVIRTUALSCREEN: return screen().virtualScreen.bottom - screen().virtualScreen.top;
    case SM_CMONITORS: return screen().count;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    }
    // An index not listed above gives 0.
    return 0;
}

LONG GetDialogBaseUnits()
{
    // Low word horizontal, high word vertical. At 96 DPI this is MAKELONG(8, 16).
    return MAKELONG(Scaled(8), Scaled(16));
}

namespace {
// Declared ahead so SystemParametersInfoW can call it before its definition.
BOOL ChangeSetting(UINT action, UINT uiParam, PVOID pvParam);
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni)
{
    // Changes are told to every top-level window when the caller asks for it.
    bool isChange = action == SPI_SETWORKAREA || action == SPI_SETTOOLTIPANIMATION || action == SPI_SETTOOLTIPFADE;
    BOOL done = ChangeSetting(action, uiParam, pvParam);
    // WM_SETTINGCHANGE is broadcast only after a successful change, for the three actions above,
    // and only with SPIF_SENDCHANGE. wParam carries the action.
    if (done && isChange && (winIni & SPIF_SENDCHANGE))
        SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, action, 0);
    return done;
}

namespace {
BOOL ChangeSetting(UINT action, UINT uiParam, PVOID pvParam)
{
    Settings& settings = CurrentSettings();
    // For the set actions, the new value is pvParam itself: non-null means true and null means
    // false. Setting always succeeds.
    auto setBool = [&](bool& value) { value = pvParam != nullptr; return TRUE; };
    auto getBool = [&](bool value) {
        if (!pvParam)
            return FALSE;
        *static_cast<BOOL*>(pvParam) = value ? TRUE : FALSE;
        return TRUE;
    };
    // The getters fail on a null pvParam. Otherwise they write a BOOL or a UINT through it.
    auto getInt = [&](int value) {
        if (!pvParam)
            return FALSE;
        *static_cast<UINT*>(pvParam) = static_cast<UINT>(value);
        return TRUE;
    };
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!pvParam)
            return FALSE;
        auto monitors = Monitors();
        *static_cast<RECT*>(pvParam) = monitors.empty() ? RECT { 0, 0, 1280, 1024 } : monitors.front().workArea;
        return TRUE;
    }
    case SPI_SETWORKAREA:
        // A null pvParam removes the override, so Monitors goes back to the display's own work
        // areas.
        if (pvParam) {
            settings.workArea = *static_cast<const RECT*>(pvParam);
            settings.workAreaSet = true;
        } else {
            settings.workAreaSet = false;
        }
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
        // cbSize must equal this struct's size exactly. Any other size fails, and fields not set
        // below keep the caller's values.
        if (!metrics || metrics->cbSize != sizeof(NONCLIENTMETRICSW))
            return FALSE;
        metrics->iBorderWidth = 1;
        metrics->iScrollWidth = metrics->iScrollHeight = Scaled(16);
        metrics->iCaptionWidth = metrics->iCaptionHeight = Scaled(18);
        metrics->lfCaptionFont = UiFont(-11, FW_BOLD, L"Tahoma");
        metrics->iSmCaptionWidth = Scaled(12);
        metrics->iSmCaptionHeight = Scaled(15);
        metrics->lfSmCaptionFont = UiFont(-11, FW_BOLD, L"Tahoma");
        metrics->iMenuWidth = metrics->iMenuHeight = Scaled(18);
        metrics->lfMenuFont = UiFont(-11, FW_NORMAL, L"Tahoma");
        metrics->lfStatusFont = UiFont(-11, FW_NORMAL, L"Tahoma");
        metrics->lfMessageFont = UiFont(-11, FW_NORMAL, L"Tahoma");
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        if (!pvParam)
            return FALSE;
        *static_cast<LOGFONTW*>(pvParam) = UiFont(-11, FW_NORMAL, L"Tahoma");
        return TRUE;
    case SPI_GETTOOLTIPANIMATION: return getBool(settings.tooltipAnimation);
    case SPI_SETTOOLTIPANIMATION: return setBool(settings.tooltipAnimation);
    case SPI_GETTOOLTIPFADE: return getBool(settings.tooltipFade);
    case SPI_SETTOOLTIPFADE: return setBool(settings.tooltipFade);
    case SPI_GETMENUANIMATION: return getBool(settings.menuAnimation);
    case SPI_GETMENUFADE: return getBool(settings.menuFade);
    case SPI_GETDROPSHADOW: return getBool(settings.dropShadow);
    case SPI_GETHOTTRACKING: return getBool(settings.hotTracking);
    case SPI_GETUIEFFECTS: return getBool(settings.uiEffects);
    case SPI_GETDRAGFULLWINDOWS: return getBool(settings.dragFullWindows);
    case SPI_GETKEYBOARDCUES: return getBool(settings.keyboardCues);
    case SPI_GETGRADIENTCAPTIONS: return getBool(true);
    case SPI_GETFLATMENU: return getBool(false);
    // This action fails whatever pvParam is.
    case SPI_GETHIGHCONTRAST: return FALSE;
    case SPI_GETSCREENREADER: return getBool(false);
    // Font smoothing follows the renderer's antialias flag.
    case SPI_GETFONTSMOOTHING: return getBool(fln::gdi::CurrentFontRendering().antialias);
    case SPI_GETCOMBOBOXANIMATION: case SPI_GETLISTBOXSMOOTHSCROLLING: case SPI_GETSELECTIONFADE:
    case SPI_GETCURSORSHADOW: return getBool(false);
    case SPI_GETMOUSEHOVERWIDTH: return getInt(settings.hoverWidth);
    case SPI_GETMOUSEHOVERHEIGHT: return getInt(settings.hoverHeight);
    case SPI_GETMOUSEHOVERTIME: return getInt(settings.hoverTime);
    case SPI_GETMENUSHOWDELAY: return getInt(settings.menuShowDelay);
    case SPI_GETWHEELSCROLLLINES: return getInt(settings.wheelLines);
    case SPI_GETKEYBOARDDELAY: return getInt(1);
    case SPI_GETKEYBOARDSPEED: return getInt(31);
    case SPI_GETCARETWIDTH: return getInt(1);
    case SPI_GETBORDER: return getInt(1);
    case SPI_ICONHORIZONTALSPACING: case SPI_ICONVERTICALSPACING: return getInt(75);
    case SPI_GETMENUDROPALIGNMENT: return getBool(false);
    case SPI_GETBEEP: return getBool(true);
    }
    (void)uiParam;
    // An action not listed fails. uiParam is read by no action.
    return FALSE;
}
} // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    auto monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        // PtInRect excludes right and bottom edges. Where monitors overlap, the first one in the
        // list that holds the point wins.
        if (PtInRect(&monitors[i].bounds, point))
            return MonitorHandle(i);
    }
    // An empty monitor list gives null even with MONITOR_DEFAULTTOPRIMARY.
    if (flags == MONITOR_DEFAULTTONULL || monitors.empty())
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    size_t nearest = 0;
    // Any other flag value picks the nearest monitor. The strict comparison lets the lower index
    // win ties.
    for (size_t i = 1; i < monitors.size(); ++i) {
        if (DistanceSquared(monitors[i].bounds, point) < DistanceSquared(monitors[nearest].bounds, point))
            nearest = i;
    }
    return MonitorHandle(nearest);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    auto monitors = Monitors();
    long bestArea = 0;
    HMONITOR best = nullptr;
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT overlap;
        if (IntersectRect(&overlap, rect, &monitors[i].bounds)) {
            // The monitor with the largest overlap wins. Ties keep the earlier monitor, since a
            // later one must be strictly larger.
            long area = static_cast<long>(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
            if (area > bestArea)
                bestArea = area, best = MonitorHandle(i);
        }
    }
    if (best)
        return best;
    // With no overlap at all, the rect's centre from CentreOf and the same flags decide.
    return MonitorFromPoint(CentreOf(*rect), flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    // If GetWindowRect fails, the answer is null for MONITOR_DEFAULTTONULL and the first monitor's
    // handle for any other flag.
    if (!GetWindowRect(window, &rect))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    auto monitors = Monitors();
    // Undoes MonitorHandle. Handle 0 and handles past the last monitor fail.
    auto index = reinterpret_cast<size_t>(monitor);
    if (!info || index == 0 || index > monitors.size())
        return FALSE;
    // Both the plain and the extended struct sizes are accepted. Only the extended size gets a
    // device name.
    if (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))
        return FALSE;
    const MonitorArea& area = monitors[index - 1];
    info->rcMonitor = area.bounds;
    info->rcWork = area.workArea;
    info->dwFlags = area.primary ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        // Example: the first monitor's name is \\.\DISPLAY1, numbered from the handle, not from
        // the index.
        std::wstring name = L"\\\\.\\DISPLAY" + std::to_wstring(index);
        std::wcsncpy(static_cast<MONITORINFOEXW*>(info)->szDevice, name.c_str(), 31);
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return FALSE;
    auto monitors = Monitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT r = monitors[i].bounds;
        // The HDC is ignored. Each monitor's bounds are clipped to clip, and monitors outside it
        // are skipped.
        if (clip && !IntersectRect(&r, &r, clip))
            continue;
        // The callback gets a null HDC. Returning FALSE from it stops the loop, yet the call still
        // returns TRUE.
        if (!callback(MonitorHandle(i), nullptr, &r, data))
            break;
    }
    return TRUE;
}

namespace {
// One hook per process, empty until SetMessageBeepHook installs one.
MessageBeepHook& BeepHook()
{
    static MessageBeepHook hook;
    return hook;
}
}

MessageBeepHook SetMessageBeepHook(MessageBeepHook hook)
{
    // Returns the hook it replaced, so a caller can put it back.
    return std::exchange(BeepHook(), std::move(hook));
}

BOOL MessageBeep(UINT type)
{
    // Without a hook nothing sounds, but the call still reports success.
    if (BeepHook())
        BeepHook()(type);
    return TRUE;
}

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    // Any earlier caret is destroyed first, which erases its pixels if they are drawn.
    DestroyCaret();
    CaretState& caret = Caret();
    caret.window = window;
    // A width or height of 0 or less falls back to the border metric, 1 pixel.
    caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    // A real bitmap handle, above 1, replaces both sizes with the bitmap's own, if GetObjectW can
    // read it.
    if (bitmap && reinterpret_cast<ULONG_PTR>(bitmap) > 1) {
        BITMAP info {};
        if (GetObjectW(bitmap, sizeof info, &info))
            caret.width = info.bmWidth, caret.height = info.bmHeight;
    }
    caret.position = {};
    caret.hideCount = 1;
    caret.drawn = false;
    // Handle 1 selects the checkerboard caret, keeping the width and height given.
    caret.grey = reinterpret_cast<ULONG_PTR>(bitmap) == 1;
    return TRUE;
}

BOOL DestroyCaret()
{
    CaretState& caret = Caret();
    if (!caret.window)
        return FALSE;
    // The pixels are erased before the state is cleared. Afterwards nothing would record that they
    // were inverted.
    if (caret.drawn)
        ToggleCaretPixels();
    caret = CaretState {};
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    CaretState& caret = Caret();
    // A null window matches the caret's window. A ShowCaret while the count is already 0 fails, so
    // the count never goes below zero.
    if (!caret.window || (window && window != caret.window) || caret.hideCount == 0)
        return FALSE;
    // Only the step from 1 to 0 draws. Example: after two HideCaret calls on a shown caret, two
    // ShowCaret calls are needed before it appears.
    if (--caret.hideCount == 0 && !caret.drawn)
        ToggleCaretPixels();
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    CaretState& caret = Caret();
    if (!caret.window || (window && window != caret.window))
        return FALSE;
    // The count grows without limit, and only the step from 0 to 1 erases.
    if (caret.hideCount++ == 0 && caret.drawn)
        ToggleCaretPixels();
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    CaretState& caret = Caret();
    if (!caret.window)
        return FALSE;
    bool wasDrawn = caret.drawn;
    // The caret is erased at its old place and redrawn at the new one. A hidden caret only moves.
    if (wasDrawn)
        ToggleCaretPixels();
    caret.position = { x, y };
    if (wasDrawn)
        ToggleCaretPixels();
    // The input method's composition is placed at the caret's client position, whether or not the
    // caret is shown.
    fln::user::PlaceComposition(caret.window, caret.position);
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    if (!point || !Caret().window)
        return FALSE;
    *point = Caret().position;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    // A fixed 530 ms, not kept in Settings and not changeable.
    return 530;
}

HTHEME OpenThemeData(HWND, LPCWSTR)
{
    // No theme handle is ever given out, so the drawing functions below only see null and fail.
    return nullptr;
}

HRESULT CloseThemeData(HTHEME)
{
    return E_FAIL;
}

BOOL IsThemeActive()
{
    return FALSE;
}

BOOL IsAppThemed()
{
    return FALSE;
}

HRESULT DrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    return E_FAIL;
}

HRESULT DrawThemeText(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*)
{
    return E_FAIL;
}

HRESULT GetThemeColor(HTHEME, int, int, int, COLORREF*)
{
    return E_FAIL;
}

HRESULT SetWindowTheme(HWND, LPCWSTR, LPCWSTR)
{
    return E_FAIL;
}
