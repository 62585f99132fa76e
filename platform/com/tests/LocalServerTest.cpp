// Automation across processes: a calculator published by another process on a private session
// bus, reached through CoCreateInstance's proxy, started by the bus, and described to busctl.

#include "platform/base/CString.h"
#include "platform/com/AutomationTarget.h"
#include "platform/com/BusNames.h"
#include "platform/com/BusVariant.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/DispatchProxy.h"
#include "platform/com/LocalServer.h"
#include "platform/com/LocalServerRegistration.h"
#include "platform/com/SessionBusLibrary.h"
#include "platform/base/tests/RunCommand.h"
#include "platform/com/tests/PrivateBus.h"
#include "platform/com/tests/ResidentClassFactory.h"
#include "platform/com/tests/helpers/TestCalculator.h"
#include "platform/sys/WaitSources.h"
#include "platform/sys/tests/SilentListener.h"
#include "platform/sys/tests/TempSettingsFolder.h"

#include <gtest/gtest.h>

#include <chrono>

#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <sys/stat.h>

namespace {

// Starts from a VariantInit'ed value and sets only the tag; the caller fills the union member that
// the tag selects, as the helpers below do.
VARIANT Make(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

// These return VARIANTs by value. Only Text's owns memory: a BSTR freed by whoever clears the
// value. Call does that for its arguments and Var on destruction, so a value must go to one of
// them, not both.
VARIANT Long(LONG value) { VARIANT v = Make(VT_I4); v.lVal = value; return v; }
VARIANT Double(double value) { VARIANT v = Make(VT_R8); v.dblVal = value; return v; }
VARIANT Date(double value) { VARIANT v = Make(VT_DATE); v.date = value; return v; }
VARIANT Text(const wchar_t* text) { VARIANT v = Make(VT_BSTR); v.bstrVal = SysAllocString(text); return v; }

// Owns a VARIANT for a test's scope.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    // Takes over value's contents without copying, so nothing else may clear value afterwards.
    explicit Var(VARIANT value) : v(value) {}
    ~Var() { VariantClear(&v); }
    // Copying is deleted because two copies would clear the same BSTR or array twice.
    Var(const Var&) = delete;
};

// Each test runs against its own private session bus. SetUp registers the calculator class so the
// bus can start FLN_AUTOMATION_SERVER for it, and tests that need a running server call
// StartServer.
class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failing assertion here ends the test before its body runs.
        ASSERT_TRUE(m_bus.running()) << "dbus-daemon did not start";
        ASSERT_EQ(RegisterLocalServer(CLSID_TestCalculator, kTestCalculatorProgId, FLN_AUTOMATION_SERVER), S_OK);
    }

    // Starts the server process and waits until it has published the class.
    void StartServer()
    {
        // Waiting for the line "ready" means the first Create finds the class already on the bus;
        // kWaitLimit bounds the wait, and a missing line fails the test.
        m_server = std::make_unique<ChildProcess>(std::vector<std::string>{FLN_AUTOMATION_SERVER, kAutomationSwitch});
        ASSERT_EQ(m_server->ReadLine(kWaitLimit), std::optional<std::string>("ready"));
    }

    ComPtr<IDispatch> Create()
    {
        ComPtr<IDispatch> object;
        // EXPECT rather than ASSERT because this returns a value; on failure the pointer stays
        // null and callers check it.
        EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(object.Receive())), S_OK);
        return object;
    }

    static DISPID Id(IDispatch* object, const wchar_t* name)
    {
        // Stays DISPID_UNKNOWN when the lookup fails.
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(GetDispatchId(object, name, &id), S_OK) << name;
        return id;
    }

    // Calls a member with arguments in natural order.
    static HRESULT Call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result,
                        EXCEPINFO* exception = nullptr, WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET)
    {
        // The name is looked up on every call, and a failed lookup's code is what Call returns.
        // The default flags let the same helper call methods and read properties.
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = GetDispatchId(object, name, &id);
        if (SUCCEEDED(hr))
            hr = InvokeDispatch(object, id, flags, args.data(), static_cast<UINT>(args.size()), result, exception);
        // The vector holds shallow copies that own their BSTRs and arrays, so they are cleared
        // here after the call. By-reference values point at the caller's variables and are left
        // alone, which is how the by-reference test reads results afterward.
        for (VARIANT& a : args)
            if (!(a.vt & VT_BYREF))
                VariantClear(&a);
        return hr;
    }

    // Constructed anew for each test, as gtest makes a fixture per test.
    PrivateBus m_bus;
    // Null until StartServer; tests reset it to make the server go away.
    std::unique_ptr<ChildProcess> m_server;
};

