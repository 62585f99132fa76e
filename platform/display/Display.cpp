/*
 * Keeps the process's one current display in a static slot, made on first use from
 * FORMULON_DISPLAY and DISPLAY, with a headless fallback when X11 cannot be made. Whenever a
 * display becomes current, its text rendering and a screen reader that captures through it are
 * handed to the gdi layer. Also holds the display-lost handler and the run-wide selection wait
 * limit.
 */
#include "platform/display/Display.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/base/ChosenWait.h"
#include "platform/gdi/Surface.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
std::unique_ptr<Display>& Slot()
{
    static NeverDestroyed<std::unique_ptr<Display>> display;
    return *display;
}

bool ReadCurrentScreen(const RECT& area, cairo_surface_t* target);

// A null display hands the gdi layer the default font rendering and no screen reader.
void AdoptSettings(const Display* display)
{
    fln::gdi::SetFontRendering(display ? display->TextRendering() : fln::gdi::FontRendering {});
    fln::gdi::SetScreenReader(display ? &ReadCurrentScreen : nullptr);
}

std::unique_ptr<Display> CreateChosenDisplay()
{
    const char* chosen = std::getenv("FORMULON_DISPLAY");
    // FORMULON_DISPLAY=headless gives false even when DISPLAY is set; with FORMULON_DISPLAY unset,
    // X11 is wanted exactly when DISPLAY is set.
    bool wantX11 = chosen ? std::strcmp(chosen, "x11") == 0 : std::getenv("DISPLAY") != nullptr;
    if (wantX11) {
        if (auto display = CreateX11Display())
            return display;
    }
    return std::make_unique<HeadlessDisplay>();
}
}

namespace {
void (*g_displayLostHandler)() = nullptr;
}

void SetDisplayLostHandler(void (*handler)()) { g_displayLostHandler = handler; }

void EndAsDisplayLost(const char* reason)
{
    // The handler is cleared before it runs, so an EndAsDisplayLost reached from inside it does
    // not call it again.
    if (auto handler = std::exchange(g_displayLostHandler, nullptr))
        handler();
    std::fprintf(stderr, "formulon: %s\n", reason);
    // _Exit skips static destructors and atexit handlers.
    std::_Exit(1);
}

namespace {
std::atomic<std::uint32_t>& ChosenSelectionWaitLimit()
{
    // Read from the environment once, on first use; with no value there it is 3000 ms.
    static std::atomic<std::uint32_t> limit = [] {
        return ChosenWaitMs("FORMULON_SELECTION_WAIT_MS").value_or(kSelectionWaitLimitMs);
    }();
    return limit;
}
}

std::uint32_t SelectionWaitLimitMs()
{
    return ChosenSelectionWaitLimit().load(std::memory_order_relaxed);
}

void SetSelectionWaitLimitMs(std::uint32_t limit)
{
    ChosenSelectionWaitLimit().store(limit, std::memory_order_relaxed);
}

namespace {
bool ReadCurrentScreen(const RECT& area, cairo_surface_t* target)
{
    // Captures through whichever display is current at the moment of the call, not the one current
    // when the reader was installed.
    return CurrentDisplay().CaptureScreen(area, target);
}
} // namespace

cairo_surface_t* Display::CreateWindowSurface(int width, int height)
{
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

Display& CurrentDisplay()
{
    auto& display = Slot();
    if (!display) {
        display = CreateChosenDisplay();
        AdoptSettings(display.get());
    }
    return *display;
}

std::unique_ptr<Display> SetCurrentDisplay(std::unique_ptr<Display> display)
{
    // Settings are handed down before the swap; the previous display is returned so a test can
    // restore it.
    AdoptSettings(display.get());
    return std::exchange(Slot(), std::move(display));
}
