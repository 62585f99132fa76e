// The VBScript page of the program on the headless display with a 20 MB script loaded through the
// page's own Load Content: the resident memory the loaded and painted page adds (loaded_mib; target
// at most three times the file's size), for a script of 400,000 lines, one of 650,000 shorter
// ones and one of a single 20 MB line; and what stays of it once a small script replaces the large
// one (after_small_mib; target: nothing, within a few MiB).
// The page's long commands as a user gives them, to the text painted again: Mark All of a regular
// expression (target: linear, 20 MB within a few seconds), the Replace dialog opened with the caret
// in a 20 MB word (target: within 100 ms, whatever the text) and Tab and Shift+Tab on every line
// (target: 400,000 lines within a second each).

#include "app/VBScriptView.h"
#include "bench/HeadlessProgram.h"
#include "bench/ScriptFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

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

// Mark All of ne+dle over lines that each hold it once.
void MarkAllOfARegularExpression(benchmark::State& state)
{
    Program& program = TheProgram();
    const int lines = static_cast<int>(state.range(0));
    const auto file = LinesFile("fln-bench-needles", lines, [](int i) { return "x = x + " + std::to_string(i) + " ' needle"; });
    if (!program.started || program.scriptTab < 0 || !program.Load(file)) {
        state.SkipWithError("the script did not load");
        return;
    }
    for (auto _ : state) {
        auto& find = _SEC_FIND_REPLACE_STATE::ForThisThread();
        find = {};
        find.strFind = L"ne+dle";
        find.bRegExp = TRUE;
        find.bSearchDown = TRUE;
        int marked = 0;
        state.SetIterationTime(Seconds([&] {
            marked = program.Page().GetEditController()->MarkAll(find);
            program.Page().UpdateWindow();
        }));
        state.counters["marked"] = marked;
    }
}
BENCHMARK(MarkAllOfARegularExpression)->ArgName("lines")->Arg(8000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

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

} // namespace

BENCHMARK_MAIN();