TEST(BusNames, ProgIdsMapToValidBusNamesAndPaths)
{
    // Each dot-separated part becomes one bus-name element and one path element. '-', 'Ü' and the
    // space each become '_'. A part starting with a digit gets a leading '_' ("2" becomes "_2"),
    // and the empty part between two dots becomes "_". Bus names get the "org.formulon." prefix.
    struct Case {
        const wchar_t* progId;
        const char* busName;
        const char* path;
    } cases[] = {
        {L"FLN.Application", "org.formulon.FLN.Application", "/FLN/Application"},
        {L"Calc.Engine.2", "org.formulon.Calc.Engine._2", "/Calc/Engine/_2"},
        {L"My-Tool.Über Object", "org.formulon.My_Tool._ber_Object", "/My_Tool/_ber_Object"},
        {L"Odd..Name", "org.formulon.Odd._.Name", "/Odd/_/Name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BusNameFromProgId(c.progId), c.busName);
        EXPECT_EQ(ObjectPathFromProgId(c.progId), c.path);
    }
}

TEST_F(LocalServerTest, RegistrationWritesServiceFileAndClassKeys)
{
    // Reads the whole file that SetUp's registration wrote.
    std::ifstream in(ServiceFilePath(kTestCalculatorProgId));
    std::string service((std::istreambuf_iterator<char>(in)), {});
    // The Exec line is the registered program plus kAutomationSwitch, so the bus starts it in
    // automation mode.
    EXPECT_EQ(service, "[D-BUS Service]\nName=org.formulon.FlnTest.Calculator\nExec=" + std::string(FLN_AUTOMATION_SERVER)
                           + " -Automation\n");
    // The next start registers again and finds nothing to write.
    auto fileIdentity = [] {
        // The inode identifies the file: a file written anew under the same name would normally
        // get another one, so an equal number shows the second registration left the file in
        // place.
        struct stat info {};
        EXPECT_EQ(::stat(ServiceFilePath(kTestCalculatorProgId).c_str(), &info), 0);
        return info.st_ino;
    };
    const ino_t written = fileIdentity();
    ASSERT_EQ(RegisterLocalServer(CLSID_TestCalculator, kTestCalculatorProgId, FLN_AUTOMATION_SERVER), S_OK);
    EXPECT_EQ(fileIdentity(), written);
    CLSID clsid{};
    // The ProgID is found in another letter case, so the lookup ignores case.
    EXPECT_EQ(CLSIDFromProgID(L"flntest.calculator", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCalculator);
    EXPECT_EQ(ProgIdFromClsid(CLSID_TestCalculator), kTestCalculatorProgId);

    // Each invalid registration is refused; the check after the next one shows nothing was written
    // for the relative path.
    EXPECT_EQ(RegisterLocalServer(CLSID_TestCalculator, L"", "/bin/true"), E_INVALIDARG);
    EXPECT_EQ(RegisterLocalServer(CLSID_TestCalculator, L"Relative.Path", "bin/server"), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(ServiceFilePath(L"Relative.Path")));

    // Unregistering removes both keys and file; a second try finds nothing and answers S_FALSE.
    EXPECT_EQ(UnregisterLocalServer(CLSID_TestCalculator), S_OK);
    EXPECT_FALSE(std::filesystem::exists(ServiceFilePath(kTestCalculatorProgId)));
    EXPECT_EQ(CLSIDFromProgID(kTestCalculatorProgId, &clsid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(UnregisterLocalServer(CLSID_TestCalculator), S_FALSE);
}

TEST_F(LocalServerTest, ProxyCarriesValuesOfEachKindBothWays)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);

    Var sum, text, positive, next, pid, onMain;
    // An I4 and an R8 come back as an R8: 2 + 0.5 = 2.5.
    EXPECT_EQ(Call(calc.get(), L"Add", {Long(2), Double(0.5)}, &sum.v), S_OK);
    EXPECT_EQ(sum.v.vt, VT_R8);
    EXPECT_EQ(sum.v.dblVal, 2.5);
    // The name is given in lower case though the member is Concat, and the text with non-ASCII
    // characters comes back unchanged.
    EXPECT_EQ(Call(calc.get(), L"concat", {Text(L"π ≈ "), Text(L"3.14")}, &text.v), S_OK);
    ASSERT_EQ(text.v.vt, VT_BSTR);
    EXPECT_EQ(BstrView(text.v.bstrVal), L"π ≈ 3.14");
    EXPECT_EQ(Call(calc.get(), L"IsPositive", {Long(-3)}, &positive.v), S_OK);
    EXPECT_EQ(positive.v.vt, VT_BOOL);
    EXPECT_EQ(positive.v.boolVal, VARIANT_FALSE);
    // NextDay adds one whole day and keeps the time of day: 45000.25 becomes 45001.25, still a
    // quarter of the way through the day.
    EXPECT_EQ(Call(calc.get(), L"NextDay", {Date(45000.25)}, &next.v), S_OK);
    EXPECT_EQ(next.v.vt, VT_DATE);
    EXPECT_EQ(next.v.date, 45001.25);

    // The call ran in the server process, on its main thread.
    EXPECT_EQ(Call(calc.get(), L"ProcessId", {}, &pid.v), S_OK);
    // The server process's id, not this one's.
    EXPECT_EQ(pid.v.lVal, m_server->pid());
    EXPECT_EQ(Call(calc.get(), L"OnMainThread", {}, &onMain.v), S_OK);
    EXPECT_EQ(onMain.v.boolVal, VARIANT_TRUE);

    // A call that revokes the class still gets its answer; the server ends after it.
    EXPECT_EQ(Call(calc.get(), L"Quit", {}, nullptr), S_OK);
    // WaitForExit returning true within kWaitLimit shows that the server ended on its own after
    // answering.
    EXPECT_TRUE(m_server->WaitForExit(kWaitLimit));
}

TEST_F(LocalServerTest, PropertiesAndArraysCrossBothWays)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);

    Var total;
    // Total takes any value: first a text, then an array.
    EXPECT_EQ(Call(calc.get(), L"Total", {Text(L"kept")}, nullptr, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(Call(calc.get(), L"Total", {}, &total.v, nullptr, DISPATCH_PROPERTYGET), S_OK);
    ASSERT_EQ(total.v.vt, VT_BSTR);
    EXPECT_EQ(BstrView(total.v.bstrVal), L"kept");

    Var range;
    // Range(4) answers a one-dimensional array of VARIANTs holding 1 to 4 at indices 0 to 3.
    ASSERT_EQ(Call(calc.get(), L"Range", {Long(4)}, &range.v), S_OK);
    ASSERT_EQ(range.v.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(SafeArrayElementCount(range.v.parray), 4u);
    for (LONG i = 0; i < 4; ++i) {
        Var element;
        ASSERT_EQ(SafeArrayGetElement(range.v.parray, &i, &element.v), S_OK);
        EXPECT_EQ(element.v.vt, VT_I4);
        EXPECT_EQ(element.v.lVal, i + 1);
    }

    // A two-dimensional array of doubles with a lower bound other than 0 keeps its shape.
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};
    // The bounds give 2 × 3 = 6 elements: indices 1 and 2 in the first dimension, -1, 0 and 1 in
    // the second. Call clears grid after the put, so what the getter returns comes from the
    // server's own copy.
    VARIANT grid = Make(VT_ARRAY | VT_R8);
    grid.parray = SafeArrayCreate(VT_R8, 2, bounds);
    // Filled in storage order, element i holding i × 1.5, so the last one, index 5, holds 7.5.
    for (ULONG i = 0; i < 6; ++i)
        static_cast<double*>(grid.parray->pvData)[i] = i * 1.5;
    EXPECT_EQ(Call(calc.get(), L"Total", {grid}, nullptr, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    Var back;
    ASSERT_EQ(Call(calc.get(), L"Total", {}, &back.v, nullptr, DISPATCH_PROPERTYGET), S_OK);
    ASSERT_EQ(back.v.vt, VT_ARRAY | VT_R8);
    ASSERT_EQ(SafeArrayGetDim(back.v.parray), 2u);
    LONG lower = 0;
    // Dimensions are counted from 1 here, so 2 asks for the second dimension, whose lower bound
    // was -1.
    SafeArrayGetLBound(back.v.parray, 2, &lower);
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(SafeArrayElementCount(back.v.parray), 6u);
    EXPECT_EQ(static_cast<double*>(back.v.parray->pvData)[5], 7.5);

    VARIANT numbers = Make(VT_ARRAY | VT_I4);
    // One dimension, lower bound 1, three elements 10, 20 and 30; Sum answers their total as a
    // double, 60.
    numbers.parray = SafeArrayCreateVector(VT_I4, 1, 3);
    for (LONG i = 0; i < 3; ++i)
        static_cast<LONG*>(numbers.parray->pvData)[i] = 10 * (i + 1);
    Var summed;
    EXPECT_EQ(Call(calc.get(), L"Sum", {numbers}, &summed.v), S_OK);
    EXPECT_EQ(summed.v.dblVal, 60);
}

TEST_F(LocalServerTest, ByReferenceArgumentsAreWrittenBack)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);

    // A typed reference keeps its type; a variant reference takes what the server wrote.
    LONG counter = 41;
    // counter's address is passed, so the server's write lands in it; Call does not clear
    // by-reference values.
    VARIANT counterRef = Make(VT_BYREF | VT_I4);
    counterRef.plVal = &counter;
    Var old;
    EXPECT_EQ(Call(calc.get(), L"Increment", {counterRef}, &old.v), S_OK);
    EXPECT_EQ(counter, 42);
    // Increment answers the old value, as a double.
    EXPECT_EQ(old.v.dblVal, 41);

    Var left(Text(L"left"));
    Var right(Long(7));
    // Each VT_VARIANT reference points at a Var's VARIANT. Swap replaces both and changes their
    // types, and the Vars then own and free the new contents.
    VARIANT leftRef = Make(VT_BYREF | VT_VARIANT);
    leftRef.pvarVal = &left.v;
    VARIANT rightRef = Make(VT_BYREF | VT_VARIANT);
    rightRef.pvarVal = &right.v;
    EXPECT_EQ(Call(calc.get(), L"Swap", {leftRef, rightRef}, nullptr), S_OK);
    ASSERT_EQ(left.v.vt, VT_I4);
    EXPECT_EQ(left.v.lVal, 7);
    ASSERT_EQ(right.v.vt, VT_BSTR);
    EXPECT_EQ(BstrView(right.v.bstrVal), L"left");

    // An argument passed by value cannot be written back.
    EXPECT_EQ(Call(calc.get(), L"Increment", {Long(5)}, nullptr), DISP_E_TYPEMISMATCH);
}

TEST_F(LocalServerTest, FailuresArriveWithTheirCodesAndExceptionRecord)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);

    // Zeroed so that fields the call does not set read as null.
    EXCEPINFO info{};
    Var none;
    // A member that raises an error makes Invoke answer DISP_E_EXCEPTION and fill info with the
    // code MakeControlError(5001), the ProgID as source and the text passed as description.
    EXPECT_EQ(Call(calc.get(), L"Fail", {Text(L"Overflow in the bus test")}, &none.v, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, MakeControlError(5001));
    EXPECT_EQ(BstrView(info.bstrSource), kTestCalculatorProgId);
    EXPECT_EQ(BstrView(info.bstrDescription), L"Overflow in the bus test");
    // Frees the BSTRs the failure put in info.
    ClearExcepInfo(&info);

    DISPID id = 0;
    // id starts at 0, so reading DISPID_UNKNOWN shows that the failed lookup wrote it.
    EXPECT_EQ(GetDispatchId(calc.get(), L"NoSuchMember", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_EQ(Call(calc.get(), L"Add", {Text(L"two"), Long(1)}, &none.v), DISP_E_TYPEMISMATCH);
    // Calls Invoke directly with an id no member has and with no parameters at all.
    EXPECT_EQ(calc->Invoke(999, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);

    // Objects do not cross between processes: the call is refused before it is sent.
    VARIANT object = Make(VT_DISPATCH);
    // Passed straight to InvokeDispatch rather than through Call, so it is never cleared and
    // calc's reference count is untouched.
    object.pdispVal = calc.get();
    EXPECT_EQ(InvokeDispatch(calc.get(), Id(calc.get(), L"Add"), DISPATCH_METHOD, &object, 1, &none.v), DISP_E_BADVARTYPE);

    // A server that goes away fails the next call instead of hanging.
    m_server.reset();
    EXPECT_TRUE(FAILED(Call(calc.get(), L"Add", {Long(1), Long(2)}, &none.v)));
}

// A call given up while it waits (its poll says stop) ends at once and leaves the proxy sound: the
// reply that comes later is dropped, and the next call gets its own.
TEST_F(LocalServerTest, AGivenUpCallEndsAtOnceAndItsLateReplyIsDropped)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);
    // Stall is handed this path. Creating the file afterwards lets Stall end and send its late
    // reply, which the next call must not take for its own.
    const std::string release = m_bus.root() + "/release";
    bool held = false;
    {
        // The poll runs while the call waits. It reads the server's output 5 ms at a time, and
        // once the line "stalled" has come it answers false, meaning stop, so the call is given up
        // only after the server is inside Stall. held latches, so later polls read nothing more.
        ScopedProxyCallPoll poll([&] {
            held = held || m_server->ReadLine(std::chrono::milliseconds(5)) == std::optional<std::string>("stalled");
            return !held;
        });
        Var none;
        // A call given up by its poll answers E_ABORT.
        EXPECT_EQ(Call(calc.get(), L"Stall", {Text(NarrowToWide(release).c_str())}, &none.v), E_ABORT);
    }
    EXPECT_TRUE(held);
    std::FILE* file = std::fopen(release.c_str(), "w");
    ASSERT_TRUE(file);
    std::fclose(file);
    Var sum;
    // 2 + 3 = 5, rather than anything Stall answered, shows that the late reply was not taken for
    // this call's.
    EXPECT_EQ(Call(calc.get(), L"Add", {Double(2), Double(3)}, &sum.v), S_OK);
    EXPECT_EQ(sum.v.vt, VT_R8);
    EXPECT_EQ(sum.v.dblVal, 5.0);
}

// Serves the calculator's class on the bus, on a thread of its own, but answers every call of a
// member with a text: a reply that no server of ours sends.
class NonsenseServer {
public:
    // On any failure the constructor returns without starting a thread, which serving() reports.
    NonsenseServer()
    {
        if (OpenUserBus(&m_bus) < 0)
            return;
        // It takes the calculator's bus name, so CoCreateInstance reaches it, and a fallback at
        // "/" receives calls for every path.
        if (SessionBus().request_name(m_bus, BusNameFromProgId(kTestCalculatorProgId).c_str(), 0) < 0
            || SessionBus().add_fallback(m_bus, nullptr, "/", &Answer, nullptr) < 0)
            return;
        // process returns 0 when nothing is queued. The wait is then bounded by 10,000 µs, so the
        // loop sees m_stop within about 10 ms.
        m_thread = std::thread([this] {
            while (!m_stop)
                if (SessionBus().process(m_bus, nullptr) == 0)
                    SessionBus().wait(m_bus, 10'000);
        });
    }
    ~NonsenseServer()
    {
        // The thread is joined before the connection is closed, because it uses m_bus until then.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_bus)
            SessionBus().flush_close_unref(m_bus);
    }
    NonsenseServer(const NonsenseServer&) = delete;
    NonsenseServer& operator=(const NonsenseServer&) = delete;

    bool serving() const { return m_thread.joinable(); }

private:
    // Answers CreateInstance with an object path and GetIDsOfNames with 0 and a one-entry list
    // holding 1, so the proxy gets as far as Invoke, where a lone text comes back. Other members
    // get 0 from this handler.
    static int Answer(sd_bus_message* call, void*, sd_bus_error*)
    {
        const std::string_view member = SessionBus().message_get_member(call);
        if (member == "CreateInstance")
            return SessionBus().reply_method_return(call, "o", "/FlnTest/Calculator/1");
        if (member == "GetIDsOfNames")
            return SessionBus().reply_method_return(call, "iai", 0, 1, 1);
        if (member == "Invoke")
            return SessionBus().reply_method_return(call, "s", "nonsense");
        return 0;
    }

    sd_bus* m_bus = nullptr;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

TEST_F(LocalServerTest, AReplyNoServerOfOursSendsFailsTheCallAsUnavailable)
{
    NonsenseServer server;
    ASSERT_TRUE(server.serving());
    ComPtr<IDispatch> object = Create();
    ASSERT_TRUE(object);
    Var none;
    // The text reply to Invoke is not a shape the proxy accepts, so the call fails as
    // RPC_S_SERVER_UNAVAILABLE.
    EXPECT_EQ(Call(object.get(), L"Foo", {}, &none.v), RPC_S_SERVER_UNAVAILABLE);
}

TEST_F(LocalServerTest, BusStartsTheServerWhenNoneRuns)
{
    // There is no StartServer here: the bus starts the program from the service file that SetUp
    // registered.
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);
    Var pid;
    EXPECT_EQ(Call(calc.get(), L"ProcessId", {}, &pid.v), S_OK);
    // Another process's id, and a real one.
    EXPECT_NE(pid.v.lVal, getpid());
    EXPECT_GT(pid.v.lVal, 0);
}

TEST_F(LocalServerTest, UnknownAndUnreachableClassesFail)
{
    // Without its keys, the class is unknown before the bus is even asked.
    ASSERT_EQ(UnregisterLocalServer(CLSID_TestCalculator), S_OK);
    ComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(object.Receive())), REGDB_E_CLASSNOTREG);

    // Registered, but the service file is gone and nothing runs.
    ASSERT_EQ(RegisterLocalServer(CLSID_TestCalculator, kTestCalculatorProgId, FLN_AUTOMATION_SERVER), S_OK);
    // The keys stay, but the bus has nothing to start.
    std::filesystem::remove(ServiceFilePath(kTestCalculatorProgId));
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(object.Receive())), CO_E_SERVER_EXEC_FAILURE);
    // object is left null on failure.
    EXPECT_FALSE(object);
}

