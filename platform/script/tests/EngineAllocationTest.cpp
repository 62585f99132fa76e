// The engine's use of the heap, in a program of its own whose operator new counts the live bytes
// and can refuse past a limit, as a system out of memory does: text that Eval and Execute compile
// is freed once it has run, a script that takes all the memory there is ends with "Out of
// memory" while everything around it goes on, and a built-in that builds past the script's
// limits, or is stopped while it builds, takes no more as it ends.

#include "ScriptHarness.h"

#include "platform/script/VbsEngine.h"
#include "platform/script/VbsInterpreter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<size_t> s_liveBytes { 0 };
std::atomic<size_t> s_limit { 0 };  // 0: none
std::atomic<size_t> s_peakBytes { 0 };
// Once the live bytes pass s_stopPast (0: never), the engine is asked to stop its script.
std::atomic<size_t> s_stopPast { 0 };
std::atomic<IActiveScript*> s_stopEngine { nullptr };

void* Allocate(size_t size) noexcept
{
    const size_t limit = s_limit.load();
    if (limit && s_liveBytes.load() + size > limit)
        return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return nullptr;
    const size_t live = s_liveBytes += malloc_usable_size(block);
    size_t peak = s_peakBytes.load();
    while (live > peak && !s_peakBytes.compare_exchange_weak(peak, live)) {
    }
    const size_t stopPast = s_stopPast.load();
    if (stopPast && live > stopPast && s_stopPast.exchange(0))
        s_stopEngine.load()->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0);
    return block;
}

void Free(void* block) noexcept
{
    if (!block)
        return;
    s_liveBytes -= malloc_usable_size(block);
    std::free(block);
}

} // namespace

void* operator new(size_t size)
{
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, size_t) noexcept { Free(block); }
void operator delete[](void* block, size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

namespace {

// "Probe.Mark" notes the live heap at that moment of the script. "Probe.Arm" has the engine asked
// to stop the script once the heap has grown by stopAfter bytes from there, and counts the peak
// from there (armedAt).
class Probe final : public AutomationObject {
public:
    std::vector<size_t> marks;
    static constexpr size_t stopAfter = size_t(4) << 20;
    size_t armedAt = 0;

    Probe()
    {
        marks.reserve(16);
        AddMember(L"Mark", 1, [this](Call&) {
            if (marks.size() < marks.capacity())
                marks.push_back(s_liveBytes.load());
            return S_OK;
        });
        AddMember(L"Arm", 2, [this](Call&) {
            armedAt = s_peakBytes = s_liveBytes.load();
            s_stopPast = armedAt + stopAfter;
            return S_OK;
        });
    }
};

TEST(EngineAllocation, EvalAndExecuteTextIsFreedOnceItHasRun)
{
    auto* probe = new Probe;
    RunResult r = RunLikeThePage(L"Sub InSub(i)\n"
                                 L" x = Eval(\"i * 2\")\n"
                                 L" Execute \"y = i + x\"\n"
                                 L"End Sub\n"
                                 L"For i = 1 To 10000\n"
                                 L" v = Eval(\"i + 1\")\n"
                                 L" Execute \"w = i\"\n"
                                 L" ExecuteGlobal \"z = i\"\n"
                                 L" InSub i\n"
                                 L" If i = 1000 Then Probe.Mark\n"
                                 L"Next\n"
                                 L"Probe.Mark\n",
                                 {{L"Probe", probe}});
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(probe->marks.size(), 2u);
    // 9,000 turns that kept their five texts would have kept about 60 MB.
    EXPECT_LT(probe->marks[1] - std::min(probe->marks[0], probe->marks[1]), size_t(256) * 1024);
    probe->Release();
}

// The engine's own budget (1 GiB) is far above what the system gives here: the system's refusal
// ends each script, which On Error Resume Next does not hide.
TEST(EngineAllocation, RunningOutOfSystemMemoryEndsTheScriptWithOutOfMemory)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* script;
        ULONG firstInLoop, lastInLoop;  // the lines of the loop's body
    } cases[] = {
        { L"a linked list of objects",
          L"Class Node\n Public NextNode\nEnd Class\nOn Error Resume Next\nDo\n Set n = New Node\n"
          L" Set n.NextNode = head\n Set head = n\nLoop", 5, 7 },
        { L"procedures declared at run time",
          L"On Error Resume Next\nDo\n i = i + 1\n ExecuteGlobal \"Sub P\" & i & \"()\" & vbLf & \"End Sub\"\nLoop", 2, 3 },
        { L"variables declared at run time",
          L"On Error Resume Next\nDo\n i = i + 1\n ExecuteGlobal \"Dim v\" & i\nLoop", 2, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        s_limit = s_liveBytes.load() + (size_t(24) << 20);
        RunResult r = RunLikeThePage(c.script);
        s_limit = 0;
        EXPECT_EQ(r.start, SCRIPT_E_REPORTED);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].code, 7);
        EXPECT_EQ(r.errors[0].description, L"Out of memory");
        EXPECT_GE(r.errors[0].line, c.firstInLoop);
        EXPECT_LE(r.errors[0].line, c.lastInLoop);

        // The engine let go of everything, and the next script runs as usual.
        RunResult next = RunLikeThePage(L"MsgBox \"again\"");
        EXPECT_TRUE(next.errors.empty());
        EXPECT_EQ(boxes.Text(), L"again\n");
    }
}

