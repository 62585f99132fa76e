// Find Next over a 20 MB, 400,000-line text, from its start to a match near its end: regular
// expressions that try a match at a few places (\d\d\d\d-\d\d) and at almost every place
// (\w\w\w\w-\d\d), and the match's own text as a regular expression, beside a plain search for
// it. The regular-expression search works in slices so that the window paints between them; their
// pacing costs next to nothing.

#include "editor/Edit.h"
#include "editor/EditRegExpSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int LineCount = 400000;
constexpr int LineLength = 50; // CR LF included: 20,000,000 characters
constexpr int MatchLine = LineCount - 10;

// Script-like lines with words and numbers but no dash, and the one line that matches near the end.
const std::wstring& Text()
{
    static const std::wstring text = [] {
        std::wstring all;
        all.reserve(static_cast<size_t>(LineCount) * LineLength);
        wchar_t line[64];
        for (int i = 0; i < LineCount; ++i) {
            int n = i == MatchLine ? std::swprintf(line, 64, L"stamp = \"2024-06 word-12\" ' the one")
                                   : std::swprintf(line, 64, L"value%d = Len(\"text %d\") + %d ' count", i, i % 97, i % 13);
            std::wstring padded(line, n);
            padded.resize(LineLength - 2, L' ');
            all += padded;
            all += L"\r\n";
        }
        return all;
    }();
    return text;
}

// Find Next from the text's start; the range is the pattern, the second argument whether it is a
// regular expression.
void FindNext(benchmark::State& state, const wchar_t* pattern, bool regularExpression)
{
    SECEditRegExpSearch::Install();
    SECEdit edit;
    edit.SetText(Text().c_str(), static_cast<int>(Text().size()));
    EditFindRequest request;
    request.pattern = pattern;
    request.regularExpression = regularExpression;
    request.matchCase = true;
    for (auto _ : state) {
        int line = -1, column = -1;
        const int length = edit.Find(0, 0, line, column, request);
        if (length != 7 || line != MatchLine)
            state.SkipWithError("the match near the end was not found");
    }
}
double Least(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}
BENCHMARK_CAPTURE(FindNext, digits, L"\\d\\d\\d\\d-\\d\\d", true)->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("min", Least);
BENCHMARK_CAPTURE(FindNext, words, L"\\w\\w\\w\\w-\\d\\d", true)->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("min", Least);
BENCHMARK_CAPTURE(FindNext, literal, L"2024-06", true)->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("min", Least);
BENCHMARK_CAPTURE(FindNext, plain, L"2024-06", false)->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("min", Least);

} // namespace

BENCHMARK_MAIN();