TEST_F(LocalServerTest, OtherToolsIntrospectAndCallThePublishedObject)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();  // the server's first object: /FlnTest/Calculator/1
    ASSERT_TRUE(calc);
    // The bus name that BusNameFromProgId gives for FlnTest.Calculator.
    const std::string service = "org.formulon.FlnTest.Calculator";
    const std::string object = service + " /FlnTest/Calculator/1";

    // The class object sits at the path without the number and offers CreateInstance.
    CommandResult classObject = RunCommand(Busctl() + "introspect " + service + " /FlnTest/Calculator");
    EXPECT_EQ(classObject.status, 0) << classObject.output;
    EXPECT_NE(classObject.output.find(".CreateInstance"), std::string::npos) << classObject.output;

    // The members interface lists the dispatch map's names, each taking "av", an array of
    // variants.
    CommandResult members = RunCommand(Busctl() + "introspect " + object + " org.formulon.Automation.Members");
    EXPECT_EQ(members.status, 0) << members.output;
    for (const char* name : {".Add ", ".Concat ", ".Increment ", ".Fail ", ".Total ", ".ProcessId "})
        EXPECT_NE(members.output.find(name), std::string::npos) << name << "\n" << members.output;
    EXPECT_NE(members.output.find("av "), std::string::npos) << members.output;

    // busctl's argument syntax: "av 2 i 2 d 0.5" is an array of two variants, an int 2 and a
    // double 0.5. x is a 64-bit int, u an unsigned int and y a byte, and they convert too. Sum's
    // nested array gives 1 + 2.5 + 3 = 6.5, and Range(2) answers 1 and 2.
    struct Case {
        std::string arguments;
        std::string output;
    } cases[] = {
        {"Add av 2 i 2 d 0.5", "v d 2.5\n"},
        {"Concat av 2 s one s \"two three\"", "v s \"onetwo three\"\n"},
        {"IsPositive av 1 x 7", "v b true\n"},
        {"Range av 1 u 2", "v av 2 i 1 i 2\n"},
        {"Sum av 1 av 3 i 1 d 2.5 y 3", "v d 6.5\n"},
    };
    for (const Case& c : cases) {
        // Each call goes straight to the object's path on the members interface, with no proxy in
        // between.
        CommandResult call = RunCommand(Busctl() + "call " + object + " org.formulon.Automation.Members " + c.arguments);
        EXPECT_EQ(call.status, 0) << c.arguments << "\n" << call.output;
        EXPECT_EQ(call.output, c.output) << c.arguments;
    }

    // The failure reaches busctl as a bus error whose text joins the source and the description.
    CommandResult failure = RunCommand(Busctl() + "call " + object + " org.formulon.Automation.Members Fail av 1 s \"bad input\"");
    EXPECT_NE(failure.status, 0);
    EXPECT_NE(failure.output.find("FlnTest.Calculator: bad input"), std::string::npos) << failure.output;

    // gdbus writes the array of variants in GVariant text form and prints the reply as a one-entry
    // tuple.
    CommandResult gdbus = RunCommand(GdbusCall() + "--dest " + service + " --object-path /FlnTest/Calculator/1 --method "
                              "org.formulon.Automation.Members.Concat \"[<'a'>, <'b'>]\"");
    EXPECT_EQ(gdbus.status, 0) << gdbus.output;
    EXPECT_EQ(gdbus.output, "(<'ab'>,)\n");
}

