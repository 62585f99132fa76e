#include "platform/script/RegExpObject.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include "platform/base/ChosenWait.h"
#include "platform/base/LineBreaks.h"
#include "platform/script/GrowthGuard.h"
#include "platform/script/RunningScript.h"
#include "platform/script/VbsErrors.h"
#include "platform/script/VbsObjects.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR32), "wide text is UTF-32");

const IID IID_IRegExpPositions = {0x3F0C2A71, 0x9B4E, 0x4D6A, {0x8E, 0x15, 0x62, 0xC7, 0x0A, 0xD3, 0x94, 0xB8}};

namespace {

using vbs::RuntimeObject;

struct MatchData {
    std::wstring value;
    LONG firstIndex;
    std::vector<std::optional<std::wstring>> groups;
};

// E_OUTOFMEMORY, leaving v empty, when the text cannot be made.
HRESULT TextVariant(std::wstring_view text, VARIANT& v)
{
    VariantInit(&v);
    v.bstrVal = SysAllocStringView(text);
    if (!v.bstrVal)
        return E_OUTOFMEMORY;
    v.vt = VT_BSTR;
    return S_OK;
}

VARIANT ObjectVariant(IDispatch* object)  // takes the reference
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

// Reads an index argument of a collection; DISP_E_BADINDEX when outside 0..count-1.
HRESULT IndexArgument(AutomationObject::Call& c, size_t count, size_t& index)
{
    double n;
    if (HRESULT hr = c.Number(0, n); FAILED(hr))
        return hr;
    if (n < 0 || n >= static_cast<double>(count))
        return c.Raise(vbs::kInvalidProcedureCall, vbs::ErrorText(vbs::kInvalidProcedureCall));
    index = static_cast<size_t>(n);
    return S_OK;
}

// E_OUTOFMEMORY, leaving copy empty, when a text in value cannot be copied.
HRESULT CopyOf(const VARIANT& value, VARIANT& copy)
{
    VariantInit(&copy);
    return VariantCopy(&copy, &value);
}

// Values owned, cleared with the list unless given away.
class OwnedVariants {
public:
    OwnedVariants() = default;
    OwnedVariants(const OwnedVariants&) = delete;
    OwnedVariants& operator=(const OwnedVariants&) = delete;
    ~OwnedVariants()
    {
        for (VARIANT& value : m_values)
            VariantClear(&value);
    }

    void Append(VARIANT value)  // takes ownership
    {
        try {
            m_values.push_back(value);
        } catch (...) {
            VariantClear(&value);
            throw;
        }
    }
    const std::vector<VARIANT>& values() const { return m_values; }
    std::vector<VARIANT> GiveAway() { return std::exchange(m_values, {}); }

private:
    std::vector<VARIANT> m_values;
};

// A read-only collection of values: Item (also the default member), Count and _NewEnum.
class ValueCollection final : public RuntimeObject {
public:
    explicit ValueCollection(std::wstring typeName) : RuntimeObject(std::move(typeName))
    {
        auto item = [this](Call& c) {
            size_t index = 0;
            if (HRESULT hr = IndexArgument(c, m_values.values().size(), index); FAILED(hr))
                return hr;
            VARIANT copy;
            if (HRESULT hr = CopyOf(m_values.values()[index], copy); FAILED(hr))
                return hr;
            c.Return(copy);
            return S_OK;
        };
        AddMember(L"Item", DISPID_MATCHES_ITEM, item);
        AddMember(L"", DISPID_VALUE, item);
        AddMember(L"Count", DISPID_MATCHES_COUNT, [this](Call& c) {
            c.ReturnLong(static_cast<LONG>(m_values.values().size()));
            return S_OK;
        });
        AddMember(L"_NewEnum", DISPID_NEWENUM, [this](Call& c) {
            OwnedVariants copies;
            for (const VARIANT& value : m_values.values()) {
                VARIANT copy;
                if (HRESULT hr = CopyOf(value, copy); FAILED(hr))
                    return hr;
                copies.Append(copy);
            }
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_UNKNOWN;
            v.punkVal = new VariantEnumerator(copies.GiveAway());
            c.Return(v);
            return S_OK;
        });
    }

    void Append(VARIANT value) { m_values.Append(value); }  // takes ownership

private:
    OwnedVariants m_values;
};

class Match final : public RuntimeObject {
public:
    explicit Match(MatchData data) : RuntimeObject(L"IMatch2"), m_data(std::move(data))
    {
        AddMember(L"Value", DISPID_MATCH_VALUE, [this](Call& c) { return c.ReturnText(m_data.value); });
        AddMember(L"FirstIndex", DISPID_MATCH_FIRSTINDEX, [this](Call& c) {
            c.ReturnLong(m_data.firstIndex);
            return S_OK;
        });
        AddMember(L"Length", DISPID_MATCH_LENGTH, [this](Call& c) {
            c.ReturnLong(static_cast<LONG>(m_data.value.size()));
            return S_OK;
        });
        AddCollectionProperty(L"SubMatches", DISPID_MATCH_SUBMATCHES, [this](Call& c) {
            auto groups = ComPtr<ValueCollection>::Adopt(new ValueCollection(L"ISubMatches"));
            for (const auto& g : m_data.groups) {
                VARIANT value;
                VariantInit(&value);
                if (g) {
                    if (HRESULT hr = TextVariant(*g, value); FAILED(hr))
                        return hr;
                }
                groups->Append(value);
            }
            c.Return(ObjectVariant(groups.Detach()));
            return S_OK;
        });
    }

