/*
 * Stands in for a screen in tests: one 1280x1024 virtual monitor, windows kept in a map by id with
 * a stacking list whose back is the top, and a screen surface that Present composes window
 * surfaces into. Inject* calls play the user and window manager, queueing events that NextEvent
 * hands out in order, each stamped with the virtual clock m_now. That clock moves only when Wait
 * finds nothing to do and is given a positive timeout. Selections given to another program answer
 * once the clock reaches their due time.
 */
#include "platform/display/HeadlessDisplay.h"

#include <algorithm>
#include <poll.h>

namespace {
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
// The work area leaves out the bottom 30 pixels, so it is 1280x994.
constexpr int kTaskbarHeight = 30;
}

HeadlessDisplay::HeadlessDisplay()
{
    m_monitors.push_back({ { 0, 0, kScreenWidth, kScreenHeight }, { 0, 0, kScreenWidth, kScreenHeight - kTaskbarHeight }, true });
    m_screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
}

HeadlessDisplay::~HeadlessDisplay()
{
    cairo_surface_destroy(m_screen);
}

NativeWindowId HeadlessDisplay::CreateNativeWindow(const NativeWindowParams& params)
{
    NativeWindowId id = m_nextId++;
    // A new window starts hidden and goes on top of the stacking list.
    m_windows[id] = NativeWindow { params.bounds, false, {}, params.title };
    m_stacking.push_back(id);
    return id;
}

void HeadlessDisplay::DestroyNativeWindow(NativeWindowId window)
{
    m_windows.erase(window);
    std::erase(m_stacking, window);
    if (m_focus == window)
        m_focus = 0;
    if (m_grab == window)
        m_grab = 0;
    // Queued events for the window are dropped, so NextEvent never hands out one naming a gone id;
    // no Destroyed event is made.
    std::erase_if(m_events, [window](const DisplayEvent& event) { return event.window == window; });
}

void HeadlessDisplay::ShowNativeWindow(NativeWindowId window, bool show, bool activate)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    it->second.shown = show;
    // Focus changes here bring no FocusLost or FocusGained event; only InjectFocusChange makes
    // them.
    if (show && activate)
        FocusNativeWindow(window);
    if (!show && m_focus == window)
        m_focus = 0;
}

void HeadlessDisplay::SetNativeState(NativeWindowId window, NativeWindowState state)
{
    // Only minimising acts: Normal and Maximized do not show a hidden window again.
    if (state == NativeWindowState::Minimized)
        ShowNativeWindow(window, false, false);
}

void HeadlessDisplay::MoveNativeWindow(NativeWindowId window, const RECT& bounds)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.bounds = bounds;
}

void HeadlessDisplay::SetNativeTitle(NativeWindowId window, const std::wstring& title)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.title = title;
}

void HeadlessDisplay::SetNativeIcons(NativeWindowId window, const std::vector<NativeIcon>& icons)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.icons = icons;
}

void HeadlessDisplay::SetNativeShape(NativeWindowId window, const std::vector<RECT>& rectangles)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.shape = rectangles;
}

void HeadlessDisplay::RaiseNativeWindow(NativeWindowId window)
{
    if (!m_windows.contains(window))
        return;
    // Moving the id to the back of m_stacking puts it above every other window for Present and
    // WindowAt.
    std::erase(m_stacking, window);
    m_stacking.push_back(window);
}

void HeadlessDisplay::FocusNativeWindow(NativeWindowId window)
{
    // The program asked for it: there is no window manager to report it back.
    if (m_windows.contains(window))
        m_focus = window;
}

void HeadlessDisplay::InjectResize(NativeWindowId window, const RECT& bounds)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    it->second.bounds = bounds;
    Push({ .kind = DisplayEventKind::Configure, .window = window, .area = bounds });
}

void HeadlessDisplay::InjectStateChange(NativeWindowId window, NativeWindowState state)
{
    if (!m_windows.contains(window))
        return;
    // Minimized hides the window; Normal or Maximized shows it without taking focus.
    ShowNativeWindow(window, state != NativeWindowState::Minimized, false);
    Push({ .kind = DisplayEventKind::StateChanged, .window = window, .state = state });
}

void HeadlessDisplay::InjectFocusChange(NativeWindowId window, std::optional<HeldInput> held)
{
    // A focus change to the window already focused makes no events; otherwise the old window's
    // FocusLost is queued before the new one's FocusGained.
    if (!m_windows.contains(window) || m_focus == window)
        return;
    if (m_focus)
        Push({ .kind = DisplayEventKind::FocusLost, .window = m_focus });
    m_focus = window;
    Push({ .kind = DisplayEventKind::FocusGained, .window = window, .held = std::move(held) });
}