TEST_F(LocalServerTest, MalformedCallsGetAnErrorAndTheServerGoesOn)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();  // /FlnTest/Calculator/1
    ASSERT_TRUE(calc);
    // The fixed part is Invoke's signature, member 1 (Add) and flags 1, DISPATCH_METHOD; each case
    // adds the argument list and the named-id list.
    const std::string invoke = Busctl() + "call org.formulon.FlnTest.Calculator /FlnTest/Calculator/1 "
                               "org.formulon.Automation.Dispatch Invoke 'iqa(qv)ai' 1 1 ";
    // Each case gives the count of tagged arguments, then each tag and value, then the named ids.
    // An array value is (a(iu)a(qv)): its bounds as lower bound and count, then its elements. 8204
    // is VT_ARRAY | VT_VARIANT, 0x2000 | 12. The third case's bounds ask for 3 elements but carry
    // one, an int 7. The fourth asks for 4294967295 and carries none. The last passes no arguments
    // but two named ids.
    struct Case {
        const char* what;
        std::string arguments;
        const char* code;
    } cases[] = {
        {"a text tag on a number", "1 8 i 5 0", "0x80070057"},
        {"an unknown type tag", "1 99 i 5 0", "0x80020008"},
        {"an array with fewer elements than its bounds", "1 8204 '(a(iu)a(qv))' 1 0 3 1 3 i 7 0", "0x80070057"},
        {"an array announcing four billion elements", "1 8204 '(a(iu)a(qv))' 1 0 4294967295 0 0", "0x8007000E"},
        {"more named arguments than arguments", "0 2 0 1", "0x80070057"},
    };
    for (const Case& c : cases) {
        // busctl exits non-zero on an error reply, and the code is read from its printed message.
        CommandResult call = RunCommand(invoke + c.arguments);
        EXPECT_NE(call.status, 0) << c.what << "\n" << call.output;
        EXPECT_NE(call.output.find(std::string("(code ") + c.code + ")"), std::string::npos)
            << c.what << "\n" << call.output;
    }
    // A normal call afterwards shows that the server is still serving.
    Var sum;
    EXPECT_EQ(Call(calc.get(), L"Add", {Long(1), Long(2)}, &sum.v), S_OK);
    EXPECT_EQ(sum.v.dblVal, 3);
}

TEST_F(LocalServerTest, ObjectsGoWhenTheirClientReleasesThem)
{
    StartServer();
    ComPtr<IDispatch> first = Create();
    ComPtr<IDispatch> second = Create();
    ASSERT_TRUE(first && second);
    // An object is there while it answers a call at its path.
    auto exists = [](int id) {
        return RunCommand(Busctl() + "call org.formulon.FlnTest.Calculator /FlnTest/Calculator/" + std::to_string(id)
                          + " org.formulon.Automation.Members ProcessId av 0").status == 0;
    };
    // Releases reach the server asynchronously, so disappearance is polled for.
    auto goes = [&](int id) { return WaitUntil([&] { return !exists(id); }); };
    EXPECT_TRUE(exists(1));
    EXPECT_TRUE(exists(2));
    // The class object's introspection lists no objects: it would cost every caller all of them.
    EXPECT_EQ(RunCommand(Busctl() + "call org.formulon.FlnTest.Calculator /FlnTest/Calculator "
                         "org.freedesktop.DBus.Introspectable Introspect").output.find("<node name="), std::string::npos);

    // Dropping the proxy's last reference releases the server's object 1, while object 2 stays.
    first.Reset();
    EXPECT_TRUE(goes(1));
    EXPECT_TRUE(exists(2));
    Var pid;
    EXPECT_EQ(Call(second.get(), L"ProcessId", {}, &pid.v), S_OK);

    // A client that leaves the bus without releasing loses its object too.
    EXPECT_EQ(RunCommand(Busctl() + "call org.formulon.FlnTest.Calculator /FlnTest/Calculator "
                         "org.formulon.Automation.ClassObject CreateInstance").output,
              "o \"/FlnTest/Calculator/3\"\n");
    // busctl made object 3 and left the bus when it exited, without releasing it, so the server
    // drops it.
    EXPECT_TRUE(goes(3));
}

