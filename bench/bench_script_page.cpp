// The VBScript page of the program on the headless display with a 20 MB script loaded through the
// page's own Load Content: the resident memory the loaded and painted page adds (loaded_mib; target
// at most three times the file's size), for a script of 400,000 lines, one of 650,000 shorter
// ones and one of a single 20 MB line; and what stays of it once a small script replaces the large
// one (after_small_mib; target: nothing, within a few MiB).
// The page's long commands as a user gives them, to the text painted again: Mark All and Replace
// All of a regular expression (target: linear, 20 MB within a few seconds) and a Find Next of one
// that reads the whole text, over 400,000 lines and in one 20 MB line, the Replace dialog opened
// with the caret in a 20 MB word (target: within 100 ms, whatever the text) and Tab and Shift+Tab on every line
// (target: 400,000 lines within a second each), and Replace All in one 20 MB line: the whole run
// and the longest time the program's loop went unpumped meanwhile, which is how long a covered area
// waits for its paint and Esc for its answer (longest_unpumped_ms, and in processor time
// longest_unpumped_cpu_ms; target 100 ms; first_pump_cpu_ms is the search before the first pump), and
// the same for its taking back at an Esc pressed half way and for its undo and redo. The 20 MB line
// with a line end after it loaded, then Ctrl+End and a key typed after it, each to the loop's rest:
// the longest message the loop handled meanwhile (load_longest_step_ms, key_longest_step_ms; target
// 100 ms) and the resident memory then. Ctrl+End in the 20 MB line with no line end, to the line
// coloured to its end: the longest message (target 100 ms), the processor time (target 0.4 s) and
// the peak memory the colouring adds (target about twice the text's size at most).
// Keys typed 300 ms apart at the end of a 20 MB script, as the program's loop takes them with its
// idle work (the recovery snapshot) and timers: the slowest key (slowest_key_ms; target 20 ms) and
// the CPU per key (cpu_per_key_ms; target at most twice that of a 2 MB script, also measured), the
// resident memory the keys add (memory_growth_mib; target flat), and the snapshot the rest after
// them takes (snapshot_at_rest_ms in all, snapshot_slowest_step_ms for its slowest tick; target a
// few ms).

#include "app/FlnDoc.h"
#include "app/VBScriptView.h"
#include "bench/HeadlessProgram.h"
#include "bench/ScriptFiles.h"
#include "platform/base/MessageBox.h"
#include "platform/sys/WaitSources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <fstream>
#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

std::filesystem::path SmallScript()
{
    const auto path = std::filesystem::temp_directory_path() / "fln-bench-script-page-small.vbs";
    std::ofstream(path, std::ios::binary) << "Option Explicit\r\nFLN.Formula = \"1+2\"\r\n";
    return path;
}

class Program : public bench::HeadlessProgram {
public:
    Program() : HeadlessProgram("bench-script-page"), scriptTab(FindTab<CVBScriptView>())
    {
        if (scriptTab < 0)
            return;
        ShowTab(scriptTab);
        Page().SetFilePrompt([this](CString& fileName, UINT, BOOL) {
            fileName = CString(file.string().c_str());
            return TRUE;
        });
    }
    CVBScriptView& Page() { return *static_cast<CVBScriptView*>(Frame().m_wndTab.GetPage(scriptTab)); }
    // Loads the file as Load Content does and paints the page.
    bool Load(const std::filesystem::path& path)
    {
        file = path;
        const bool loaded = Page().LoadCode();
        Pump();
        Page().UpdateWindow();
        return loaded;
    }

    // A key pressed and released, its messages handled and the page painted.
    void Press(unsigned key, std::initializer_list<unsigned> modifiers = {})
    {
        auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
        for (unsigned modifier : modifiers)
            display.InjectKey(modifier, true);
        display.InjectKey(key, true);
        display.InjectKey(key, false);
        for (unsigned modifier : modifiers)
            display.InjectKey(modifier, false);
        Pump();
        Page().UpdateWindow();
    }

    // A key typed as the display reports it, and the loop's work, idle work too, until it rests.
    void Type(unsigned key, std::wstring text)
    {
        auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
        display.InjectKey(key, true, std::move(text));
        display.InjectKey(key, false);
        Pump();
        app->OnIdle(0);
        app->OnIdle(1);
        Pump();
    }