    // What the match takes: itself, its member table and its texts.
    size_t Footprint() const
    {
        size_t bytes = sizeof(*this) + MemberTableBytes() + m_data.value.capacity() * sizeof(wchar_t)
                       + m_data.groups.capacity() * sizeof(m_data.groups[0]);
        for (const auto& g : m_data.groups)
            bytes += g ? g->capacity() * sizeof(wchar_t) : 0;
        return bytes;
    }
    // Holds what the match takes against the script's budget while it lives.
    void Hold(MemoryCharge charge) { m_charge = std::move(charge); }

private:
    MatchData m_data;
    MemoryCharge m_charge;
};

// Whether the place at lies between the CR and the LF of a line break.
bool InsideLineBreak(PCRE2_SPTR text, size_t length, size_t at)
{
    return at > 0 && at < length && linebreak::Inside(static_cast<wchar_t>(text[at - 1]), static_cast<wchar_t>(text[at]));
}

// The callout that ends a pattern searched in a text editor's lines (the one it begins with is 255).
constexpr uint32_t LineBreakCallout = 254;
constexpr const wchar_t* LineBreakCalloutText = L"(?C254)";

// Refuses an empty match between the CR and the LF of a line break: the engine tries the
// pattern's other ways at the same start, then the next start.
int RefuseEmptyInsideLineBreak(const pcre2_callout_block* block)
{
    if (block->callout_number != LineBreakCallout || block->current_position != block->start_match)
        return 0;
    return InsideLineBreak(block->subject, block->subject_length, block->current_position) ? 1 : 0;
}

// What a pattern becomes for a search, read in one pass over it: for a text editor's lines
// (forLines) ^ and $ hold at a line break (CR LF, LF or a lone CR) but never between a CR and its
// LF; and a variant in which \G never holds (for a search that goes on where no match ended).
// Escapes, \Q...\E quotes, character classes, comments, callout strings and verbs' names are
// passed over as they stand. Also how deeply lookbehinds nest, the rewritten ^ and $ counted: the
// engine tells the longest lookbehind, and a lookbehind inside another starts where that one reaches.
struct PatternForLines {
    std::wstring lines;
    std::wstring withoutG;
    bool usesG = false;
    size_t lookbehindDepth = 0;
};

PatternForLines RewriteForLines(std::wstring_view pattern, bool forLines)
{
    PatternForLines out;
    const auto emit = [&](std::wstring_view lines, std::wstring_view withoutG) {
        out.lines += lines;
        out.withoutG += withoutG;
    };
    const auto copy = [&](size_t from, size_t to) {
        const std::wstring_view part = pattern.substr(from, std::min(to, pattern.size()) - from);
        emit(part, part);
    };
    std::vector<bool> lookbehinds; // the open groups, which of them look behind
    size_t depth = 0;
    const auto open = [&](bool lookbehind) {
        lookbehinds.push_back(lookbehind);
        depth += lookbehind;
        out.lookbehindDepth = std::max(out.lookbehindDepth, depth);
    };
    const auto startsWith = [&](size_t at, std::wstring_view text) { return pattern.substr(at, text.size()) == text; };
    for (size_t i = 0; i < pattern.size();) {
        const wchar_t ch = pattern[i];
        if (ch == L'\\' && i + 1 < pattern.size()) {
            const wchar_t next = pattern[i + 1];
            size_t end = i + 2;
            if (next == L'Q') {
                const size_t close = pattern.find(L"\\E", end);
                end = close == std::wstring_view::npos ? pattern.size() : close + 2;
            } else if (next == L'c') {
                end = std::min(end + 1, pattern.size());
            } else if (end < pattern.size() && pattern[end] == L'{') {
                end = std::min(pattern.find(L'}', end), pattern.size() - 1) + 1;
            }
            if (next == L'G') {
                out.usesG = true;
                emit(L"\\G", L"(?!)");
            } else {
                copy(i, end);
            }
            i = end;
        } else if (ch == L'[') {
            // A class: a ] right after [ or [^ is a member, and so are POSIX names like [:alpha:].
            size_t end = i + 1;
            if (end < pattern.size() && pattern[end] == L'^')
                ++end;
            if (end < pattern.size() && pattern[end] == L']')
                ++end;
            while (end < pattern.size() && pattern[end] != L']') {
                if (pattern[end] == L'\\') {
                    end += 2;
                } else if (startsWith(end, L"[:")) {
                    const size_t close = pattern.find(L":]", end + 2);
                    end = close == std::wstring_view::npos ? end + 1 : close + 2;
                } else {
                    ++end;
                }
            }
            copy(i, end + 1);
            i = end + 1;
        } else if (forLines && (ch == L'^' || ch == L'$')) {
            const std::wstring_view anchor = ch == L'^' ? L"(?:^(?!(?<=\\r)\\n))" : L"(?:$(?!(?<=\\r)\\n))";
            emit(anchor, anchor);
            out.lookbehindDepth = std::max(out.lookbehindDepth, depth + 1);
            ++i;
        } else if (startsWith(i, L"(?#")) {
            const size_t end = std::min(pattern.find(L')', i), pattern.size() - 1) + 1;
            copy(i, end);
            i = end;
        } else if (startsWith(i, L"(?C") && i + 3 < pattern.size() && std::wstring_view(L"`'\"^%#${").find(pattern[i + 3]) != std::wstring_view::npos) {
            // A callout's string, up to its closing delimiter (doubled, it stands for itself).
            const wchar_t closing = pattern[i + 3] == L'{' ? L'}' : pattern[i + 3];
            size_t end = i + 4;
            while (end < pattern.size() && (pattern[end] != closing || (end + 1 < pattern.size() && pattern[end + 1] == closing && closing != L'}')))
                end += pattern[end] == closing ? 2 : 1;
            copy(i, end + 1);
            open(false);
            i = end + 1;
        } else if (startsWith(i, L"(*")) {
            // A lower-case name opens a group (an assertion, an atomic group); a verb runs to its ')'.
            if (i + 2 < pattern.size() && pattern[i + 2] >= L'a' && pattern[i + 2] <= L'z') {
                const size_t colon = std::min(pattern.find(L':', i), pattern.size() - 1);
                const std::wstring_view name = pattern.substr(i + 2, colon - i - 2);
                open(name == L"plb" || name == L"nlb" || name == L"naplb" || name.ends_with(L"lookbehind"));
                copy(i, colon + 1);
                i = colon + 1;
            } else {
                const size_t end = std::min(pattern.find(L')', i), pattern.size() - 1) + 1;
                copy(i, end);
                i = end;
            }
        } else if (ch == L'(') {
            open(startsWith(i, L"(?<=") || startsWith(i, L"(?<!") || startsWith(i, L"(?<*"));
            // (?^...) resets the options: its ^ is no assertion.
            const size_t end = startsWith(i, L"(?^") ? i + 3 : i + 1;
            copy(i, end);
            i = end;
        } else {
            if (ch == L')' && !lookbehinds.empty()) {
                depth -= lookbehinds.back();
                lookbehinds.pop_back();
            }
            copy(i, i + 1);
            ++i;
        }
    }
    return out;
}

// How a search paces itself at the places it tries a match from. A script's search asks the
// running script whether to go on, as its statements do (the host paints and takes the Stop
// meanwhile); the editor's search works in slices, each ended at the next place once it has run
// a while, so that the editor paints between them.
enum class Pacing { ScriptStop, Slices };

// What the callout the pattern begins with sees: each place a match is tried from. It counts the
// places and looks at the clock (or asks the script) only every so many, which costs the search
// next to nothing. FORMULON_SEARCH_SLICE_PLACES chooses instead a slice of that many places
// whatever the clock, so that a test makes a search pause wherever it can (1) or never.
class Attempts {
public:
    static constexpr uint32_t CalloutNumber = 255;
    static constexpr const wchar_t* Callout = L"(?C255)";