void HeadlessDisplay::Present(NativeWindowId window, cairo_surface_t* surface, const RECT& area)
{
    auto it = m_windows.find(window);
    if (it == m_windows.end() || !it->second.shown || !surface)
        return;
    // Counts every present that reaches a shown window, even one wholly covered.
    ++m_presents;
    const RECT& bounds = it->second.bounds;
    // What the window shows of the area: its shape, less the shown windows stacked above it.
    const cairo_rectangle_int_t whole { bounds.left + area.left, bounds.top + area.top, area.right - area.left, area.bottom - area.top };
    cairo_region_t* visible = cairo_region_create_rectangle(&whole);
    if (!it->second.shape.empty()) {
        cairo_region_t* shape = ScreenShape(it->second);
        cairo_region_intersect(visible, shape);
        cairo_region_destroy(shape);
    }
    // Windows after this one in m_stacking lie above it; each shown one's shape is cut out of what
    // this window may paint.
    for (auto above = std::ranges::find(m_stacking, window) + 1; above < m_stacking.end(); ++above) {
        if (const NativeWindow& other = m_windows.at(*above); other.shown) {
            cairo_region_t* covered = ScreenShape(other);
            cairo_region_subtract(visible, covered);
            cairo_region_destroy(covered);
        }
    }
    // The clip is the union of the visible rectangles; the source is placed at the window's origin
    // so window (0,0) lands at bounds.left, bounds.top.
    cairo_t* cr = cairo_create(m_screen);
    for (int i = 0; i < cairo_region_num_rectangles(visible); ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(visible, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_region_destroy(visible);
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, bounds.left, bounds.top);
    // SOURCE replaces the screen pixels rather than blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Returns a new region the caller must destroy; shape rectangles are in window coordinates and are
// moved by the window's origin.
cairo_region_t* HeadlessDisplay::ScreenShape(const NativeWindow& window)
{
    const RECT& b = window.bounds;
    if (window.shape.empty()) {
        const cairo_rectangle_int_t whole { b.left, b.top, b.right - b.left, b.bottom - b.top };
        return cairo_region_create_rectangle(&whole);
    }
    cairo_region_t* shape = cairo_region_create();
    for (const RECT& r : window.shape) {
        const cairo_rectangle_int_t part { b.left + r.left, b.top + r.top, r.right - r.left, r.bottom - r.top };
        cairo_region_union_rectangle(shape, &part);
    }
    return shape;
}

bool HeadlessDisplay::CaptureScreen(const RECT& area, cairo_surface_t* target)
{
    cairo_surface_flush(m_screen);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // The target is painted black first; the screen is then offset so screen pixel (area.left,
    // area.top) lands at target (0,0), and parts outside the screen add nothing, staying black.
    cairo_set_source_surface(cr, m_screen, -area.left, -area.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    // The virtual screen can always be read.
    return true;
}

bool HeadlessDisplay::ShapeContains(const NativeWindow& window, POINT screenPoint) const
{
    if (!PtInRect(&window.bounds, screenPoint))
        return false;
    if (window.shape.empty())
        return true;
    // Shape rectangles are in window coordinates, so the point is moved into them.
    POINT local { screenPoint.x - window.bounds.left, screenPoint.y - window.bounds.top };
    return std::ranges::any_of(window.shape, [&](const RECT& r) { return PtInRect(&r, local) != 0; });
}

NativeWindowId HeadlessDisplay::WindowAt(POINT screenPoint) const
{
    // Searches from the top of the stack down: the first shown window whose shape holds the point;
    // 0 when none does.
    for (auto it = m_stacking.rbegin(); it != m_stacking.rend(); ++it) {
        const NativeWindow& window = m_windows.at(*it);
        if (window.shown && ShapeContains(window, screenPoint))
            return *it;
    }
    return 0;
}

bool HeadlessDisplay::IsShown(NativeWindowId window) const
{
    auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.shown;
}

std::vector<NativeIcon> HeadlessDisplay::Icons(NativeWindowId window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? std::vector<NativeIcon> {} : it->second.icons;
}

void HeadlessDisplay::Push(DisplayEvent event)
{
    // Every queued event carries the virtual time it was injected at.
    event.timestamp = m_now;
    m_events.push_back(std::move(event));
}

void HeadlessDisplay::InjectMouseMove(POINT screenPoint)
{
    m_cursor = screenPoint;
    // While a button is held, moves go to the window it was pressed over, even outside it.
    Push({ .kind = DisplayEventKind::MouseMove, .window = m_grab ? m_grab : WindowAt(screenPoint), .screenPoint = screenPoint });
}

void HeadlessDisplay::InjectButton(int button, bool down, POINT screenPoint)
{
    m_cursor = screenPoint;
    NativeWindowId target = m_grab ? m_grab : WindowAt(screenPoint);
    if (down) {
        // The grab is taken at the first button down and let go when the last button is released;
        // an up with none down is ignored. Left down over A, then right down over B: both go to A.
        if (m_buttonsDown++ == 0)
            m_grab = target;
    } else if (m_buttonsDown > 0 && --m_buttonsDown == 0) {
        m_grab = 0;
    }
    Push({ .kind = down ? DisplayEventKind::ButtonDown : DisplayEventKind::ButtonUp, .window = target, .screenPoint = screenPoint, .button = button });
}

void HeadlessDisplay::InjectWheel(int delta, POINT screenPoint)
{
    m_cursor = screenPoint;
    Push({ .kind = DisplayEventKind::Wheel, .window = WindowAt(screenPoint), .screenPoint = screenPoint, .wheelDelta = delta });
}

void HeadlessDisplay::InjectKey(unsigned virtualKey, bool down, std::wstring text, std::optional<HeldInput> held)
{
    // Keys go to the focused window, 0 when none is focused.
    Push({ .kind = down ? DisplayEventKind::KeyDown : DisplayEventKind::KeyUp, .window = m_focus, .screenPoint = m_cursor, .key = virtualKey, .text = std::move(text), .held = std::move(held) });
}

void HeadlessDisplay::InjectCompositionStart()
{
    Push({ .kind = DisplayEventKind::CompositionStarted, .window = m_focus });
}

void HeadlessDisplay::InjectCompositionCommit(std::wstring text)
{
    // Committed text arrives as a KeyDown with key 0, as input methods deliver it.
    InjectKey(0, true, std::move(text));
}

void HeadlessDisplay::InjectCompositionEnd()
{
    Push({ .kind = DisplayEventKind::CompositionEnded, .window = m_focus });
}

void HeadlessDisplay::SetCompositionSpot(NativeWindowId window, POINT spot)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.compositionSpot = spot;
}

void HeadlessDisplay::SetCompositionFont(NativeWindowId window, const CompositionFont& font)
{
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.compositionFont = font;
}

std::optional<POINT> HeadlessDisplay::CompositionSpot(NativeWindowId window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? std::nullopt : it->second.compositionSpot;
}

std::optional<CompositionFont> HeadlessDisplay::CompositionFontOf(NativeWindowId window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? std::nullopt : it->second.compositionFont;
}

void HeadlessDisplay::InjectCloseRequest(NativeWindowId window)
{
    Push({ .kind = DisplayEventKind::CloseRequest, .window = window });
}

std::optional<DisplayEvent> HeadlessDisplay::NextEvent()
{
    if (m_events.empty())
        return std::nullopt;
    DisplayEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

namespace {
// Another program's text, due at a time of the virtual clock.
class TimedSelectionRead final : public SelectionRead {
public:
    TimedSelectionRead(const HeadlessDisplay& display, std::optional<std::string> text, std::optional<std::uint32_t> due)
        : m_display(display)
        , m_text(std::move(text))
        , m_due(due)
    {
    }
    // The signed difference lets the due time lie past a 32-bit wrap: now 4294967290 and due 5
    // give -11, not finished yet. A read with no due time never finishes.
    bool Finished() const override { return m_due && static_cast<std::int32_t>(m_display.Now() - *m_due) >= 0; }
    // The text stays hidden until the due time is reached.
    std::optional<std::string> Text() const override { return Finished() ? m_text : std::nullopt; }

private:
    // The clock is read through this reference, so the display has to outlive the read.
    const HeadlessDisplay& m_display;
    std::optional<std::string> m_text;
    std::optional<std::uint32_t> m_due;
};
} // namespace

std::shared_ptr<SelectionRead> HeadlessDisplay::ReadSelection(SelectionKind which)
{
    const Selection& selection = m_selections[Index(which)];
    // A selection this program or nobody holds answers at once with the stored text.
    if (!selection.anotherProgram)
        return std::make_shared<AnsweredSelectionRead>(selection.text);
    std::optional<std::uint32_t> due;
    // Now 1000 and answerAfterMs 500 give due 1500; with no delay the read never finishes, and the
    // caller's wait limit gives up on it.
    if (selection.answerAfterMs)
        due = m_now + *selection.answerAfterMs;
    return std::make_shared<TimedSelectionRead>(*this, selection.text, due);
}

void HeadlessDisplay::GiveSelectionToAnotherProgram(SelectionKind which, std::optional<std::string> text, std::optional<std::uint32_t> answerAfterMs)
{
    // Marks the selection as another program's, with its text and answer delay.
    m_selections[Index(which)] = { std::move(text), true, answerAfterMs };
}

void HeadlessDisplay::Wait(int wakeFd, int timeoutMs)
{
    // Pending events end the wait at once, and no time passes.
    if (!m_events.empty())
        return;
    // Time passes only while the program waits: a wait that nothing ends moves the clock on.
    pollfd fd { wakeFd, POLLIN, 0 };
    // poll never blocks unless timeoutMs is -1; then only wakeFd ends the wait. Wait(fd, 250) with
    // fd not readable moves the clock 250 ms; a readable fd or an error leaves it.
    if (poll(&fd, 1, timeoutMs < 0 ? -1 : 0) == 0 && timeoutMs > 0)
        m_now += static_cast<std::uint32_t>(timeoutMs);
}

bool HeadlessDisplay::WriteScreenPng(const std::string& path) const
{
    // Pending drawing is flushed into the surface before it is written out.
    cairo_surface_flush(m_screen);
    return cairo_surface_write_to_png(m_screen, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
