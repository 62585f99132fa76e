#pragma once
// The client side of a local server: an IDispatch in this process that forwards GetIDsOfNames and
// Invoke to an object published by another process on the session bus (LocalServer.h). Arguments,
// results and by-reference arguments travel as tagged VARIANTs (BusVariant.h); an error the object
// raised arrives as DISP_E_EXCEPTION with its source and description. Each proxy has its own bus
// connection; a call waits for its reply at most the call time-out, and while a
// ScopedProxyCallPoll lives on the calling thread it asks that poll meanwhile and gives up when told.
// A call that no server answers in time, whose server has left (before or during the call) or
// that gets a reply no server of ours sends fails with RPC_S_SERVER_UNAVAILABLE.

#include "platform/com/Interfaces.h"

#include <chrono>
#include <functional>

// Asks the class's server (started by the bus when none runs) for a new object and answers riid
// on its proxy. REGDB_E_CLASSNOTREG when the class has no ProgID; CO_E_SERVER_EXEC_FAILURE when
// no server answers for it; E_NOINTERFACE for interfaces other than IUnknown and IDispatch.
HRESULT CreateLocalServerObject(REFCLSID clsid, REFIID riid, void** ppv);

// Whether object is a proxy made by CreateLocalServerObject.
bool IsDispatchProxy(IDispatch* object);

// The longest a proxy waits for one reply, starting a server included: 25 s unless set otherwise
// (or chosen by FORMULON_PROXY_CALL_WAIT_MS, ChosenWait.h).
std::chrono::microseconds ProxyCallTimeout();
// Sets that wait for every proxy call this process makes from now on. Tests set the wait they allow
// everything else on a loaded machine, so that none of their calls ends before that limit.
void SetProxyCallTimeout(std::chrono::microseconds limit);

// While this lives, a proxy call made on this thread asks `poll` about every 10 ms of its wait for
// the reply, on this thread (the poll may run the thread's messages). When the poll answers false,
// the call ends at once with E_ABORT; its reply, should it come later, is dropped and the proxy
// stays usable. Calls made from inside the poll wait without it.
class ScopedProxyCallPoll {
public:
    explicit ScopedProxyCallPoll(std::function<bool()> poll);
    ~ScopedProxyCallPoll();
    ScopedProxyCallPoll(const ScopedProxyCallPoll&) = delete;
    ScopedProxyCallPoll& operator=(const ScopedProxyCallPoll&) = delete;

    // The poll of this thread, or null.
    static ScopedProxyCallPoll* Current();
    // Asks the poll, with none set for the calls it makes meanwhile.
    bool Continue();

private:
    std::function<bool()> m_poll;
    ScopedProxyCallPoll* m_previous;
};