// A connection of its own to the server, calling without a proxy.
class RawClient {
public:
    // The tests assert open() before calling anything else.
    RawClient() { m_open = OpenUserBus(&m_bus) >= 0; }
    ~RawClient()
    {
        // Only an opened connection is closed.
        if (m_open)
            SessionBus().flush_close_unref(m_bus);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool open() const { return m_open; }

    // What a call gets: the reply, or the error's name and message.
    struct Answer {
        // Null when the call failed; errorName stays empty when the message could not even be
        // built.
        BusMessagePtr reply;
        std::string errorName;
        std::string error;
    };
    // A method call with the arguments `append` adds (none without it).
    Answer Send(const char* path, const char* interface, const char* member,
                const std::function<int(sd_bus_message*)>& append = {})
    {
        Answer answer;
        sd_bus_message* message = nullptr;
        sd_bus_message* reply = nullptr;
        sd_bus_error failure = SD_BUS_ERROR_NULL;
        // Every call goes to the calculator's bus name; only the path, interface and member vary.
        int r = SessionBus().message_new_method_call(m_bus, &message, "org.formulon.FlnTest.Calculator", path, interface, member);
        if (r >= 0 && append)
            r = append(message);
        if (r < 0)
            answer.error = "the call could not be made";
        else if (SessionBus().call(m_bus, message, std::chrono::microseconds(kWaitLimit).count(), &failure, &reply) < 0)
            answer.errorName = failure.name ? failure.name : "", answer.error = failure.message ? failure.message : "";
        // This cleanup runs on every path. The reply, possibly null, passes to answer.reply, which
        // owns it from here on.
        SessionBus().message_unref(message);
        SessionBus().error_free(&failure);
        answer.reply.reset(reply);
        return answer;
    }
    // A method call without arguments; the reply when it succeeded, else null with the error's text.
    BusMessagePtr Call(const char* path, const char* interface, const char* member, std::string* error)
    {
        // Drops the error's name; callers that need it use Send.
        Answer answer = Send(path, interface, member);
        *error = answer.error;
        return std::move(answer.reply);
    }
    bool Create(std::string* path, std::string* error)
    {
        // Asks the class object for a new object; the reply carries its path.
        BusMessagePtr reply = Call("/FlnTest/Calculator", kClassObjectInterface, "CreateInstance", error);
        const char* made = nullptr;
        // made points into the reply, so it is copied into *path while the reply still lives.
        if (!reply || SessionBus().message_read(reply.get(), "o", &made) < 0)
            return false;
        *path = made;
        return true;
    }

private:
    sd_bus* m_bus = nullptr;
    bool m_open = false;
};

TEST_F(LocalServerTest, OneClientHoldsABoundedNumberOfObjects)
{
    StartServer();
    std::string first, last, error;
    {
        RawClient client;
        ASSERT_TRUE(client.open());
        // Fills this client's quota and keeps the first path for the release below.
        for (size_t i = 0; i < kMaxObjectsPerClient; ++i)
            ASSERT_TRUE(client.Create(i == 0 ? &first : &last, &error)) << i << ": " << error;
        // One more is refused, with 0x8007000E in the error text.
        EXPECT_FALSE(client.Create(&last, &error));
        EXPECT_NE(error.find("0x8007000E"), std::string::npos) << error;

        // Releasing one makes room for another.
        ASSERT_TRUE(client.Call(first.c_str(), kDispatchInterface, "Release", &error)) << error;
        EXPECT_TRUE(client.Create(&last, &error)) << error;
    }

    // The server goes on serving other clients, and the leaving client's objects are gone.
    ComPtr<IDispatch> other = Create();
    ASSERT_TRUE(other);
    Var pid;
    EXPECT_EQ(Call(other.get(), L"ProcessId", {}, &pid.v), S_OK);
}

// Many clients together cannot take more objects than the server serves at a time.
TEST_F(LocalServerTest, AllClientsTogetherHoldABoundedNumberOfObjects)
{
    StartServer();
    // Integer division: this many clients at their own limit together hold kFullClients ×
    // kMaxObjectsPerClient objects. The test expects that to fill the total, so that the next
    // creation is refused.
    constexpr size_t kFullClients = kMaxObjectsInAll / kMaxObjectsPerClient;
    std::vector<std::unique_ptr<RawClient>> clients;
    std::string first, path, error;
    for (size_t c = 0; c < kFullClients; ++c) {
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(clients.back()->open());
        for (size_t i = 0; i < kMaxObjectsPerClient; ++i)
            ASSERT_TRUE(clients.back()->Create(c == 0 && i == 0 ? &first : &path, &error)) << c << "/" << i << ": " << error;
    }
    // This client holds no objects, so its refusal comes from the total alone.
    RawClient late;
    ASSERT_TRUE(late.open());
    EXPECT_FALSE(late.Create(&path, &error));
    EXPECT_NE(error.find("0x8007000E"), std::string::npos) << error;
    // One release anywhere frees room for the late client.
    ASSERT_TRUE(clients.front()->Call(first.c_str(), kDispatchInterface, "Release", &error)) << error;
    EXPECT_TRUE(late.Create(&path, &error)) << error;
}

// A text past what a call may pass is refused before the server decodes it; the server goes on.
TEST_F(LocalServerTest, AnOversizedTextIsRefusedAndTheServerGoesOn)
{
    StartServer();
    ComPtr<IDispatch> calc = Create();
    ASSERT_TRUE(calc);
    // All ASCII, so one character more than kMaxBusTextBytes is one byte past the limit in UTF-8.
    const std::wstring huge(kMaxBusTextBytes + 1, L'x');
    Var joined;
    // The proxy answers E_OUTOFMEMORY.
    EXPECT_EQ(Call(calc.get(), L"Concat", { Text(huge.c_str()), Text(L"b") }, &joined.v), E_OUTOFMEMORY);
    Var small;
    ASSERT_EQ(Call(calc.get(), L"Concat", { Text(L"a"), Text(L"b") }, &small.v), S_OK);
    EXPECT_EQ(std::wstring_view(small.v.bstrVal), L"ab");
}

// Arguments for the raw calls below.
int AppendPlainTexts(sd_bus_message* m, const std::vector<std::string>& texts)
{
    // Builds an "av" array with each text as a variant of type s. The first failure stops the
    // loop, and its code is returned without closing the container.
    int r = SessionBus().message_open_container(m, 'a', "v");
    for (size_t i = 0; r >= 0 && i < texts.size(); ++i)
        r = SessionBus().message_append(m, "v", "s", texts[i].c_str());
    return r < 0 ? r : SessionBus().message_close_container(m);
}

int AppendPlainNumbers(sd_bus_message* m, size_t count)
{
    // The same shape, with the ints 0 to count - 1.
    int r = SessionBus().message_open_container(m, 'a', "v");
    for (size_t i = 0; r >= 0 && i < count; ++i)
        r = SessionBus().message_append(m, "v", "i", static_cast<int32_t>(i));
    return r < 0 ? r : SessionBus().message_close_container(m);
}

// Invoke of member 1 (Add) with count tagged numbers and no named arguments.
int AppendInvoke(sd_bus_message* m, size_t count)
{
    // Arguments in Invoke's order: member id and flags, the tagged arguments as a(qv), each VT_I4
    // with the value i, then an empty named-id list.
    int r = SessionBus().message_append(m, "iq", 1, static_cast<uint16_t>(DISPATCH_METHOD));
    if (r >= 0)
        r = SessionBus().message_open_container(m, 'a', "(qv)");
    for (size_t i = 0; r >= 0 && i < count; ++i)
        r = SessionBus().message_append(m, "(qv)", static_cast<uint16_t>(VT_I4), "i", static_cast<int32_t>(i));
    if (r >= 0)
        r = SessionBus().message_close_container(m);
    return r < 0 ? r : SessionBus().message_append_array(m, 'i', nullptr, 0);
}

// Another program's calls that the server refuses get an error whose name tells the kind of cause
// and whose message says it, with the code our own proxies read back. Lists far longer than any
// call needs are refused at once, after the server has read no more of them than a call may pass:
// a few thousand entries past the limits show that as well as any larger number would.
TEST_F(LocalServerTest, RefusedCallsNameTheirCause)
{
    StartServer();
    RawClient client;
    ASSERT_TRUE(client.open());
    std::string object, error;
    ASSERT_TRUE(client.Create(&object, &error)) << error;
    // One byte past the text limit.
    const std::string huge(kMaxBusTextBytes + 1, 'x');
    // Each no longer than a text may be, and together just more than a call may carry.
    std::vector<std::string> longest(kMaxBusCallBytes / kMaxBusTextBytes, std::string(kMaxBusTextBytes, 'x'));
    // With the limits the messages below print, 4194304 / 1048576 = 4 full texts make exactly
    // 4194304 bytes, and this "x" makes 4194305.
    longest.push_back("x");
    // Far more than the 65 names a lookup may ask for.
    const std::vector<std::string> names(5'000, "Add");
    const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
    const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
    struct Case {
        const char* what;
        const char* interface;
        const char* member;
        std::function<int(sd_bus_message*)> append;
        const char* errorName;
        std::string message;
        const char* path = nullptr;  // the object's, when not given
    } cases[] = {
        {"an oversized text", kMembersInterface, "Concat", [&](sd_bus_message* m) { return AppendPlainTexts(m, {huge, "b"}); },
         kLimitsExceeded, "A text argument is longer than 1048576 bytes. (code 0x8007000E)"},
        {"a text where a number belongs", kMembersInterface, "Add", [](sd_bus_message* m) { return AppendPlainTexts(m, {"two", "1"}); },
         "org.formulon.Automation.TypeMismatch", "An argument has the wrong type. (code 0x80020005)"},
        {"a member's arguments of the wrong signature", kMembersInterface, "Add",
         [](sd_bus_message* m) { return SessionBus().message_append(m, "i", 5); }, kInvalidArgs,
         "The call takes the arguments \"av\", not \"i\". (code 0x80070057)"},
        {"Invoke's arguments of the wrong signature", kDispatchInterface, "Invoke",
         [](sd_bus_message* m) { return SessionBus().message_append(m, "s", "Add"); }, kInvalidArgs,
         "The call takes the arguments \"iqa(qv)ai\", not \"s\". (code 0x80070057)"},
        {"GetIDsOfNames's arguments of the wrong signature", kDispatchInterface, "GetIDsOfNames",
         [](sd_bus_message* m) { return SessionBus().message_append(m, "s", "Add"); }, kInvalidArgs,
         "The call takes the arguments \"as\", not \"s\". (code 0x80070057)"},
        {"5,000 names", kDispatchInterface, "GetIDsOfNames",
         [&](sd_bus_message* m) {
             std::vector<char*> list;
             for (const std::string& n : names)
                 list.push_back(const_cast<char*>(n.c_str()));
             list.push_back(nullptr);
             return SessionBus().message_append_strv(m, list.data());
         },
         kLimitsExceeded, "The call asks for the ids of more than 65 names. (code 0x8007000E)"},
        {"5,000 tagged arguments", kDispatchInterface, "Invoke", [](sd_bus_message* m) { return AppendInvoke(m, 5'000); },
         kLimitsExceeded, "The call passes more than 64 arguments. (code 0x8007000E)"},
        {"65 plain arguments", kMembersInterface, "Add", [](sd_bus_message* m) { return AppendPlainNumbers(m, 65); },
         kLimitsExceeded, "The call passes more than 64 arguments. (code 0x8007000E)"},
        {"an array of 70,000 elements", kMembersInterface, "Sum",
         [](sd_bus_message* m) {
             // Sum's single argument is an outer av holding one variant whose content is itself
             // av, with 70,000 ints, which is past 65536. The containers are closed in the reverse
             // order of opening.
             int r = SessionBus().message_open_container(m, 'a', "v");
             if (r >= 0)
                 r = SessionBus().message_open_container(m, 'v', "av");
             if (r >= 0)
                 r = AppendPlainNumbers(m, 70'000);
             if (r >= 0)
                 r = SessionBus().message_close_container(m);
             return r < 0 ? r : SessionBus().message_close_container(m);
         },
         kLimitsExceeded, "The arguments hold more than 65536 array elements. (code 0x8007000E)"},
        {"an array of texts that together pass what a call may carry", kMembersInterface, "Sum",
         [&](sd_bus_message* m) {
             // The same nesting, with the texts of longest inside.
             int r = SessionBus().message_open_container(m, 'a', "v");
             if (r >= 0)
                 r = SessionBus().message_open_container(m, 'v', "av");
             if (r >= 0)
                 r = AppendPlainTexts(m, longest);
             if (r >= 0)
                 r = SessionBus().message_close_container(m);
             return r < 0 ? r : SessionBus().message_close_container(m);
         },
         kLimitsExceeded, "The call carries more than 4194304 bytes. (code 0x8007000E)"},
        {"tagged texts that together pass what a call may carry", kDispatchInterface, "Invoke",
         [&](sd_bus_message* m) {
             // Invoke of member 2, with each text tagged VT_BSTR, then no named ids.
             int r = SessionBus().message_append(m, "iq", 2, static_cast<uint16_t>(DISPATCH_METHOD));
             if (r >= 0)
                 r = SessionBus().message_open_container(m, 'a', "(qv)");
             for (size_t i = 0; r >= 0 && i < longest.size(); ++i)
                 r = SessionBus().message_append(m, "(qv)", static_cast<uint16_t>(VT_BSTR), "s", longest[i].c_str());
             if (r >= 0)
                 r = SessionBus().message_close_container(m);
             return r < 0 ? r : SessionBus().message_append_array(m, 'i', nullptr, 0);
         },
         kLimitsExceeded, "The call carries more than 4194304 bytes. (code 0x8007000E)"},
        {"CreateInstance with an argument", kClassObjectInterface, "CreateInstance",
         [](sd_bus_message* m) { return SessionBus().message_append(m, "s", "x"); }, kInvalidArgs,
         "The call takes no arguments, not \"s\". (code 0x80070057)", "/FlnTest/Calculator"},
        {"CreateInstance with texts past what a call may carry", kClassObjectInterface, "CreateInstance",
         [&](sd_bus_message* m) { return AppendPlainTexts(m, longest); }, kLimitsExceeded,
         "The call carries more than 4194304 bytes. (code 0x8007000E)", "/FlnTest/Calculator"},
        {"Release with an argument", kDispatchInterface, "Release",
         [](sd_bus_message* m) { return SessionBus().message_append(m, "i", 1); }, kInvalidArgs,
         "The call takes no arguments, not \"i\". (code 0x80070057)"},
    };
    for (const Case& c : cases) {
        // Cases without a path go to the created object.
        RawClient::Answer answer = client.Send(c.path ? c.path : object.c_str(), c.interface, c.member, c.append);
        EXPECT_FALSE(answer.reply) << c.what;
        EXPECT_EQ(answer.errorName, c.errorName) << c.what;
        EXPECT_EQ(answer.error, c.message) << c.what;
    }
    // The server goes on, and a call of the right form still works.
    RawClient::Answer sum = client.Send(object.c_str(), kMembersInterface, "Add", [](sd_bus_message* m) { return AppendPlainNumbers(m, 2); });
    double total = 0;
    ASSERT_TRUE(sum.reply) << sum.error;
    // On the members interface the answer is a variant holding a double; the ints 0 and 1 sum to
    // 1.
    EXPECT_GE(SessionBus().message_read(sum.reply.get(), "v", "d", &total), 0);
    EXPECT_EQ(total, 1);
}

// Shaped like the program's application object: a dispatch map with a method and a property.
class CDoubler : public CAutomationTarget {
    DECLARE_DYNCREATE(CDoubler)
public:
    CDoubler() { EnableAutomation(); }
    double Twice(double x) { return 2 * x; }
    // The map below exposes this field as the property Offset.
    double m_offset = 0.25;
    DECLARE_DISPATCH_MAP()
};

IMPLEMENT_DYNCREATE(CDoubler, CAutomationTarget)

BEGIN_DISPATCH_MAP(CDoubler, CAutomationTarget)
    DISP_FUNCTION(CDoubler, "Twice", Twice, VT_R8, VTS_R8)
    DISP_PROPERTY(CDoubler, "Offset", m_offset, VT_R8)
END_DISPATCH_MAP()

// A new CDoubler for each request, reached through its automation target's own counting.
HRESULT MakeDoubler(REFIID riid, void** ppv)
{
    // ExternalRelease after the query drops the reference the object was made with, leaving the
    // one handed out through ppv; if the query failed, nothing holds it.
    auto* doubler = new CDoubler;
    const HRESULT hr = static_cast<HRESULT>(doubler->ExternalQueryInterface(&riid, ppv));
    doubler->ExternalRelease();
    return hr;
}

// {0E7A5C21-9B64-4D3F-8A12-7C5D3E9F1B60}
constexpr CLSID kDoublerClass = {0x0E7A5C21, 0x9B64, 0x4D3F, {0x8A, 0x12, 0x7C, 0x5D, 0x3E, 0x9F, 0x1B, 0x60}};

// Runs work on another thread while this thread serves the bus, as the message loop would.
void ServeWhile(const std::function<void()>& work)
{
    // work runs on the worker thread while this thread pumps wait sources in rounds of 50 until
    // done is set or kWaitLimit passes. That way calls to objects this process serves are answered
    // while work waits for them.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    WaitUntil([&] { return done.load(); }, kWaitLimit, [] { PumpWaitSources(50); });
    // Joins even after the limit has passed, so this waits until work ends.
    worker.join();
}

TEST_F(LocalServerTest, ThisProcessPublishesItsOwnClassAndServesItWhileWaiting)
{
    // The registration gives the class its ProgID and bus name; the class is served here by this
    // process, not by the program the registration names.
    ASSERT_EQ(RegisterLocalServer(kDoublerClass, L"FlnTest.Doubler", "/bin/false"), S_OK);
    ResidentClassFactory factory { MakeDoubler };
    DWORD cookie = 0;
    // Publishes the factory on the bus under the class's bus name.
    ASSERT_EQ(CoRegisterClassObject(kDoublerClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

    // Created in this process, the object comes without a proxy.
    ComPtr<IDispatch> local;
    // FromIDispatch finds the object itself, so no proxy stands in between.
    ASSERT_EQ(CoCreateInstance(kDoublerClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(local.Receive())), S_OK);
    EXPECT_NE(CAutomationTarget::FromIDispatch(local.get()), nullptr);

    // A client on its own connection holds the bus's first object; other tools see its dispatch map.
    ComPtr<IDispatch> remote;
    // CreateLocalServerObject goes through the bus even to this process. It runs inside ServeWhile
    // because this thread must answer the creation.
    ServeWhile([&] { CreateLocalServerObject(kDoublerClass, IID_IDispatch, reinterpret_cast<void**>(remote.Receive())); });
    ASSERT_TRUE(remote);
    // A proxy is not an automation target.
    EXPECT_EQ(CAutomationTarget::FromIDispatch(remote.get()), nullptr);
    std::string members, twice;
    // This thread answers busctl's calls too, hence ServeWhile.
    ServeWhile([&] {
        members = RunCommand(Busctl() + "introspect org.formulon.FlnTest.Doubler /FlnTest/Doubler/1 "
                             "org.formulon.Automation.Members").output;
        twice = RunCommand(Busctl() + "call org.formulon.FlnTest.Doubler /FlnTest/Doubler/1 "
                           "org.formulon.Automation.Members Twice av 1 d 1.5").output;
    });
    EXPECT_NE(members.find(".Twice "), std::string::npos) << members;
    EXPECT_NE(members.find(".Offset "), std::string::npos) << members;
    // Twice(1.5) = 3.
    EXPECT_EQ(twice, "v d 3\n");
    Var offset;
    ServeWhile([&] { EXPECT_EQ(Call(remote.get(), L"Offset", {}, &offset.v), S_OK); });
    EXPECT_EQ(offset.v.dblVal, 0.25);
    // Released before the class is revoked.
    remote.Reset();

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // A second revoke of the same cookie finds nothing.
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    EXPECT_EQ(UnregisterLocalServer(kDoublerClass), S_OK);

    // While another process has a class on the bus, a single-use class of this one is refused; a
    // class that serves every client waits for the name and takes it over when the other goes.
    StartServer();
    auto owner = [] { return BusNameOwner("org.formulon.FlnTest.Calculator"); };
    // While the server owns the name, single-use is refused and multiple-use is accepted, though
    // the name stays with the server.
    EXPECT_EQ(CoRegisterClassObject(CLSID_TestCalculator, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie),
              CO_E_OBJISREG);
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestCalculator, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_EQ(owner(), m_server->pid());
    // Ending the server frees the name, and this thread must serve while it waits for the
    // takeover.
    m_server.reset();
    long now = 0;
    ServeWhile([&] {
        // now keeps the last owner seen, for the message below.
        WaitUntil([&] { return (now = owner()) == getpid(); });
    });
    EXPECT_EQ(now, getpid()) << "the waiting class took the name over";
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST(SessionBusLibrary, LoadsOnlyALibraryWithEveryFunction)
{
    struct Case {
        const char* fileName;
        bool complete;
    } cases[] = {
        {"libsystemd.so.0", true},
        {"libc.so.6", false},  // opens, but has none of the functions
        {"libformulon-no-such-library.so.0", false},
    };
    for (const Case& c : cases) {
        SessionBusLibrary library(c.fileName);
        EXPECT_EQ(library.Load(), c.complete) << c.fileName;
    }
}

// Without its library the bus is unavailable exactly as when no bus answers at the address: the
// same failures for publishing and for reaching a class, and nothing is left half made.
TEST_F(LocalServerTest, WithoutTheBusLibraryTheBusIsUnavailableAsWithoutABus)
{
    ASSERT_EQ(RegisterLocalServer(kDoublerClass, L"FlnTest.Doubler", "/bin/false"), S_OK);
    ResidentClassFactory factory { MakeDoubler };
    // The cookie starts at 7, so reading 0 shows the failure reset it. The calculator, though
    // registered in SetUp, cannot be reached either.
    auto expectUnavailable = [&](const char* why) {
        DWORD cookie = 7;
        EXPECT_EQ(CoRegisterClassObject(kDoublerClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), E_FAIL)
            << why;
        EXPECT_EQ(cookie, 0u) << why;
        EXPECT_FALSE(FindRegisteredClassObject(kDoublerClass)) << why;
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(CLSID_TestCalculator, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(object.Receive())), CO_E_SERVER_EXEC_FAILURE) << why;
        EXPECT_FALSE(object) << why;
        EXPECT_TRUE(IsLocalServerConnected()) << why;
    };
    {
        // A path to a socket that does not exist.
        ScopedEnv nowhere("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_bus.root() + "/no-socket");
        expectUnavailable("no bus at the address");
    }
    {
        SessionBusLibrary missing("libformulon-no-such-library.so.0");
        // Replaces libsystemd until the end of this block; no connection is open at this point.
        ScopedSessionBusLibrary use(missing);
        expectUnavailable("no bus library");
        // Where the address's socket is missing the library is not even asked for: the answer is
        // the missing socket's, not the missing library's.
        sd_bus* none = nullptr;
        // Both address forms name a missing socket path, one with a guid key first, and each gives
        // -ENOENT.
        for (const std::string& address : { "unix:path=" + m_bus.root() + "/no-socket", "unix:guid=0123,path=" + m_bus.root() + "/no-socket" }) {
            ScopedEnv nowhere("DBUS_SESSION_BUS_ADDRESS", address);
            EXPECT_EQ(OpenUserBus(&none), -ENOENT) << address;
        }
        {
            // No address set, and the runtime folder that would hold the default socket is
            // missing.
            ScopedEnv noAddress("DBUS_SESSION_BUS_ADDRESS");
            ScopedEnv runtime("XDG_RUNTIME_DIR", m_bus.root() + "/no-runtime-folder");
            EXPECT_EQ(OpenUserBus(&none), -ENOENT);
        }
        // An address the check cannot judge is the library's to try.
        ScopedEnv other("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/formulon-no-such-bus");
        EXPECT_EQ(OpenUserBus(&none), -ENOMEDIUM);
        EXPECT_EQ(none, nullptr);
    }

    // The bus was there all along: with the library back, the same calls go through.
    DWORD cookie = 0;
    // The scoped library is gone and the previous one is back.
    EXPECT_EQ(CoRegisterClassObject(kDoublerClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_TRUE(Create());
}

// A bus that takes the connection and never answers: publishing gives up within the wait's bound
// with the time-out, and at once the next time; creating an object through it gives up within the
// call's limit. Nothing is left half made.
TEST_F(LocalServerTest, ABusThatNeverAnswersIsGivenUpWithinTheBounds)
{
    ASSERT_EQ(RegisterLocalServer(kDoublerClass, L"FlnTest.Doubler", "/bin/false"), S_OK);
    ResidentClassFactory factory { MakeDoubler };
    // Accepts the connection but never answers.
    SilentListener silent;
    ASSERT_TRUE(silent.Listening());
    // FORMULON_BUS_WAIT_MS caps how long publishing waits for the bus, 300 ms here.
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + silent.Path()), limit("FORMULON_BUS_WAIT_MS", "300");
    for (const char* attempt : { "the first", "the next, not waited for" }) {
        DWORD cookie = 7;
        // RPC_E_TIMEOUT both times; the second attempt answers without waiting again.
        EXPECT_EQ(CoRegisterClassObject(kDoublerClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), RPC_E_TIMEOUT)
            << attempt;
        EXPECT_EQ(cookie, 0u) << attempt;
        EXPECT_FALSE(FindRegisteredClassObject(kDoublerClass)) << attempt;
    }
    // The proxy time-out is process-wide, so it is restored before any assertion can end the test.
    const auto previous = ProxyCallTimeout();
    SetProxyCallTimeout(std::chrono::milliseconds(300));
    // Runs on another thread, so a creation that hangs shows as a missed kWaitLimit rather than a
    // stuck test.
    auto created = std::async(std::launch::async, [] {
        ComPtr<IDispatch> object;
        const HRESULT result = CreateLocalServerObject(kDoublerClass, IID_IDispatch, reinterpret_cast<void**>(object.Receive()));
        return std::make_pair(result, bool(object));
    });
    const bool ended = created.wait_for(kWaitLimit) == std::future_status::ready;
    SetProxyCallTimeout(previous);
    ASSERT_TRUE(ended) << "the creation waits on the silent bus";
    // Creation through the silent bus fails as unavailable and yields no object.
    EXPECT_EQ(created.get(), std::make_pair(RPC_S_SERVER_UNAVAILABLE, false));
}

TEST_F(LocalServerTest, ObjectFactoryMakesThisProgramTheServerOfItsClass)
{
    // {5B2E8D40-3C71-4A96-B0E5-81F4C2D7A913}
    constexpr CLSID factoryClass = {0x5B2E8D40, 0x3C71, 0x4A96, {0xB0, 0xE5, 0x81, 0xF4, 0xC2, 0xD7, 0xA9, 0x13}};
    // A factory for CDoubler under the ProgID FlnTest.FactoryDoubler.
    COleObjectFactory factory(factoryClass, RUNTIME_CLASS(CDoubler), FALSE, L"FlnTest.FactoryDoubler");
    // UpdateRegistryAll registers the factories. The service file's Exec is this test program's
    // own path, read from /proc/self/exe, followed by the automation switch.
    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll());
    std::ifstream in(ServiceFilePath(L"FlnTest.FactoryDoubler"));
    std::string service((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(service.find("Exec=" + std::filesystem::read_symlink("/proc/self/exe").string() + " -Automation\n"),
              std::string::npos) << service;

    // RegisterAll publishes them on the bus.
    ASSERT_TRUE(COleObjectFactory::RegisterAll());
    EXPECT_TRUE(factory.IsRegistered());
    ComPtr<IDispatch> remote;
    Var twice;
    // Creation and call go to this process's own published class, so this thread serves while they
    // run; Twice(4) gives 8.
    ServeWhile([&] {
        ASSERT_EQ(CreateLocalServerObject(factoryClass, IID_IDispatch, reinterpret_cast<void**>(remote.Receive())), S_OK);
        EXPECT_EQ(Call(remote.get(), L"Twice", {Double(4)}, &twice.v), S_OK);
    });
    EXPECT_EQ(twice.v.dblVal, 8);
    remote.Reset();

    // After RevokeAll, UpdateRegistryAll(FALSE) unregisters the class and removes its service
    // file.
    COleObjectFactory::RevokeAll();
    EXPECT_FALSE(factory.IsRegistered());
    EXPECT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
    EXPECT_FALSE(std::filesystem::exists(ServiceFilePath(L"FlnTest.FactoryDoubler")));
}

} // namespace
