#pragma once
// A long edit run on the user-interface thread, as the user sees it: the busy cursor and the
// program's windows painting meanwhile; input waits for no window but Esc, which ends the run. A
// quit, a window asked to close or a request the program posts to itself (as its end on a
// termination signal does) ends the run too, and is handled once the run is over.

#include "platform/mfc/WinApp.h"

#include <optional>
#include <vector>

class EditBusyRun {
public:
    EditBusyRun() = default;
    ~EditBusyRun() { Finish(); }
    EditBusyRun(const EditBusyRun&) = delete;
    EditBusyRun& operator=(const EditBusyRun&) = delete;

    // Handles what came since the last call; false once the run is to end, and from then on. The
    // first call starts the run, so that a command done before it asks shows no busy cursor.
    bool KeepGoing();
    // Between the parts of work that is not to be given up once begun (undo, or a change being
    // taken back): the windows paint, and input (Esc too) and requests wait for the run's end; a
    // run that Esc ended paints on here.
    void Paint();
    bool Started() const { return m_waitCursor.has_value(); }
    // Esc or a request ended the run.
    bool Stopped() const { return m_ended; }
    // The busy cursor goes and what the run held back is posted again; its going does the same.
    void Finish();

private:
    // The busy cursor and the run's pump from the first call on.
    void Start();
    // Handles what came; Esc and a request end the run when it may end, else they and all input
    // wait for its end.
    void Handle(bool mayEnd);

    std::optional<CWaitCursor> m_waitCursor;
    std::optional<NestedLoopPump> m_pump;
    std::vector<MSG> m_later; // posted again when the run is over
    bool m_ended = false;
};