    int scriptTab = -1;
    std::filesystem::path file;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// The seconds fn takes.
template <typename Fn>
double Seconds(Fn fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A script of lines, each of 48 characters and a line end, made by line(i) and padded with blanks.
template <typename Line>
std::filesystem::path LinesFile(const char* name, int lines, Line line)
{
    const auto path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(lines) + ".vbs");
    if (std::filesystem::exists(path))
        return path;
    std::string text;
    text.reserve(static_cast<size_t>(lines) * bench::ScriptLineBytes);
    for (int i = 0; i < lines; ++i) {
        std::string padded = line(i);
        padded.resize(bench::ScriptLineBytes - 2, ' ');
        text += padded + "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void PageMemory(benchmark::State& state, std::filesystem::path (*script)())
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0) {
        state.SkipWithError("the program did not start with a VBScript page");
        return;
    }
    const std::filesystem::path large = script();
    for (auto _ : state) {
        program.Load(SmallScript());
        const double before = bench::ResidentMiB();
        if (!program.Load(large)) {
            state.SkipWithError("the script did not load");
            return;
        }
        const double loaded = bench::ResidentMiB();
        program.Load(SmallScript());
        const double afterSmall = bench::ResidentMiB();
        state.counters["file_mib"] = bench::FileMiB(large);
        state.counters["loaded_mib"] = loaded - before;
        state.counters["after_small_mib"] = afterSmall - before;
    }
}
BENCHMARK_CAPTURE(PageMemory, Lines, bench::ScriptFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(PageMemory, ShortLines, bench::ShortLinesFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(PageMemory, OneLine, bench::LongLineFile)->Unit(benchmark::kMillisecond)->Iterations(1);

double CpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void Keys(benchmark::State& state, std::filesystem::path (*script)())
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0 || !program.Load(script())) {
        state.SkipWithError("the program did not start with the script loaded");
        return;
    }
    auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
    program.Page().SetFocus();
    program.Pump();
    const HeldInput control { .keys = std::bitset<256>().set(VK_CONTROL) };
    display.InjectKey(VK_CONTROL, true, {}, control);
    display.InjectKey(VK_END, true, {}, control);
    display.InjectKey(VK_END, false, {}, control);
    display.InjectKey(VK_CONTROL, false);
    program.Pump();
    constexpr int kKeys = 40;
    constexpr std::uint32_t kKeyGapMs = 300;
    const double memoryBefore = bench::ResidentMiB();
    double slowest = 0, cpu = 0;
    for (auto _ : state) {
        const int before = program.Page().GetEdit()->GetLineLength(program.Page().GetEdit()->GetLastLine());
        for (int key = 0; key < kKeys; ++key) {
            display.Advance(kKeyGapMs);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = CpuMs();
            program.Type('A' + key % 26, std::wstring(1, static_cast<wchar_t>(L'a' + key % 26)));
            cpu += CpuMs() - cpuStart;
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (program.Page().GetEdit()->GetLineLength(program.Page().GetEdit()->GetLastLine()) != before + kKeys) {
            state.SkipWithError("the keys did not reach the page");
            return;
        }
    }
    state.counters["slowest_key_ms"] = slowest;
    state.counters["cpu_per_key_ms"] = cpu / (kKeys * static_cast<double>(state.iterations()));
    state.counters["memory_growth_mib"] = bench::ResidentMiB() - memoryBefore;
    // The rest after the keys takes the snapshot the typing held back, a slice a timer tick on the
    // window's thread: the slowest tick is what a key pressed meanwhile would wait for.
    auto& document = *static_cast<CFlnDoc*>(program.Frame().GetActiveDocument());
    const auto rest = std::chrono::steady_clock::now();
    double slowestStep = 0;
    display.Advance(CFlnDoc::SnapshotRestMs);
    for (int step = 0; document.ChangedSinceSnapshot() && step < 100'000; ++step) {
        const auto start = std::chrono::steady_clock::now();
        program.Pump();
        program.app->OnIdle(0);
        slowestStep = std::max(slowestStep, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        display.Advance(CFlnDoc::SnapshotSliceGapMs);
    }
    if (document.ChangedSinceSnapshot())
        state.SkipWithError("the snapshot was never taken");
    state.counters["snapshot_at_rest_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - rest).count();
    state.counters["snapshot_slowest_step_ms"] = slowestStep;
    program.Load(SmallScript());
}
BENCHMARK_CAPTURE(Keys, Script20MB, bench::ScriptFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Keys, Script2MB, bench::TenthScriptFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Keys, OneLine20MB, bench::LongLineFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// Loads state.range(0) lines that each hold ne+dle once; false, the run skipped, when they do not load.
bool LoadNeedles(Program& program, benchmark::State& state)
{
    const auto file = LinesFile("fln-bench-needles", static_cast<int>(state.range(0)),
                                [](int i) { return "x = x + " + std::to_string(i) + " ' needle"; });
    if (program.started && program.scriptTab >= 0 && program.Load(file))
        return true;
    state.SkipWithError("the script did not load");
    return false;
}

// The find state of this thread set to search down for a regular expression.
_SEC_FIND_REPLACE_STATE& RegularExpressionSearch(const CString& pattern)
{
    auto& find = _SEC_FIND_REPLACE_STATE::ForThisThread();
    find = {};
    find.strFind = pattern;
    find.bRegExp = TRUE;
    find.bSearchDown = TRUE;
    return find;
}

// The find state of this thread set to replace every plain "total" by "sum", searching down: the
// long line's Replace All.
_SEC_FIND_REPLACE_STATE& TotalBySum()
{
    auto& find = _SEC_FIND_REPLACE_STATE::ForThisThread();
    find = {};
    find.strFind = L"total";
    find.strReplace = L"sum";
    find.bSearchDown = TRUE;
    return find;
}

// Mark All of ne+dle over lines that each hold it once.
void MarkAllOfARegularExpression(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!LoadNeedles(program, state))
        return;
    for (auto _ : state) {
        auto& find = RegularExpressionSearch(L"ne+dle");
        int marked = 0;
        state.SetIterationTime(Seconds([&] {
            marked = program.Page().GetEditController()->MarkAll(find);
            program.Page().UpdateWindow();
        }));
        state.counters["marked"] = marked;
    }
}
BENCHMARK(MarkAllOfARegularExpression)->ArgName("lines")->Arg(8000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Find Next from the first line of a regular expression only the last line holds: one search
// through the whole text.
void FindNextOfARegularExpression(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!LoadNeedles(program, state))
        return;
    for (auto _ : state) {
        program.Page().GetEditController()->SetCaretPosition(0, 0, FALSE);
        auto& find = RegularExpressionSearch(CString(("\\+ " + std::to_string(state.range(0) - 1) + " ' ne+dle").c_str()));
        state.SetIterationTime(Seconds([&] {
            program.Page().GetEditController()->FindNext(find);
            program.Page().UpdateWindow();
        }));
        state.counters["found_on_line"] = program.Page().GetEditController()->GetSelectionObject().GetFirst().m_nLine + 1;
    }
}
BENCHMARK(FindNextOfARegularExpression)->ArgName("lines")->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Replace All of ne+dle by pin over the same lines, its closing box answered at once.
void ReplaceAllOfARegularExpression(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!LoadNeedles(program, state))
        return;
    const MessageBoxHandler before = SetMessageBoxHandler([](const wchar_t*, const wchar_t*, UINT) { return IDOK; });
    for (auto _ : state) {
        auto& find = RegularExpressionSearch(L"ne+dle");
        find.strReplace = L"pin";
        int replaced = 0;
        state.SetIterationTime(Seconds([&] {
            replaced = program.Page().GetEditController()->ReplaceAll(find);
            program.Page().UpdateWindow();
        }));
        state.counters["replaced"] = replaced;
    }
    program.Load(SmallScript());
    SetMessageBoxHandler(before);
}
BENCHMARK(ReplaceAllOfARegularExpression)->ArgName("lines")->Arg(8000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Ctrl+H with the caret in one 20 MB word, the dialog closed again by Esc; the peak memory it adds.
void ReplaceDialogBesideALongWord(benchmark::State& state)
{
    Program& program = TheProgram();
    const auto file = std::filesystem::temp_directory_path() / "fln-bench-long-word.vbs";
    if (!std::filesystem::exists(file))
        std::ofstream(file, std::ios::binary) << std::string(bench::ScriptLineCount * bench::ScriptLineBytes, 'a');
    if (!program.started || program.scriptTab < 0 || !program.Load(file)) {
        state.SkipWithError("the script did not load");
        return;
    }
    program.Page().GetEditController()->SetCaretPosition(0, 1000, FALSE);
    for (auto _ : state) {
        auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
        const double before = bench::ResidentMiB();
        bench::ResetResidentPeak();
        state.SetIterationTime(Seconds([&] {
            display.InjectKey(VK_CONTROL, true);
            display.InjectKey('H', true);
            display.InjectKey('H', false);
            display.InjectKey(VK_CONTROL, false);
            display.InjectKey(VK_ESCAPE, true);
            display.InjectKey(VK_ESCAPE, false);
            program.Pump();
            program.Page().UpdateWindow();
        }));
        state.counters["peak_added_mib"] = bench::ResidentMiB("VmHWM:") - before;
    }
}
BENCHMARK(ReplaceDialogBesideALongWord)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Ctrl+A, then Tab and Shift+Tab on every line of the script.
void BlockIndent(benchmark::State& state)
{
    Program& program = TheProgram();
    const int lines = static_cast<int>(state.range(0));
    const auto file = LinesFile("fln-bench-indent", lines, [](int i) { return "total = total + value" + std::to_string(i); });
    if (!program.started || program.scriptTab < 0 || !program.Load(file)) {
        state.SkipWithError("the script did not load");
        return;
    }
    for (auto _ : state) {
        program.Press('A', { VK_CONTROL });
        const double indent = Seconds([&] { program.Press(VK_TAB); });
        const double outdent = Seconds([&] { program.Press(VK_TAB, { VK_SHIFT }); });
        state.SetIterationTime(indent);
        state.counters["outdent_ms"] = outdent * 1000;
        state.counters["indented_lines"] = program.Page().GetEditController()->GetSelectionObject().GetLast().m_nLine + 1;
    }
}
BENCHMARK(BlockIndent)->ArgName("lines")->Arg(20000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The times the program's loop looks at what it waits on (a source that is always ready), on the
// clock and in the processor time of the thread, which a loaded machine does not stretch.
class PumpTimes {
public:
    PumpTimes() : m_fd(eventfd(1, EFD_CLOEXEC)), m_start(Now())
    {
        m_source.emplace(m_fd, [this] { m_times.push_back(Now()); });
    }
    ~PumpTimes()
    {
        m_source.reset();
        close(m_fd);
    }
    struct Time {
        std::chrono::steady_clock::time_point wall;
        double cpuMs = 0;
    };
    static Time Now()
    {
        timespec cpu {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return { std::chrono::steady_clock::now(), cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6 };
    }
    // The longest time between two pumps, or from the start (or since) to the first or from the
    // last to end, on the clock and in processor time.
    std::pair<double, double> LongestGapMs(Time end, std::optional<Time> since = {}) const
    {
        double wall = 0, cpu = 0;
        Time previous = since.value_or(m_start);
        auto note = [&](const Time& time) {
            if (time.wall < previous.wall)
                return;
            wall = std::max(wall, std::chrono::duration<double, std::milli>(time.wall - previous.wall).count());
            cpu = std::max(cpu, time.cpuMs - previous.cpuMs);
            previous = time;
        };
        for (const Time& time : m_times)
            note(time);
        note(end);
        return { wall, cpu };
    }
    double FirstCpuMs() const { return m_times.empty() ? 0 : m_times.front().cpuMs - m_start.cpuMs; }
    size_t Count() const { return m_times.size(); }
    Time Start() const { return m_start; }

private:
    int m_fd;
    Time m_start;
    std::vector<Time> m_times;
    std::optional<WaitSource> m_source;
};

// Replace All of "total" by "sum" in one 20 MB line, and the box that tells how many were made.
void ReplaceAllInALongLine(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0 || !program.Load(bench::LongLineFile())) {
        state.SkipWithError("the script did not load");
        return;
    }
    std::wstring said;
    const MessageBoxHandler before = SetMessageBoxHandler([&](const wchar_t* text, const wchar_t*, UINT) {
        said = text;
        return IDOK;
    });
    for (auto _ : state) {
        auto& find = TotalBySum();
        PumpTimes pumps;
        const int replaced = program.Page().GetEditController()->ReplaceAll(find);
        program.Page().UpdateWindow();
        const PumpTimes::Time end = PumpTimes::Now();
        const auto [longestWall, longestCpu] = pumps.LongestGapMs(end);
        state.SetIterationTime(std::chrono::duration<double>(end.wall - pumps.Start().wall).count());
        state.counters["cpu_ms"] = end.cpuMs - pumps.Start().cpuMs;
        state.counters["longest_unpumped_ms"] = longestWall;
        state.counters["longest_unpumped_cpu_ms"] = longestCpu;
        state.counters["first_pump_cpu_ms"] = pumps.FirstCpuMs();
        state.counters["pumps"] = static_cast<double>(pumps.Count());
        state.counters["replaced"] = replaced;
    }
    SetMessageBoxHandler(before);
    if (said.find(L"replacements were made") == std::wstring::npos)
        state.SkipWithError("no replacements were reported");
    program.Load(SmallScript());
}
BENCHMARK(ReplaceAllInALongLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Calls onChange at each change of the text, for as long as it is attached to the model.
struct OnEachChange : IObserver {
    explicit OnEachChange(std::function<void()> onChange) : onChange(std::move(onChange)) {}
    bool QueryGuid(GUID_REF, void** object) override { *object = nullptr; return false; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void OnUpdate(ISubject*, IMessage* message) override
    {
        if (message && message->GetTypeID() == SECEDIT_COMMAND)
            onChange();
    }
    std::function<void()> onChange;
};

// The same Replace All with Esc pressed once half the line is written: the time from the Esc to the
// line painted as it was, and the longest the loop went unpumped meanwhile (target 100 ms).
void EscDuringAReplaceAllInALongLine(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0 || !program.Load(bench::LongLineFile())) {
        state.SkipWithError("the script did not load");
        return;
    }
    SECEdit& edit = *program.Page().GetEdit();
    auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
    for (auto _ : state) {
        auto& find = TotalBySum();
        // A part is a deletion and an insertion; the line is written in about 40 parts.
        int changes = 0;
        std::optional<PumpTimes::Time> escape;
        OnEachChange press([&] {
            if (++changes == 40) {
                display.InjectKey(VK_ESCAPE, true);
                display.InjectKey(VK_ESCAPE, false);
                escape = PumpTimes::Now();
            }
        });
        edit.AddObserver(&press);
        PumpTimes pumps;
        program.Page().GetEditController()->ReplaceAll(find);
        program.Page().UpdateWindow();
        const PumpTimes::Time end = PumpTimes::Now();
        edit.RemoveObserver(&press);
        if (!escape || edit.GetUndoCount() != 0) {
            state.SkipWithError("Esc did not end the run");
            return;
        }
        const auto [longestWall, longestCpu] = pumps.LongestGapMs(end, escape);
        state.SetIterationTime(std::chrono::duration<double>(end.wall - escape->wall).count());
        state.counters["restore_cpu_ms"] = end.cpuMs - escape->cpuMs;
        state.counters["longest_unpumped_ms"] = longestWall;
        state.counters["longest_unpumped_cpu_ms"] = longestCpu;
    }
    program.Load(SmallScript());
}
BENCHMARK(EscDuringAReplaceAllInALongLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Undo and redo of that Replace All: each one's time and the longest the loop went unpumped during
// it (target 100 ms).
void UndoAndRedoOfAReplaceAllInALongLine(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0 || !program.Load(bench::LongLineFile())) {
        state.SkipWithError("the script did not load");
        return;
    }
    const MessageBoxHandler before = SetMessageBoxHandler([](const wchar_t*, const wchar_t*, UINT) { return IDOK; });
    SECEditController& controller = *program.Page().GetEditController();
    for (auto _ : state) {
        auto& find = TotalBySum();
        if (controller.ReplaceAll(find) == 0) {
            state.SkipWithError("nothing was replaced");
            break;
        }
        program.Page().UpdateWindow();
        double whole = 0;
        for (const bool undo : { true, false }) {
            PumpTimes pumps;
            if (!(undo ? controller.Undo() : controller.Redo())) {
                state.SkipWithError("nothing to undo or redo");
                break;
            }
            program.Page().UpdateWindow();
            const PumpTimes::Time end = PumpTimes::Now();
            const auto [longestWall, longestCpu] = pumps.LongestGapMs(end);
            const double ms = std::chrono::duration<double, std::milli>(end.wall - pumps.Start().wall).count();
            whole += ms / 1e3;
            const std::string name = undo ? "undo" : "redo";
            state.counters[name + "_ms"] = ms;
            state.counters[name + "_longest_unpumped_ms"] = longestWall;
            state.counters[name + "_longest_unpumped_cpu_ms"] = longestCpu;
        }
        state.SetIterationTime(whole);
    }
    SetMessageBoxHandler(before);
    program.Load(SmallScript());
}
BENCHMARK(UndoAndRedoOfAReplaceAllInALongLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The program's loop, its idle work and its timers on the virtual clock, until it has done nothing
// longer than 2 ms for two seconds of that clock: the longest message it handled (painting the page
// included), which is how long a key or a covered area waits at most, and when the last long one ended.
struct LoopSteps {
    double longestMs = 0;
    int longSteps = 0; // the messages that took 2 ms or more
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now();
};
LoopSteps RunTheLoop(Program& program)
{
    auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
    LoopSteps steps;
    int quietRounds = 0;
    auto step = [&](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        steps.longestMs = std::max(steps.longestMs, ms);
        if (ms >= 2) {
            steps.end = end;
            ++steps.longSteps;
            quietRounds = 0;
        }
    };
    for (int rounds = 0; rounds < 100'000 && quietRounds < 40; ++rounds, ++quietRounds) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            step([&] {
                if (message.message != WM_QUIT && !program.app->PreTranslateMessage(&message)) {
                    ::TranslateMessage(&message);
                    ::DispatchMessageW(&message);
                }
            });
        }
        step([&] { program.app->OnIdle(0); });
        display.Advance(50);
    }
    return steps;
}

// The 20 MB line with a line end after it, loaded through Load Content, and its first paint; then,
// as a user does, Ctrl+End and a key typed there, to its paint and the loop's rest: each one's time
// and the longest message the loop handled meanwhile (target 100 ms).
void FirstKeyAfterLoadingALongLine(benchmark::State& state)
{
    Program& program = TheProgram();
    const auto file = std::filesystem::temp_directory_path() / "fln-bench-script-page-longline-end.vbs";
    if (!std::filesystem::exists(file)) {
        std::ifstream line(bench::LongLineFile(), std::ios::binary);
        std::ofstream(file, std::ios::binary) << line.rdbuf() << "\r\n";
    }
    if (!program.started || program.scriptTab < 0) {
        state.SkipWithError("the program did not start with a VBScript page");
        return;
    }
    auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
    for (auto _ : state) {
        program.Load(SmallScript());
        program.file = file;
        const auto start = std::chrono::steady_clock::now();
        if (!program.Page().LoadCode()) {
            state.SkipWithError("the script did not load");
            return;
        }
        const double readMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const LoopSteps loaded = RunTheLoop(program);
        state.counters["read_ms"] = readMs;
        state.counters["load_to_rest_ms"] = std::chrono::duration<double, std::milli>(loaded.end - start).count();
        state.counters["load_longest_step_ms"] = loaded.longestMs;
        state.counters["loaded_mib"] = bench::ResidentMiB();
        program.Page().SetFocus();
        const HeldInput control { .keys = std::bitset<256>().set(VK_CONTROL) };
        const auto keys = std::chrono::steady_clock::now();
        display.InjectKey(VK_CONTROL, true, {}, control);
        display.InjectKey(VK_END, true, {}, control);
        display.InjectKey(VK_END, false, {}, control);
        display.InjectKey(VK_CONTROL, false);
        display.InjectKey('A', true, L"a");
        display.InjectKey('A', false);
        const LoopSteps typed = RunTheLoop(program);
        if (program.Page().GetEdit()->GetLineLength(1) != 1) {
            state.SkipWithError("the key did not reach the page");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(typed.end - start).count());
        state.counters["key_to_rest_ms"] = std::chrono::duration<double, std::milli>(typed.end - keys).count();
        state.counters["key_longest_step_ms"] = typed.longestMs;
        state.counters["typed_mib"] = bench::ResidentMiB();
    }
    program.Load(SmallScript());
}
BENCHMARK(FirstKeyAfterLoadingALongLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Ctrl+End in the 20 MB line with no line end, shown from its start and at rest: to the loop's
// rest, which the line's colours reach its end by, the longest message the loop handled
// (longest_step_ms; target 100 ms), the processor time (cpu_ms; target 0.4 s), the messages
// that took 2 ms or more (long_steps) and the peak and lasting resident memory the colouring
// adds (peak_mib, resident_mib; target about twice the text's 20 MB at most).
void CtrlEndInALongLine(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0 || !program.Load(bench::LongLineFile())) {
        state.SkipWithError("the script did not load");
        return;
    }
    auto& display = static_cast<HeadlessDisplay&>(CurrentDisplay());
    SECEdit& edit = *program.Page().GetEdit();
    for (auto _ : state) {
        program.Page().SetFocus();
        program.Page().GetEditController()->SetCaretPosition(0, 0, FALSE);
        RunTheLoop(program);
        const double before = bench::ResidentMiB();
        bench::ResetResidentPeak();
        const double cpuStart = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        const HeldInput control { .keys = std::bitset<256>().set(VK_CONTROL) };
        display.InjectKey(VK_CONTROL, true, {}, control);
        display.InjectKey(VK_END, true, {}, control);
        display.InjectKey(VK_END, false, {}, control);
        display.InjectKey(VK_CONTROL, false);
        const LoopSteps steps = RunTheLoop(program);
        const double cpu = CpuMs() - cpuStart;
        const int length = edit.GetLineLength(0);
        bool partWay = true;
        edit.CopyLineColor(0, length - 1, length, nullptr, &partWay);
        if (partWay || program.Page().GetEditController()->GetCaretPos().m_nCol != length) {
            state.SkipWithError("the caret or the colours did not reach the line's end");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(steps.end - start).count());
        state.counters["longest_step_ms"] = steps.longestMs;
        state.counters["long_steps"] = steps.longSteps;
        state.counters["cpu_ms"] = cpu;
        state.counters["peak_mib"] = bench::ResidentMiB("VmHWM:") - before;
        state.counters["resident_mib"] = bench::ResidentMiB() - before;
    }
    program.Load(SmallScript());
}
BENCHMARK(CtrlEndInALongLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A regular expression in one 20 MB line: Mark All and Replace All of to+tal (twice a statement;
// by sum, its closing box answered at once), and Find Next from the line's start of one only its
// end holds. Each sees the line whole, as a shorter line is seen.
void RegularExpressionInALongLine(benchmark::State& state, const wchar_t* pattern, int (*command)(SECEditController&, _SEC_FIND_REPLACE_STATE&))
{
    Program& program = TheProgram();
    if (!program.started || program.scriptTab < 0 || !program.Load(bench::LongLineFile())) {
        state.SkipWithError("the script did not load");
        return;
    }
    const MessageBoxHandler before = SetMessageBoxHandler([](const wchar_t*, const wchar_t*, UINT) { return IDOK; });
    for (auto _ : state) {
        program.Page().GetEditController()->SetCaretPosition(0, 0, FALSE);
        auto& find = RegularExpressionSearch(pattern);
        find.strReplace = L"sum";
        int result = 0;
        state.SetIterationTime(Seconds([&] {
            result = command(*program.Page().GetEditController(), find);
            program.Page().UpdateWindow();
        }));
        state.counters["result"] = result;
    }
    SetMessageBoxHandler(before);
    program.Load(SmallScript());
}
BENCHMARK_CAPTURE(RegularExpressionInALongLine, MarkAll, L"to+tal",
    [](SECEditController& editor, _SEC_FIND_REPLACE_STATE& find) { return editor.MarkAll(find); })
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(RegularExpressionInALongLine, ReplaceAll, L"to+tal",
    [](SECEditController& editor, _SEC_FIND_REPLACE_STATE& find) { return editor.ReplaceAll(find); })
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(RegularExpressionInALongLine, FindNext, L"\\) : $",
    [](SECEditController& editor, _SEC_FIND_REPLACE_STATE& find) { return static_cast<int>(editor.FindNext(find)); })
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