    // A search that begins at from (in the subject).
    Attempts(Pacing pacing, size_t from)
        : m_pacing(pacing)
        , m_from(from)
        , m_slicePlaces(pacing == Pacing::Slices ? ChosenLimit("FORMULON_SEARCH_SLICE_PLACES", UINT32_MAX) : std::nullopt)
        , m_sliceEnd(std::chrono::steady_clock::now() + Slice)
    {
    }

    // A try begins in the stretch of the subject from begin to end (the places the callout tells
    // count from begin): a slice ends only past the search's start, so that each search gets on,
    // and never at the end of the whole text (lastStretch), where a pause could not be told from
    // the search's end.
    void From(size_t begin, PCRE2_SIZE end, bool lastStretch)
    {
        m_latest.reset();
        m_begin = begin;
        m_noPauseAt = lastStretch ? end : std::numeric_limits<PCRE2_SIZE>::max();
    }
    // The place the latest try of the engine started from, when the callout told it.
    std::optional<PCRE2_SIZE> Latest() const { return m_latest; }
    // The slice ended at Latest(); else a try that the callout ended was stopped.
    bool Paused() const { return m_paused; }

    // Whether block is the callout the pattern begins with.
    static bool IsAtStart(const pcre2_callout_block* block)
    {
        return block->callout_number == CalloutNumber && block->pattern_position == std::char_traits<wchar_t>::length(Callout);
    }
    int AtStart(const pcre2_callout_block* block) { return GoOnFrom(block->start_match) ? 0 : PCRE2_ERROR_CALLOUT; }

private:
    static constexpr std::chrono::milliseconds Slice { 25 };
    // Places between two looks: a place costs the engine some tens of nanoseconds, a look at the
    // clock about as much, and a place tried up to the match limit some milliseconds.
    static constexpr uint32_t PlacesPerLook = 64;

