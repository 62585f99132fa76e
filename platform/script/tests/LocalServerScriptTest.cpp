// Scripts drive an object that another process publishes on the session bus: CreateObject finds
// the class by its ProgID, and calls, by-reference arguments and errors cross through the proxy. A
// server that fails a call fails it clearly, and a stop ends a call that waits.

#include "ScriptHarness.h"

#include "platform/com/LocalServerRegistration.h"
#include "platform/com/tests/PrivateBus.h"
#include "platform/com/tests/helpers/TestCalculator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class LocalServerScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.running()) << "dbus-daemon did not start";
        ASSERT_EQ(RegisterLocalServer(CLSID_TestCalculator, kTestCalculatorProgId, FLN_AUTOMATION_SERVER), S_OK);
    }

    PrivateBus m_bus;
};

TEST_F(LocalServerScript, ScriptCallsMembersWithReferencesAndErrors)
{
    ChildProcess server({FLN_AUTOMATION_SERVER, kAutomationSwitch});
    ASSERT_EQ(server.ReadLine(kWaitLimit), std::optional<std::string>("ready"));
    MessageBoxRecorder boxes;
    RunResult run = RunLikeThePage(LR"(
Set calc = CreateObject("FlnTest.Calculator")
MsgBox calc.Add(2, 0.5) & " " & calc.Concat("a", "b") & " " & calc.IsPositive(-1)
n = 41
old = calc.Increment(n)
MsgBox old & " " & n
a = "left" : b = 7
calc.Swap a, b
MsgBox a & " " & b & " " & TypeName(a) & " " & TypeName(b)
calc.Total = "kept"
MsgBox calc.Total
r = calc.Range(3)
MsgBox UBound(r) & " " & r(0) & " " & r(2) & " " & calc.Sum(Array(1, 2.5, 3))
d = calc.NextDay(DateSerial(2024, 2, 28))
MsgBox TypeName(d) & " " & Year(d) & "-" & Month(d) & "-" & Day(d)
MsgBox calc.ProcessId
On Error Resume Next
calc.Fail "from the script"
MsgBox Err.Number & " " & Err.Description & " " & Err.Source
Err.Clear
calc.NoSuchMember
MsgBox Err.Number
Err.Clear
Set other = CreateObject("FlnTest.Missing")
MsgBox Err.Number
)");
    EXPECT_EQ(run.parse, S_OK);
    EXPECT_EQ(run.start, S_OK);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(boxes.Text(), L"2.5 ab False\n41 42\n7 left Integer String\nkept\n2 1 3 6.5\nDate 2024-2-29\n"
                                + std::to_wstring(server.pid()) + L"\n5001 from the script FlnTest.Calculator\n438\n429\n");
}

TEST_F(LocalServerScript, CreateObjectStartsTheServerWhenNoneRuns)
{
    MessageBoxRecorder boxes;
    RunResult run = RunLikeThePage(L"Set calc = CreateObject(\"FlnTest.Calculator\")\nMsgBox calc.ProcessId > 0 And calc.OnMainThread");
    EXPECT_EQ(run.start, S_OK);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(boxes.Text(), L"True\n");
}

// Starts the test server and waits until it has published its class.
std::unique_ptr<ChildProcess> StartServer()
{
    auto server = std::make_unique<ChildProcess>(std::vector<std::string>{FLN_AUTOMATION_SERVER, kAutomationSwitch});
    EXPECT_EQ(server->ReadLine(kWaitLimit), std::optional<std::string>("ready"));
    return server;
}

// Published as "Calls": Shorten sets the short limit of every proxy call from then on.
class CallLimit final : public AutomationObject {
public:
    CallLimit()
    {
        AddMember(L"Shorten", 1, [](Call&) {
            SetProxyCallTimeout(std::chrono::milliseconds(300));
            return S_OK;
        });
    }
};

// A server that answers the creation and the names but never the call: past the call's limit the
// script meets "server unavailable", named after the member, whether it handles errors or not. The
// one place where a call's limit is short: it is shortened once the object exists.
TEST_F(LocalServerScript, ACallPastTheLimitFailsAsTheServerUnavailableNamingTheMember)
{
    const std::wstring call = L"Set o = CreateObject(\"FlnTest.Calculator\") : Calls.Shorten : s = o.Stall\n";
    const std::wstring unavailable = L"The remote server machine does not exist or is unavailable: 'Stall'";
    auto limit = ComPtr<IDispatch>::Adopt(new CallLimit);
    {
        auto server = StartServer();
        MessageBoxRecorder boxes;
        RunResult run = RunLikeThePage(L"On Error Resume Next\n" + call + L"MsgBox Err.Number & \" \" & Err.Description",
                                       {{L"Calls", limit.get()}});
        EXPECT_TRUE(run.errors.empty());
        EXPECT_EQ(boxes.Text(), L"462 " + unavailable + L"\n");
    }
    SetProxyCallTimeout(kWaitLimit);
    {
        auto server = StartServer();
        MessageBoxRecorder boxes;
        RunResult run = RunLikeThePage(call + L"MsgBox \"after\"", {{L"Calls", limit.get()}});
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0].code, 462);
        EXPECT_EQ(run.errors[0].description, unavailable);
        EXPECT_EQ(run.errors[0].line, 0u);
        EXPECT_TRUE(boxes.requests.empty()) << "the run ended at the failed call";
    }
}

// A server that ends in the middle of a call, unanswered: the call fails at once, as unavailable.
TEST_F(LocalServerScript, AServerThatEndsMidCallFailsAsUnavailable)
{
    auto server = StartServer();
    RunResult run = RunLikeThePage(L"Set o = CreateObject(\"FlnTest.Calculator\")\no.Vanish");
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0].code, 462);
    EXPECT_EQ(run.errors[0].description, L"The remote server machine does not exist or is unavailable: 'Vanish'");
    EXPECT_EQ(run.errors[0].line, 1u);
}

// The page's poll says stop (Esc, or Stop clicked while it ran the window's messages) while a call
// waits for a server that never answers: the wait ends at once and the run stops as any stopped run
// does, with no error and nothing after the call run. The server says when it holds the call.
TEST_F(LocalServerScript, AStopEndsAWaitingCall)
{
    for (const wchar_t* prologue : {L"", L"On Error Resume Next\n"}) {
        auto server = StartServer();
        bool held = false;
        TestSite site;
        site.queryContinue = [&] {
            held = held || server->ReadLine(std::chrono::milliseconds(5)) == std::optional<std::string>("stalled");
            return held ? S_FALSE : S_OK;
        };
        MessageBoxRecorder boxes;
        RunResult run = RunLikeThePage(std::wstring(prologue)
                                           + L"Set o = CreateObject(\"FlnTest.Calculator\") : s = o.Stall\nMsgBox \"after\"",
                                       {}, &site);
        EXPECT_TRUE(held) << "the run ended before the server held the call";
        EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? std::wstring() : run.errors[0].description);
        EXPECT_TRUE(boxes.requests.empty());
    }
}

} // namespace
