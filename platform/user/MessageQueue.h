#pragma once
// The user-interface thread's message queue (internal to platform/user). Posted messages may come
// from any thread and wake the loop through an eventfd; input comes from the display, translated
// into messages when the queue is read; WM_PAINT and WM_TIMER are made when nothing else waits.

#include "platform/display/Display.h"
#include "platform/user/WinUser.h"

#include <deque>
#include <functional>
#include <optional>

namespace fln::user {

// Appends a translated input message (mouse or keyboard) to the input queue.
void QueueInputMessage(const MSG& message);
// Translates pending display events until one has made an input message (Input.cpp). One at a
// time, so that each is translated with the capture and focus that the ones before it left.
void TranslateDisplayEvents();
bool InputPending();
// Keeps a display event for TranslateDisplayEvents to take before the display's next ones.
void DeferDisplayEvent(DisplayEvent event);
bool DisplayEventsDeferred();
// Follows news of a window itself rather than input to it: what was uncovered is shown again, and
// a move or resize by the window manager moves or resizes the window, which paints what it grew
// by. False for any other event.
bool FollowWindowEvent(const DisplayEvent& event);
// Waits for another program's text (a paste, a drop) kSelectionWaitLimitMs at most on the
// display's clock: windows are painted meanwhile and follow the window manager's moves and
// resizes, Esc and a request for the outermost loop give up, and other input waits until the end
// (OtherProgramWaits.cpp). Nothing when no
// text came; the last error then says whether a limit refused it: ERROR_TIMEOUT for the wait,
// ERROR_FILE_TOO_LARGE for kSelectionSizeLimit.
std::optional<std::string> AwaitSelection(const SelectionRead& read);
// Runs the hooks of a type, most recent first; returns what the first one returned (0: none).
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int type);
// The window that will get WM_PAINT next, or null (Painting.cpp).
HWND NextWindowToPaint(HWND filter);
// Runs a modal loop until done() holds: messages are dispatched through the message-filter hook,
// and the test hook of SetModalLoopHook runs whenever the queue is empty.
void RunModalLoop(HWND modalWindow, int filterCode, const std::function<bool()>& done,
    const std::function<bool(MSG&)>& preTranslate = {});
// While a dialog box's or message box's modal loop runs, the box keeps the keyboard: activation
// that the user gives a window owning it (a click, the window manager's focus) goes to the box,
// whether or not the box disabled that window (Input.cpp). Other loops (menus, moves) are no boxes.
class ModalBoxScope {
public:
    ModalBoxScope(HWND modalWindow, int filterCode);
    ~ModalBoxScope();
    ModalBoxScope(const ModalBoxScope&) = delete;
    ModalBoxScope& operator=(const ModalBoxScope&) = delete;

private:
    HWND m_box = nullptr;
};
// The Alt key that is down was used (it closed a menu): its release is no press of Alt alone.
void TakeAltPress();
// Gives a top-level window the display's keyboard focus now (Input.cpp); the focus event that
// echoes it changes nothing.
void FocusNatively(HWND window);
// Waits up to timeoutMs (-1: no limit) for the display's events, a posted message or a wait
// source, and runs the callbacks of the ready sources (a request from outside, such as the end of
// the program, arrives through them).
void WaitForEvents(int timeoutMs);
// Returns at once while a message waits; else waits up to timeoutMs (-1: no limit) or until the
// next timer is due, as WaitForEvents does.
void WaitForMessage(int timeoutMs);
// The character typed with a key message queued by the display (empty when none is known).
std::wstring TakeTypedText(const MSG& keyMessage);
LPARAM RememberTypedText(LPARAM keyData, std::wstring text);
// WM_MOUSEHOVER when the pointer has rested long enough over a window that asked for it
// (TrackMouseEvent with TME_HOVER), and the milliseconds until then (-1: none asked).
std::optional<MSG> DueHover(bool remove);
int MillisecondsToHover();
// Drops the timers and queued messages of a window that is going away.
void ForgetTimersOf(HWND window);
// Shared atom space of registered window messages and clipboard formats (0xC000 to 0xFFFF).
UINT RegisteredAtom(LPCWSTR name);
// Another program's drag over, off or dropped on one of ours (DragDrop.cpp).
void HandleForeignDrag(const DisplayEvent& event);
// Drops the drop target of a window that is going away.
void ForgetDropTarget(HWND window);

} // namespace fln::user