    bool GoOnFrom(PCRE2_SIZE place) noexcept
    {
        m_latest = place;
        if (++m_places < m_slicePlaces.value_or(PlacesPerLook))
            return true;
        if (m_pacing == Pacing::ScriptStop) {
            m_places = 0;
            try {
                return RunningScriptKeepGoing();
            } catch (...) {
                return false; // nothing may pass through the engine
            }
        }
        if (m_begin + place <= m_from || place == m_noPauseAt)
            return true; // the count stays due: the slice ends at the next place it may
        m_places = 0;
        m_paused = m_slicePlaces || std::chrono::steady_clock::now() >= m_sliceEnd;
        return !m_paused;
    }

    Pacing m_pacing;
    size_t m_from;
    std::optional<uint32_t> m_slicePlaces;
    std::chrono::steady_clock::time_point m_sliceEnd;
    uint32_t m_places = 0;
    size_t m_begin = 0;
    PCRE2_SIZE m_noPauseAt = 0;
    std::optional<PCRE2_SIZE> m_latest;
    bool m_paused = false;
};

// The callouts a searched pattern is wrapped in; the pattern's own callouts go on.
int OnCallout(pcre2_callout_block* block, void* attempts)
{
    if (Attempts::IsAtStart(block))
        return static_cast<Attempts*>(attempts)->AtStart(block);
    return RefuseEmptyInsideLineBreak(block);
}

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackDeleter {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

class RegExp final : public RuntimeObject, public IRegExpPositions {
public:
    RegExp() : RuntimeObject(L"IRegExp2")
    {
        AddMember(L"Pattern", DISPID_REGEXP_PATTERN, [this](Call& c) {
            if (c.IsPut()) {
                std::wstring pattern;
                if (HRESULT hr = c.Text(c.Count() - 1, pattern); FAILED(hr))
                    return hr;
                m_pattern = pattern;
                m_code.reset();
                return S_OK;
            }
            return c.ReturnText(m_pattern);
        });
        AddFlag(L"IgnoreCase", DISPID_REGEXP_IGNORECASE, m_ignoreCase);
        AddFlag(L"Global", DISPID_REGEXP_GLOBAL, m_global);
        AddFlag(L"Multiline", DISPID_REGEXP_MULTILINE, m_multiline);
        AddMember(L"Execute", DISPID_REGEXP_EXECUTE, [this](Call& c) { return Building(c, [&] { return Execute(c); }); },
                  {L"sourceString"});
        AddMember(L"Test", DISPID_REGEXP_TEST, [this](Call& c) {
            std::wstring subject;
            if (HRESULT hr = c.Text(0, subject); FAILED(hr))
                return hr;
            bool found = false;
            if (HRESULT hr = Matches(c, subject, false, [&](size_t, const PCRE2_SIZE*, uint32_t) { found = true; }); FAILED(hr))
                return hr;
            c.ReturnBool(found);
            return S_OK;
        }, {L"sourceString"});
        AddMember(L"Replace", DISPID_REGEXP_REPLACE, [this](Call& c) { return Building(c, [&] { return Replace(c); }); },
                  {L"sourceString", L"replaceVar"});
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return RuntimeObject::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return RuntimeObject::AddRef(); }
    ULONG Release() override { return RuntimeObject::Release(); }

    int Positions(std::wstring_view text, size_t from, bool all, bool lineBreakUnits, bool textGoesOn, RegExpStand stand,
                  size_t& resume, std::vector<std::pair<int, int>>& found, std::vector<std::pair<int, int>>* groups) override
    {
        return Search(text, from, all, lineBreakUnits, textGoesOn, stand, resume, Pacing::Slices, [&](size_t offset, const PCRE2_SIZE* ovector, uint32_t pairs) {
            found.emplace_back(static_cast<int>(offset + ovector[0]), static_cast<int>(ovector[1] - ovector[0]));
            if (!groups)
                return;
            for (uint32_t g = 1; g <= m_groups; ++g) {
                if (g < pairs && ovector[2 * g] != PCRE2_UNSET)
                    groups->emplace_back(static_cast<int>(offset + ovector[2 * g]), static_cast<int>(ovector[2 * g + 1] - ovector[2 * g]));
                else
                    groups->emplace_back(-1, 0);
            }
        });
    }

    size_t ContextBefore() override
    {
        if (Compile(true))
            return MinimumContext;
        // The engine tells the longest lookbehind; one nested in another starts where that one reaches.
        return MinimumContext + static_cast<size_t>(m_lookbehind) * m_lookbehindDepth;
    }

    int GroupCount() override { return Compile(m_codeForLines) ? 0 : static_cast<int>(m_groups); }

    int PatternError(std::wstring& reason, size_t& offset) override
    {
        const int error = Compile(m_codeForLines);
        if (error) {
            PCRE2_UCHAR32 message[256] {};
            pcre2_get_error_message(m_compileError, message, std::size(message));
            reason.assign(reinterpret_cast<const wchar_t*>(message));
            offset = m_compileErrorOffset;
        }
        return error;
    }

private:
    void* QueryExtraInterface(REFIID riid) override
    {
        return riid == IID_IRegExpPositions ? static_cast<IRegExpPositions*>(this) : RuntimeObject::QueryExtraInterface(riid);
    }

    void AddFlag(const wchar_t* name, DISPID id, bool& flag)
    {
        AddMember(name, id, [this, &flag](Call& c) {
            if (c.IsPut()) {
                bool value;
                if (HRESULT hr = c.Flag(c.Count() - 1, value); FAILED(hr))
                    return hr;
                if (value != flag)
                    m_code.reset();
                flag = value;
                return S_OK;
            }
            c.ReturnBool(flag);
            return S_OK;
        });
    }

    // 0, or the number of the error the pattern raises. For a text editor's lines (lineBreakUnits)
    // a line break (CR LF, LF or a lone CR, and nothing else) is one unit for ^, $ and empty matches: ^ also matches after a line
    // break that ends the text (the empty last line is a line too), ^ and $ never hold between a
    // CR and its LF, and an empty match there gives way to the pattern's next way (a callout at
    // the pattern's end refuses it). A pattern that cannot be so rewritten (a start-of-pattern
    // setting, a comment that runs to its end) keeps the search's own check, which moves on to
    // the next start. A pattern with \G has a second code, wrapped alike, in which \G never holds,
    // for a script's search as for lines.
    int Compile(bool lineBreakUnits = false)
    {
        if (m_code && m_codeForLines == lineBreakUnits)
            return 0;
        m_code.reset();
        m_codeWithoutG.reset();
        m_codeForLines = lineBreakUnits;
        std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
        // A text editor's lines end where the program's lines do (platform/base/LineBreaks.h: CR LF,
        // LF or a lone CR, PCRE2's "any CRLF"), for ^, $, \Z, . and \R alike; a script's at any of
        // Unicode's line ends.
        pcre2_set_newline(context.get(), lineBreakUnits ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_ANY);
        if (lineBreakUnits)
            pcre2_set_bsr(context.get(), PCRE2_BSR_ANYCRLF);
        pcre2_set_parens_nest_limit(context.get(), 200);
        // Searches run on valid stretches of text only (see Search), so the UTF check is left to them.
        uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY;
        if (m_ignoreCase)
            options |= PCRE2_CASELESS;
        if (m_multiline)
            options |= PCRE2_MULTILINE;
        if (lineBreakUnits)
            options |= PCRE2_ALT_CIRCUMFLEX;
        auto compile = [&](const std::wstring& pattern, int& error, PCRE2_SIZE& offset) {
            return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options, &error, &offset,
                                 context.get());
        };
        pcre2_code* code = compile(m_pattern, m_compileError, m_compileErrorOffset);
        if (!code) {
            switch (m_compileError) {
            case PCRE2_ERROR_QUANTIFIER_INVALID: return 5018;
            case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return 5019;
            case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return 5020;
            case PCRE2_ERROR_CLASS_RANGE_ORDER: return 5021;
            default: return vbs::kRegExpSyntax;
            }
        }
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &m_groups);
        m_lookbehindDepth = 1;
        m_startCallout = false;
        m_lineBreakCallout = false;
        // The pattern as searched: for lines rewritten (see RewriteForLines) and ended by the callout
        // that refuses an empty match inside a line break, and begun, where it can be, by the callout
        // that tells each place a match is tried from (see Attempts). \E ends a \Q quote left open at
        // the pattern's end, and is ignored elsewhere. A form the engine refuses, or that counts the
        // groups otherwise, is not taken.
        const PatternForLines forLines = RewriteForLines(m_pattern, lineBreakUnits);
        const auto wrapped = [&](bool startCallout, const std::wstring& pattern) -> pcre2_code* {
            int error = 0;
            PCRE2_SIZE offset = 0;
            pcre2_code* made = compile((startCallout ? std::wstring(Attempts::Callout) : L"") + L"(?:" + pattern + L"\\E)"
                                           + (lineBreakUnits ? LineBreakCalloutText : L""),
                                       error, offset);
            uint32_t groups = 0;
            if (made && (pcre2_pattern_info(made, PCRE2_INFO_CAPTURECOUNT, &groups) != 0 || groups != m_groups)) {
                pcre2_code_free(made);
                return nullptr;
            }
            return made;
        };
        for (const bool startCallout : { true, false }) {
            if (!startCallout && !lineBreakUnits)
                break;
            pcre2_code* made = wrapped(startCallout, forLines.lines);
            if (!made)
                continue;
            pcre2_code_free(code);
            code = made;
            m_startCallout = startCallout;
            m_lineBreakCallout = lineBreakUnits;
            if (lineBreakUnits)
                m_lookbehindDepth = std::max<size_t>(forLines.lookbehindDepth, 1);
            if (forLines.usesG)
                m_codeWithoutG.reset(wrapped(startCallout, forLines.withoutG));
            break;
        }
        // The compiled machine code tries a place several times faster than the interpreter, and
        // needs far less memory for a long repetition; where it cannot be made, the interpreter runs.
        for (pcre2_code* searched : { code, m_codeWithoutG.get() })
            if (searched)
                pcre2_jit_compile(searched, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
        m_code.reset(code);
        pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &m_lookbehind);
        return 0;
    }