// Runs script, with Probe published, on an engine whose scripts may hold budget bytes.
RunResult RunWithProbe(const std::wstring& script, Probe* probe, size_t budget)
{
    TestSite site;
    site.items[L"Probe"] = probe;
    IActiveScript* engine = vbs::CreateEngine();
    vbs::SetEngineMemoryLimit(engine, budget);
    IActiveScriptParse* parser = nullptr;
    engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parser));
    engine->SetScriptSite(&site);
    parser->InitNew();
    engine->AddNamedItem(L"Probe", SCRIPTITEM_ISVISIBLE);
    s_stopEngine = engine;
    RunResult result;
    result.parse = parser->ParseScriptText(script.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
    result.start = engine->SetScriptState(SCRIPTSTATE_STARTED);
    s_stopPast = 0;
    s_stopEngine = nullptr;
    engine->Close();
    parser->Release();
    engine->Release();
    result.errors = site.errors;
    return result;
}

// Each built-in that builds a text or a collection checks the script's limits before each piece:
// past kMaxTextLength characters (16,777,216) a text is "Out of string space", past the script's
// budget a collection is "Out of memory", both errors a script can handle, long before the heap the
// system gives (here 192 MB more: a text at the limit takes 64 MB, twice that while it moves as it
// grows) runs out. And a stop asked while it builds ends the build at its next piece, the script
// taking little more than it had when the stop was asked.
TEST(EngineAllocation, BuiltinsThatBuildKeepToTheScriptsLimitsAndStopWhenAsked)
{
    constexpr size_t kSystemMemory = size_t(192) << 20;
    constexpr size_t kSmallBudget = size_t(8) << 20;
    const size_t defaultBudget = vbs::kDefaultMemoryLimit;
    struct Build {
        const wchar_t* name;
        const wchar_t* setup;
        const wchar_t* expression;  // builds far past the limit
        int error;  // the limit it meets, with budget; 0: none it can pass
        size_t budget;
        bool paced;  // built piece by piece: a stop can fall in the middle
    } builds[] = {
        // Every place an empty match holds adds the text before it: some 200,000,000 characters.
        { L"RegExp.Replace with $`", L"Set re = New RegExp\nre.Pattern = \"x*\"\nre.Global = True\ns = Space(20000)",
          L"re.Replace(s, \"[$`]\")", 14, defaultBudget, true },
        { L"RegExp.Replace with $'", L"Set re = New RegExp\nre.Pattern = \"x*\"\nre.Global = True\ns = Space(20000)",
          L"re.Replace(s, \"[$']\")", 0, defaultBudget, true },
        { L"RegExp.Replace with $&", L"Set re = New RegExp\nre.Pattern = \".+\"\ns = Space(100000)\nrep = Replace(Space(200), \" \", \"$&\")",
          L"re.Replace(s, rep)", 0, defaultBudget, true },
        // Some 30,000 matches of most of a kilobyte each, found well before they are made.
        { L"RegExp.Execute", L"Set re = New RegExp\nre.Pattern = \"x*\"\nre.Global = True\ns = Space(30000)",
          L"re.Execute(s)", 7, kSmallBudget, true },
        { L"Replace", L"s = Space(100000)", L"Replace(s, \" \", String(200, \"x\"))", 0, defaultBudget, true },
        { L"Join", L"a = Split(Space(100000))", L"Join(a, String(200, \"x\"))", 0, defaultBudget, true },
        { L"Escape", L"s = String(2000000, ChrW(&H4E00))", L"Escape(s)", 0, defaultBudget, true },
        { L"Split", L"s = Space(1000000)", L"Split(s)", 7, kSmallBudget, true },
        // One more part than an array may hold.
        { L"Split past the elements of an array", L"s = String(4194304, \",\")", L"Split(s, \",\")", 7, defaultBudget, false },
        { L"Space", L"", L"Space(16777217)", 14, defaultBudget, false },
        { L"String", L"", L"String(16777217, \"x\")", 14, defaultBudget, false },
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        const std::wstring setup = std::wstring(b.setup) + L"\n";
        if (b.error) {
            SCOPED_TRACE("past the limit");
            MessageBoxRecorder boxes;
            auto* probe = new Probe;
            s_limit = s_liveBytes.load() + kSystemMemory;
            RunResult r = RunWithProbe(setup + L"On Error Resume Next\nr = " + b.expression + L"\nMsgBox Err.Number", probe, b.budget);
            s_limit = 0;
            EXPECT_EQ(r.start, S_OK);
            EXPECT_TRUE(r.errors.empty());
            EXPECT_EQ(boxes.Text(), std::to_wstring(b.error) + L"\n");
            probe->Release();
        }
        if (b.paced) {
            SCOPED_TRACE("stopped while it builds");
            MessageBoxRecorder boxes;
            auto* probe = new Probe;
            s_limit = s_liveBytes.load() + kSystemMemory;
            RunResult r = RunWithProbe(setup + L"Probe.Arm\nr = " + b.expression + L"\nMsgBox \"not stopped\"", probe, defaultBudget);
            s_limit = 0;
            EXPECT_EQ(r.start, E_ABORT);
            EXPECT_TRUE(r.errors.empty());
            EXPECT_EQ(boxes.Text(), L"");
            // The piece that passed the mark, and what the build had copied before, at most.
            EXPECT_LT(s_peakBytes.load() - probe->armedAt, 4 * Probe::stopAfter);
            probe->Release();
        }
    }
}

} // namespace
