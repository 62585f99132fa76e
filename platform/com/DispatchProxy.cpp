/*
 * Lets code in this process call an automation object living in another process by turning
 * IDispatch calls into D-Bus method calls. CreateLocalServerObject opens its own user bus
 * connection and asks the class object named after the ProgID to create an instance. It wraps the
 * returned object path and the replying server's unique name in a BusDispatchProxy that owns the
 * connection. Every call goes through AwaitReply, which pumps the connection until the reply
 * arrives, the call time-out passes, or the thread's innermost ScopedProxyCallPoll asks to stop.
 * Bus errors and error replies become HRESULTs, and values an Invoke reply sends back are written
 * into by-reference arguments.
 */
#include "platform/com/DispatchProxy.h"

#include "platform/base/CString.h"
#include "platform/base/ChosenWait.h"
#include "platform/com/BusErrors.h"
#include "platform/com/BusNames.h"
#include "platform/com/BusVariant.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/SessionBusLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// 25 s, unless the environment chooses another limit (ChosenWait.h).
std::atomic<int64_t> g_callTimeoutUsec { int64_t(ChosenWaitMs("FORMULON_PROXY_CALL_WAIT_MS").value_or(25'000)) * 1000 };

// Relaxed order suffices: SetProxyCallTimeout may change the limit from any thread, and a read
// only needs a whole value, not ordering with other data.
uint64_t CallTimeoutUsec() { return static_cast<uint64_t>(g_callTimeoutUsec.load(std::memory_order_relaxed)); }

// The innermost ScopedProxyCallPoll of this thread; each one keeps the one it replaced, so they
// nest.
thread_local ScopedProxyCallPoll* t_callPoll = nullptr;

// How often a waiting call asks the thread's poll: as often as a running script asks its host.
constexpr uint64_t kPollIntervalUsec = 10'000;

// A D-Bus error reply says which failure it was by its name; errno-style codes cover the rest.
HRESULT HresultFromCall(int r, const sd_bus_error& error)
{
    // A failure code that the server encoded in its error takes precedence over the standard D-Bus
    // names below.
    if (HRESULT code = FailureCodeOfBusError(error.name, error.message); FAILED(code))
        return code;
    if (SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.UnknownObject")
        || SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.UnknownMethod"))
        return RPC_E_DISCONNECTED;  // the object is gone
    if (SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.ServiceUnknown")
        || SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.NameHasNoOwner")
        || SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.Spawn.ChildExited")
        || SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.Spawn.ExecFailed"))
        return CO_E_SERVER_EXEC_FAILURE;
    // No reply in time, or the server left the bus without one.
    if (SessionBus().error_has_name(&error, "org.freedesktop.DBus.Error.NoReply"))
        return RPC_S_SERVER_UNAVAILABLE;
    // When the reply carries no errno, r is 0 and the failure is reported as -EIO.
    return HresultFromBusError(r < 0 ? r : -EIO);
}

struct BusSlotUnref {
    // Unreferencing the slot of a pending asynchronous call cancels its callback, so Arrive is not
    // called after the PendingReply it points at is gone.
    void operator()(sd_bus_slot* slot) const { SessionBus().slot_unref(slot); }
};

// The reply to a call sent with AwaitReply, filled when it arrives.
struct PendingReply {
    BusMessagePtr message;
    bool arrived = false;

    static int Arrive(sd_bus_message* message, void* userdata, sd_bus_error*)
    {
        auto* pending = static_cast<PendingReply*>(userdata);
        // The bus frees the message once the callback returns, so a reference is taken to keep it.
        pending->message.reset(SessionBus().message_ref(message));
        pending->arrived = true;
        return 1;
    }
};

// Sends `call` and waits for its reply, at most the call time-out; the bus synthesises an error
// reply for a call that timed out, and a bus that has not even taken the connection by then (its
// handshake unanswered, when no reply can time out) is given up here. Asks the thread's poll
// between waits of kPollIntervalUsec and gives up with E_ABORT when it says stop: dropping the slot
// drops the reply that may come later.
HRESULT AwaitReply(sd_bus* bus, sd_bus_message* call, BusMessagePtr& reply)
{
    PendingReply pending;
    sd_bus_slot* slot = nullptr;
    int r = SessionBus().call_async(bus, &slot, call, &PendingReply::Arrive, &pending, CallTimeoutUsec());
    if (r < 0)
        return HresultFromBusError(r);
    // held is declared after pending, so it is destroyed first on every return and cancels the
    // callback before pending goes away.
    std::unique_ptr<sd_bus_slot, BusSlotUnref> held(slot);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(CallTimeoutUsec());
    while (!pending.arrived) {
        r = SessionBus().process(bus, nullptr);
        // A positive result means a message was processed, so the loop tries again at once before
        // waiting.
        if (r > 0)
            continue;
        if (r >= 0) {
            // Rounded up, so a fraction of a microsecond left still waits instead of giving up.
            const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return RPC_S_SERVER_UNAVAILABLE;
            ScopedProxyCallPoll* poll = ScopedProxyCallPoll::Current();
            // Without a poll the whole remaining time is waited at once; with one, at most 10 ms,
            // so with 25 s left the poll is asked about every 10 ms.
            r = SessionBus().wait(bus, poll ? std::min<uint64_t>(kPollIntervalUsec, uint64_t(left)) : uint64_t(left));
            // The poll is asked only after a wait that did not fail, and a false answer abandons
            // the call.
            if (r >= 0 && poll && !poll->Continue())
                return E_ABORT;
        }
        // An interrupted process or wait is retried against the same deadline.
        if (r == -EINTR)
            continue;
        if (r < 0)
            return r == -ENOMEM ? E_OUTOFMEMORY : RPC_S_SERVER_UNAVAILABLE;  // the bus itself is lost
    }
    if (const sd_bus_error* error = SessionBus().message_get_error(pending.message.get()))
        return HresultFromCall(-SessionBus().message_get_errno(pending.message.get()), *error);
    reply = std::move(pending.message);
    return S_OK;
}

class BusDispatchProxy final : public IDispatch {
public:
    BusDispatchProxy(sd_bus* bus, std::string destination, std::string path)
        : m_bus(bus), m_destination(std::move(destination)), m_path(std::move(path))
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid != IID_IUnknown && riid != IID_IDispatch) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IDispatch*>(this);
        // The proxy offers only IUnknown and IDispatch, both at the same pointer.
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return ++m_refs; }

    ULONG Release() override
    {
        ULONG refs = --m_refs;
        // The destructor is private, so a Release that reaches zero is the only way the proxy is
        // destroyed.
        if (refs == 0)
            delete this;
        return refs;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        std::vector<std::string> texts;
        for (UINT i = 0; i < count; ++i)
            texts.push_back(WideToUtf8(names[i] ? names[i] : L""));
        std::vector<char*> strv;
        for (std::string& t : texts)
            strv.push_back(t.data());
        strv.push_back(nullptr);
        BusMessagePtr call = NewCall("GetIDsOfNames");
        if (!call || SessionBus().message_append_strv(call.get(), strv.data()) < 0)
            return E_OUTOFMEMORY;
        BusMessagePtr reply;
        HRESULT hr = Send(call.get(), reply);
        if (FAILED(hr))
            return hr;
        int32_t code = 0;
        const void* found = nullptr;
        size_t size = 0;
        // The reply is the server's HRESULT followed by one ID per name; any other array size
        // counts as a broken reply.
        if (SessionBus().message_read_basic(reply.get(), 'i', &code) < 0
            || SessionBus().message_read_array(reply.get(), 'i', &found, &size) < 0 || size != count * sizeof(DISPID))
            return RPC_S_SERVER_UNAVAILABLE;
        // The IDs are copied whatever the code says, and the server's code is returned as it
        // stands.
        std::memcpy(ids, found, size);
        return code;
    }

    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argumentError) override
    {
        UINT count = params ? params->cArgs : 0;
        UINT named = params ? params->cNamedArgs : 0;
        // Rejects arguments without an array, named IDs without an array, and more named arguments
        // than arguments in all.
        if ((count && !params->rgvarg) || named > count || (named && !params->rgdispidNamedArgs))
            return E_INVALIDARG;
        BusMessagePtr call = NewCall("Invoke");
        if (!call)
            return E_OUTOFMEMORY;
        int32_t id = member;
        uint16_t flags16 = flags;
        // The call carries the member ID, the flags, every argument in rgvarg order as a tagged
        // variant, and then the named argument IDs.
        if (SessionBus().message_append(call.get(), "iq", id, flags16) < 0
            || SessionBus().message_open_container(call.get(), 'a', "(qv)") < 0)
            return E_OUTOFMEMORY;
        for (UINT i = 0; i < count; ++i) {
            HRESULT hr = WriteTaggedVariant(call.get(), params->rgvarg[i]);
            if (FAILED(hr)) {
                // argumentError receives the rgvarg index of the argument that could not be
                // encoded.
                if (argumentError)
                    *argumentError = i;
                return hr;
            }
        }
        if (SessionBus().message_close_container(call.get()) < 0
            || SessionBus().message_append_array(call.get(), 'i', named ? params->rgdispidNamedArgs : nullptr,
                                                 named * sizeof(DISPID)) < 0)
            return E_OUTOFMEMORY;
        BusMessagePtr reply;
        HRESULT hr = Send(call.get(), reply);
        if (FAILED(hr))
            return hr;
        return ReadInvokeReply(reply.get(), params, result, exception, argumentError);
    }

private:
    ~BusDispatchProxy()
    {
        // Tells the server that this client is done with the object; the server also notices when
        // the connection closes, so a lost message loses nothing.
        if (BusMessagePtr call = NewCall("Release")) {
            // No reply is expected; flush_close_unref sends the message before closing the
            // connection, which CreateLocalServerObject opened for this proxy alone.
            SessionBus().message_set_expect_reply(call.get(), 0);
            SessionBus().send(m_bus, call.get(), nullptr);
        }
        SessionBus().flush_close_unref(m_bus);
    }

    BusMessagePtr NewCall(const char* member) const
    {
        sd_bus_message* call = nullptr;
        if (SessionBus().message_new_method_call(m_bus, &call, m_destination.c_str(), m_path.c_str(), kDispatchInterface,
                                                 member) < 0)
            return nullptr;
        return BusMessagePtr(call);
    }

    // The proxy stays alive through a wait whose poll may release the script's references.
    HRESULT Send(sd_bus_message* call, BusMessagePtr& reply)
    {
        AddRef();
        HRESULT hr = AwaitReply(m_bus, call, reply);
        Release();
        // The server that made the object has left the bus since.
        return hr == CO_E_SERVER_EXEC_FAILURE ? RPC_S_SERVER_UNAVAILABLE : hr;
    }

    static HRESULT ReadInvokeReply(sd_bus_message* reply, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError)
    {
        int32_t code = 0;
        // The reply holds the HRESULT, the result as a tagged variant, an array of index and
        // tagged-variant pairs for by-reference outputs, the exception record, and the index of a
        // bad argument.
        if (SessionBus().message_read_basic(reply, 'i', &code) < 0)
            return RPC_S_SERVER_UNAVAILABLE;
        // The same limits object is passed to every variant read from this reply.
        BusReadLimits limits;
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = ReadTaggedVariant(reply, value, limits);
        if (FAILED(hr))
            return hr;
        if (result) {
            // The caller's previous result is cleared and the decoded value moved in; without a
            // result pointer the value is freed.
            VariantClear(result);
            *result = value;
        } else {
            VariantClear(&value);
        }
        if (SessionBus().message_enter_container(reply, 'a', "(u(qv))") < 0)
            return RPC_S_SERVER_UNAVAILABLE;
        for (size_t entries = 0; SessionBus().message_at_end(reply, false) == 0; ++entries) {
            if (entries == kMaxBusCallArguments)
                return RPC_S_SERVER_UNAVAILABLE;  // more than any call passes by reference
            uint32_t index = 0;
            VARIANT written;
            VariantInit(&written);
            if (SessionBus().message_enter_container(reply, 'r', "u(qv)") < 0
                || SessionBus().message_read_basic(reply, 'u', &index) < 0 || FAILED(ReadTaggedVariant(reply, written, limits))
                || SessionBus().message_exit_container(reply) < 0) {
                VariantClear(&written);
                return RPC_S_SERVER_UNAVAILABLE;
            }
            // Only arguments this caller passed by reference take values back.
            if (params && index < params->cArgs && (params->rgvarg[index].vt & VT_BYREF))
                VariantWriteByRef(&params->rgvarg[index], written);
            VariantClear(&written);
        }
        SessionBus().message_exit_container(reply);
        uint16_t wCode = 0;
        const char* source = "";
        const char* description = "";
        int32_t scode = 0;
        uint32_t argument = 0;
        if (SessionBus().message_read(reply, "(qssi)u", &wCode, &source, &description, &scode, &argument) < 0)
            return RPC_S_SERVER_UNAVAILABLE;
        // The exception record is read from every reply but copied only for DISP_E_EXCEPTION, and
        // the argument index only for a type mismatch or a missing parameter.
        if (code == DISP_E_EXCEPTION && exception) {
            ClearExcepInfo(exception);
            exception->wCode = wCode;
            exception->scode = scode;
            exception->bstrSource = SysAllocStringView(NarrowToWide(source));
            exception->bstrDescription = SysAllocStringView(NarrowToWide(description));
        }
        if (argumentError && (code == DISP_E_TYPEMISMATCH || code == DISP_E_PARAMNOTFOUND))
            *argumentError = argument;
        // The server's code is the call's result, even when it reports a failure.
        return code;
    }

    sd_bus* m_bus;
    std::string m_destination;  // the server's unique name, so that calls never reach a later instance
    std::string m_path;
    // Starts at one for the reference that CreateLocalServerObject hands out.
    std::atomic<ULONG> m_refs = 1;
};

} // namespace

HRESULT CreateLocalServerObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Only IUnknown and IDispatch can be answered, so other interfaces are refused before any bus
    // traffic.
    if (riid != IID_IUnknown && riid != IID_IDispatch)
        return E_NOINTERFACE;
    // The class must be known by a ProgID, in this process's table or in HKEY_CLASSES_ROOT,
    // because the bus name and the object path are derived from it.
    std::wstring progId = ProgIdFromClsid(clsid);
    if (progId.empty())
        return REGDB_E_CLASSNOTREG;
    sd_bus* bus = nullptr;
    int r = OpenUserBus(&bus);
    if (r < 0)
        return CO_E_SERVER_EXEC_FAILURE;
    std::string busName = BusNameFromProgId(progId);
    std::string classPath = ObjectPathFromProgId(progId);
    sd_bus_message* call = nullptr;
    r = SessionBus().message_new_method_call(bus, &call, busName.c_str(), classPath.c_str(), kClassObjectInterface,
                                             "CreateInstance");
    BusMessagePtr held(call);
    BusMessagePtr reply;
    // If building the message failed, its error is mapped directly and AwaitReply is not called.
    HRESULT hr = r < 0 ? HresultFromBusError(r) : AwaitReply(bus, call, reply);
    const char* path = nullptr;
    // The reply must carry an object path and a sender; the sender's unique name becomes the
    // destination of every later call.
    if (SUCCEEDED(hr) && (SessionBus().message_read(reply.get(), "o", &path) < 0 || !SessionBus().message_get_sender(reply.get())))
        hr = RPC_S_SERVER_UNAVAILABLE;
    if (FAILED(hr)) {
        reply.reset();
        // Nothing is left to send; a flush would wait for a bus that never took the connection.
        SessionBus().close_unref(bus);
        return hr;
    }
    // path and the sender point into reply, so they are copied into the proxy's strings before
    // reply is freed on return; from here the proxy owns bus.
    auto* proxy = new BusDispatchProxy(bus, SessionBus().message_get_sender(reply.get()), path);
    *ppv = static_cast<IDispatch*>(proxy);
    return S_OK;
}