    // Calls found(offset, ovector, pairs) for the first match that starts at from or later, or every
    // such match when all is set, the ovector counting from offset in subject. With lineBreakUnits a
    // line end is one unit for ^, $ and empty matches (see Compile). stand tells where the search of
    // the whole text stands at from (see RegExpStand): \G holds there, and after an empty match
    // only a non-empty match may start at its place; the search then moves on one character (a CR
    // LF as one), where \G holds no longer. With textGoesOn the subject is the start of a longer
    // text: the search stops at the first match more text could change or that ends at the
    // subject's end, and resume takes where that match's attempt began (else the subject's end).
    // A code unit no UTF-32 text holds (a lone surrogate) is a barrier no match crosses and no line
    // end: the stretches between such units are searched as texts of their own, each checked
    // once, so that a global search stays linear in the subject (the engine's own check would read
    // the rest of it at every match); the search never stands at a stretch's start for having
    // reached it. Each place a match is tried from is bounded by the engine's limits, sized to the
    // subject: where a try goes past them, the search ends there (resume takes the place) with
    // kOutOfStackSpace, the pattern needing too much backtracking; no other answer is taken in its
    // stead. The pacing asks every so many places whether to go on (see Attempts). 0, or the
    // number of the error that ended the search.
    template<typename Found>
    int Search(std::wstring_view subject, size_t from, bool all, bool lineBreakUnits, bool textGoesOn, RegExpStand stand,
               size_t& resume, Pacing pacing, Found found)
    {
        resume = subject.size();
        if (int error = Compile(lineBreakUnits))
            return error;
        std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
            pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
        std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(pcre2_match_context_create(nullptr));
        // Room for a repetition over the whole subject (some tens of bytes a character), within bounds.
        const size_t room = std::clamp<size_t>(subject.size() * 64, size_t(1) << 20, size_t(256) << 20);
        pcre2_set_match_limit(context.get(), 1'000'000);
        pcre2_set_depth_limit(context.get(), static_cast<uint32_t>(std::max<size_t>(10'000, subject.size())));
        pcre2_set_heap_limit(context.get(), static_cast<uint32_t>(room / 1024));
        // The machine code's own stack, made the first time a try needs more than the engine's few kilobytes.
        std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jitStack;
        Attempts attempts(pacing, from);
        if (m_startCallout || m_lineBreakCallout)
            pcre2_set_callout(context.get(), OnCallout, &attempts);
        const auto invalid = [](wchar_t unit) {
            const auto value = static_cast<uint32_t>(unit);
            return (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
        };
        // Where \G holds (where the search stands), and the place of an empty match just found.
        constexpr size_t Nowhere = std::numeric_limits<size_t>::max();
        size_t stands = stand != RegExpStand::BeforeFrom ? from : Nowhere;
        size_t afterEmpty = stand == RegExpStand::AfterEmptyMatch ? from : Nowhere;
        for (size_t begin = 0; begin <= subject.size();) {
            const size_t to = std::find_if(subject.begin() + begin, subject.end(), invalid) - subject.begin();
            if (to < from) {
                begin = to + 1;
                continue;
            }
            const auto text = reinterpret_cast<PCRE2_SPTR>(subject.data() + begin);
            const PCRE2_SIZE length = to - begin;
            // The last stretch of a window ends where more text follows: a match that reaches it is partial.
            const uint32_t atEnd = to < subject.size() ? PCRE2_NOTEOL : textGoesOn ? PCRE2_PARTIAL_HARD : 0;
            const uint32_t options = PCRE2_NO_UTF_CHECK | (begin > 0 ? PCRE2_NOTBOL : 0) | atEnd;
            for (PCRE2_SIZE start = std::max(from, begin) - begin; start <= length;) {
                if (RunningScriptStopRequested())
                    return 0;
                const bool gHolds = stands == begin + start;
                const bool nonEmptyHere = afterEmpty == begin + start;
                const pcre2_code* code = gHolds || !m_codeWithoutG ? m_code.get() : m_codeWithoutG.get();
                attempts.From(begin, length, to == subject.size());
                const uint32_t tried = options | (nonEmptyHere ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0);
                int rc = pcre2_match(code, text, length, start, tried, data.get(), context.get());
                if (rc == PCRE2_ERROR_JIT_STACKLIMIT && !jitStack) {
                    jitStack.reset(pcre2_jit_stack_create(32 * 1024, room, nullptr));
                    if (jitStack) {
                        pcre2_jit_stack_assign(context.get(), nullptr, jitStack.get());
                        attempts.From(begin, length, to == subject.size());
                        rc = pcre2_match(code, text, length, start, tried, data.get(), context.get());
                    }
                }
                if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
                    || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
                    resume = begin + attempts.Latest().value_or(start);
                    return vbs::kOutOfStackSpace;
                }
                if (rc == PCRE2_ERROR_CALLOUT) {
                    // Stopped, or paused at a place from which the search goes on.
                    if (attempts.Paused())
                        resume = begin + *attempts.Latest();
                    return 0;
                }
                if (rc == PCRE2_ERROR_PARTIAL) {
                    resume = begin + pcre2_get_startchar(data.get());
                    return 0;
                }
                if (rc < 0) {
                    if (!nonEmptyHere)
                        break;
                    // No non-empty match where the empty one was: on by one character.
                    afterEmpty = Nowhere;
                    start += InsideLineBreak(text, length, start + 1) ? 2 : 1;
                    continue;
                }
                const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
                if (lineBreakUnits && ovector[0] == ovector[1] && InsideLineBreak(text, length, ovector[0])) {
                    start = ovector[0] + 1; // a pattern the callout could not end
                    continue;
                }
                if (textGoesOn && begin + ovector[1] == subject.size()) {
                    resume = begin + pcre2_get_startchar(data.get()); // what follows may take it further, or find it again
                    return 0;
                }
                found(begin, ovector, pcre2_get_ovector_count(data.get()));
                stands = begin + ovector[1];
                afterEmpty = ovector[1] == ovector[0] ? stands : Nowhere;
                start = ovector[1];
                if (!all) {
                    resume = begin + start;
                    return 0;
                }
            }
            begin = to + 1;
        }
        return 0;
    }

    // Calls found(offset, ovector, pairs) as Search does for the first match, or every match when
    // all is set, as scripts search; FAILED after raising the error that ended the search. What
    // found throws ends the search and goes on to the caller.
    template<typename Found>
    HRESULT Matches(Call& c, const std::wstring& subject, bool all, Found found)
    {
        size_t resume = 0;
        const int error = Search(subject, 0, all, false, false, RegExpStand::AtFrom, resume, Pacing::ScriptStop, found);
        if (error)
            return c.Raise(error, vbs::ErrorText(error), vbs::kRuntimeErrorSource);
        // A search the script's stop ended fails: what it found so far is no answer.
        return RunningScriptStopRequested() ? E_ABORT : S_OK;
    }

    // The match Search found, as scripts see it.
    MatchData MatchAt(std::wstring_view subject, size_t offset, const PCRE2_SIZE* ovector, uint32_t pairs) const
    {
        MatchData m;
        m.firstIndex = static_cast<LONG>(offset + ovector[0]);
        m.value = subject.substr(offset + ovector[0], ovector[1] - ovector[0]);
        for (uint32_t g = 1; g <= m_groups; ++g) {
            if (g < pairs && ovector[2 * g] != PCRE2_UNSET)
                m.groups.emplace_back(subject.substr(offset + ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]));
            else
                m.groups.emplace_back(std::nullopt);
        }
        return m;
    }

    // Runs a member that builds a text or a collection for the script: what ends the build (the
    // limits the result meets, the script's stop, the system's memory) is the call's failure.
    template<typename Body>
    static HRESULT Building(Call& c, Body body)
    {
        try {
            return body();
        } catch (const vbs::ScriptError& e) {
            return c.Raise(e.number, e.description, vbs::kRuntimeErrorSource);
        } catch (const vbs::ScriptInterrupted&) {
            return E_ABORT;
        } catch (const std::bad_alloc&) {
            return c.Raise(vbs::kOutOfMemory, vbs::ErrorText(vbs::kOutOfMemory), vbs::kRuntimeErrorSource);
        }
    }

    // The collection of matches, each held against the script's memory as it is found.
    HRESULT Execute(Call& c)
    {
        std::wstring subject;
        if (HRESULT hr = c.Text(0, subject); FAILED(hr))
            return hr;
        auto matches = ComPtr<ValueCollection>::Adopt(new ValueCollection(L"IMatchCollection2"));
        vbs::GrowthGuard guard;
        size_t count = 0;
        HRESULT hr = Matches(c, subject, m_global, [&](size_t offset, const PCRE2_SIZE* ovector, uint32_t pairs) {
            guard.Item(++count);
            auto match = ComPtr<Match>::Adopt(new Match(MatchAt(subject, offset, ovector, pairs)));
            match->Hold(guard.ChargeItem(match->Footprint() + sizeof(VARIANT)));
            matches->Append(ObjectVariant(match.Detach()));
        });
        if (FAILED(hr))
            return hr;
        c.Return(ObjectVariant(matches.Detach()));
        return S_OK;
    }

    // The subject with each match replaced, built as the matches are found.
    HRESULT Replace(Call& c)
    {
        std::wstring subject, replacement;
        if (HRESULT hr = c.Text(0, subject); FAILED(hr))
            return hr;
        if (HRESULT hr = c.Text(1, replacement); FAILED(hr))
            return hr;
        vbs::TextBuilder out;
        const auto append = [&](std::wstring_view piece) { out.Append(piece); };
        const std::wstring_view text = subject;
        size_t position = 0;
        std::vector<std::optional<std::wstring_view>> groups;
        HRESULT hr = Matches(c, subject, m_global, [&](size_t offset, const PCRE2_SIZE* ovector, uint32_t pairs) {
            const size_t start = offset + ovector[0], end = offset + ovector[1];
            groups.assign(m_groups, std::nullopt);
            for (uint32_t g = 1; g <= m_groups && g < pairs; ++g) {
                if (ovector[2 * g] != PCRE2_UNSET)
                    groups[g - 1] = text.substr(offset + ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]);
            }
            out.Append(text.substr(position, start - position));
            ExpandRegExpReplacement(replacement, text, start, end - start, groups, append);
            position = end;
        });
        if (FAILED(hr))
            return hr;
        out.Append(text.substr(position));
        return c.ReturnText(out.text());
    }

    std::wstring m_pattern;
    bool m_ignoreCase = false;
    bool m_global = false;
    bool m_multiline = false;
    std::unique_ptr<pcre2_code, CodeDeleter> m_code;
    std::unique_ptr<pcre2_code, CodeDeleter> m_codeWithoutG; // for lines, with \G that never holds
    bool m_codeForLines = false; // m_code was compiled for Positions with lineBreakUnits
    bool m_startCallout = false;     // m_code begins with the callout Attempts sees
    bool m_lineBreakCallout = false; // ...and ends with the line break callout (rewritten for lines)
    size_t m_lookbehindDepth = 1; // how deeply the lookbehinds of m_code nest
    uint32_t m_groups = 0;  // the pattern's capturing groups
    uint32_t m_lookbehind = 0; // the longest lookbehind of m_code, in characters
    int m_compileError = 0; // the engine's error of the last compile that failed, and where
    PCRE2_SIZE m_compileErrorOffset = 0;
    // Every search may look one character back (\b, ^), two across a CR LF.
    static constexpr size_t MinimumContext = 2;
};

} // namespace