// True only for proxies made here; objects living in this process give false.
bool IsDispatchProxy(IDispatch* object) { return dynamic_cast<BusDispatchProxy*>(object) != nullptr; }

std::chrono::microseconds ProxyCallTimeout() { return std::chrono::microseconds(CallTimeoutUsec()); }

void SetProxyCallTimeout(std::chrono::microseconds limit) { g_callTimeoutUsec.store(limit.count(), std::memory_order_relaxed); }

// Makes this poll current for the thread's proxy calls until it is destroyed; instances must be
// destroyed in reverse order of creation, on the thread that made them.
ScopedProxyCallPoll::ScopedProxyCallPoll(std::function<bool()> poll)
    : m_poll(std::move(poll))
    , m_previous(std::exchange(t_callPoll, this))
{
}

ScopedProxyCallPoll::~ScopedProxyCallPoll() { t_callPoll = m_previous; }

ScopedProxyCallPoll* ScopedProxyCallPoll::Current() { return t_callPoll; }

bool ScopedProxyCallPoll::Continue()
{
    struct Restore {
        // While the poll runs no poll is current, so a proxy call made inside it waits without
        // asking any poll; the outer one is restored even if the poll throws.
        ScopedProxyCallPoll* outer = std::exchange(t_callPoll, nullptr);
        ~Restore() { t_callPoll = outer; }
    } restore;
    return m_poll();
}