void ExpandRegExpReplacement(std::wstring_view replacement, std::wstring_view subject, size_t matchStart, size_t matchLength,
                             const std::vector<std::optional<std::wstring_view>>& groups,
                             const std::function<void(std::wstring_view)>& append)
{
    matchStart = std::min(matchStart, subject.size());
    const size_t matchEnd = std::min(matchStart + matchLength, subject.size());
    size_t literal = 0; // where the replacement's own characters not yet appended begin
    const auto expand = [&](size_t at, size_t used, std::wstring_view text) {
        append(replacement.substr(literal, at - literal));
        append(text);
        literal = at + used;
    };
    for (size_t i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement[i] != L'$')
            continue;
        const wchar_t next = replacement[i + 1];
        if (next == L'$') {
            expand(i, 2, L"$");
            ++i;
        } else if (next == L'&') {
            expand(i, 2, subject.substr(matchStart, matchEnd - matchStart));
            ++i;
        } else if (next == L'`') {
            expand(i, 2, subject.substr(0, matchStart));
            ++i;
        } else if (next == L'\'') {
            expand(i, 2, subject.substr(matchEnd));
            ++i;
        } else if (next >= L'0' && next <= L'9') {
            size_t group = next - L'0';
            size_t used = 1;
            if (i + 2 < replacement.size() && replacement[i + 2] >= L'0' && replacement[i + 2] <= L'9') {
                size_t two = group * 10 + (replacement[i + 2] - L'0');
                if (two >= 1 && two <= groups.size()) {
                    group = two;
                    used = 2;
                }
            }
            // A $ before a group the pattern lacks stands for itself.
            if (group >= 1 && group <= groups.size()) {
                expand(i, 1 + used, groups[group - 1].value_or(std::wstring_view()));
                i += used;
            }
        }
    }
    append(replacement.substr(literal));
}

std::wstring ExpandRegExpReplacement(std::wstring_view replacement, std::wstring_view subject, size_t matchStart,
                                     size_t matchLength, const std::vector<std::optional<std::wstring_view>>& groups)
{
    std::wstring out;
    ExpandRegExpReplacement(replacement, subject, matchStart, matchLength, groups, [&](std::wstring_view piece) { out += piece; });
    return out;
}

IDispatch* CreateRegExp()
{
    return new RegExp;
}
