#pragma once
// The storage of the editor's text: one character array with a gap at the place of the latest
// edit, so that typing moves only the characters between two edit points; a line index built on
// demand, a line ending at each line break (platform/base/LineBreaks.h: a CR LF, an LF or a lone
// CR); and the text search that find and replace use. The array holds a byte a character while
// every character is below U+0100 (most scripts), and is widened once for good when one is not.

#include "editor/EditPages.h"
#include "editor/EditTypes.h"
#include "platform/base/CString.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>


// One match of a search: its offset in the text and its length.
struct EditMatch {
    int offset = 0;
    int length = 0;
    friend bool operator==(const EditMatch&, const EditMatch&) = default;
};

// The groups of a regular expression's matches, kept beside them when a search asks for them:
// perMatch spans (offset, length) for each match in order, offset -1 for a group the match left
// unset.
struct EditMatchGroups {
    int perMatch = 0;
    std::vector<std::pair<int, int>> spans;
    std::span<const std::pair<int, int>> Of(size_t match) const
    {
        return { spans.data() + match * perMatch, static_cast<size_t>(perMatch) };
    }
};

// Where the search of the whole text stands when the search of a window goes on at from (\G holds
// where it stands, the end of the last match).
enum class EditSearchStands {
    AtFrom,          // at from
    AfterEmptyMatch, // at from, after an empty match there: a match from there is non-empty, else
                     // the search moves on one character (a CR LF as one) as a global search does
    BeforeFrom,      // before from: no match ended at from
};

// A regular-expression search over a window of the text. The find-and-replace layer installs a
// factory once a regular-expression engine exists; without one a pattern search finds nothing.
class IEditRegexSearch {
public:
    virtual ~IEditRegexSearch() = default;
    // False when the pattern cannot be searched for (no engine, or a pattern that does not compile).
    virtual bool Compile(const CString& pattern, bool matchCase) = 0;
    // Appends the first match in text[0, length) that starts at from or later, or when all every
    // such match, left to right and none overlapping (after an empty match the search moves on by
    // one character), and their groups to groups when given. What lies before from is context (^,
    // \b, lookbehind). A line break (CR LF, LF or a lone CR, nothing else) is one unit for ^, $ and
    // empty matches: none of them falls inside a CR LF, while a pattern that consumes characters
    // sees CR and LF as they are. stands tells where the search of the whole text stands (\G).
    // After an empty match the search tries a non-empty match at its place, then moves on one
    // character (a CR LF as one), where \G holds no longer. With textGoesOn the text goes on past length:
    // the search stops before the first match that what follows could change and returns where it
    // must go on with more text (length when every place up to the end is decided).
    virtual int Search(const wchar_t* text, int length, int from, bool all, bool textGoesOn, EditSearchStands stands,
                       std::vector<EditMatch>& matches, EditMatchGroups* groups = nullptr) = 0;
    // How many characters before its start a search may look at.
    virtual int ContextBefore() = 0;
    // Whether the last Search ended at the place it returned because the pattern needs too much
    // backtracking there: no match from that place on was decided.
    virtual bool GaveUp() const { return false; }
};
using EditRegexFactory = std::function<std::unique_ptr<IEditRegexSearch>()>;
// Installs the factory and returns the one it replaced.
EditRegexFactory SetEditRegexFactory(EditRegexFactory factory);

struct EditFindRequest {
    CString pattern;
    bool forward = true;
    bool wrap = false;
    bool matchCase = true;
    bool wholeWord = false;
    bool regularExpression = false;
    // A regular expression's search goes on after an empty match found at the start, as a global
    // search does after one.
    bool pastEmptyMatch = false;
};

class ISECEditBuffer {
public:
    virtual ~ISECEditBuffer() = default;
    // Inserts at the range's start (length -1: up to the terminating zero) and sets the range's
    // end to the end of the inserted text.
    virtual BOOL InsertText(SECEditLineColPair& range, const wchar_t* text, int length) = 0;
    virtual BOOL DeleteText(const SECEditLineColPair& range) = 0;
    virtual int GetLineCount() const = 0;
    virtual int GetLineLengthWithEnd(int line) = 0;
    virtual int GetLineLength(int line) = 0;
    // An end of (-1, -1) means the end of the start line with its line end.
    virtual BOOL GetText(CString& text, int startLine, int startCol, int endLine, int endCol) = 0;
    // The characters of the range (null and -1 for an invalid range); valid until the next call.
    virtual int GetTextPointer(const wchar_t*& text, int startLine, int startCol, int endLine, int endCol) = 0;
    virtual void Clear() = 0;
    // The character at the offset; 0 outside the text.
    virtual wchar_t GetCharAt(int offset) const = 0;
    virtual int LineColToOffset(int line, int column) = 0;
    virtual BOOL OffsetToLineCol(int offset, int& line, int& column) = 0;
    // The length of the match (> 0; 1 for an empty match, which sets empty) with its first
    // character in (line, column), else 0. A stop of (-1, -1) means the start. keepGoing, when
    // given, is asked between pieces of a regular expression's search; once it answers false, the
    // search ends finding nothing.
    virtual int Find(int startLine, int startCol, int& line, int& column, const EditFindRequest& request,
                     int stopLine = -1, int stopCol = -1, bool* empty = nullptr, const std::function<bool()>& keepGoing = {}) = 0;
    // Every match lying wholly inside the offsets from to to (an empty one at either), left to right and none overlapping,
    // in one pass over the text (the request's direction and wrap do not apply). A regular
    // expression may match empty text, which gives a match of length 0. keepGoing, when given, is
    // asked between pieces of the text; once it answers false, the matches found so far return.
    // groups, when given, takes a regular expression's groups of the matches.
    virtual std::vector<EditMatch> FindAll(int from, int to, const EditFindRequest& request,
                                           const std::function<bool()>& keepGoing = {}, EditMatchGroups* groups = nullptr) = 0;
    // Appends the text to bytes: UTF-16LE with the mark FF FE, or UTF-8 with its stray bytes as read.
    virtual BOOL Save(std::string& bytes, BOOL unicode) = 0;
    // Where the last regular-expression search (Find or FindAll) gave up, as an offset in the text,
    // because the pattern needs too much backtracking there; -1 when it did not. Such a search
    // decided nothing from there on: what it returned is no answer.
    virtual int RegexGaveUpAt() const { return -1; }
};

class SECEditBlockBuffer : public ISECEditBuffer {
public:
    static constexpr int GrowthStep = 32000;
    static constexpr int WritePiece = 256000;
    static constexpr int RegexChunk = 256000;
    // A pointer asked for into more narrow characters than this widens the whole array.
    static constexpr int WidenedPieceLimit = 1 << 19;

    SECEditBlockBuffer() { Clear(); }

    BOOL InsertText(SECEditLineColPair& range, const wchar_t* text, int length) override;
    BOOL DeleteText(const SECEditLineColPair& range) override;
    int GetLineCount() const override { return m_nLineCount; }
    int GetLineLengthWithEnd(int line) override;
    int GetLineLength(int line) override;
    BOOL GetText(CString& text, int startLine, int startCol, int endLine, int endCol) override;
    int GetTextPointer(const wchar_t*& text, int startLine, int startCol, int endLine, int endCol) override;
    void Clear() override;
    wchar_t GetCharAt(int offset) const override { return At(offset); }
    int LineColToOffset(int line, int column) override;
    BOOL OffsetToLineCol(int offset, int& line, int& column) override;
    int Find(int startLine, int startCol, int& line, int& column, const EditFindRequest& request,
             int stopLine = -1, int stopCol = -1, bool* empty = nullptr, const std::function<bool()>& keepGoing = {}) override;
    std::vector<EditMatch> FindAll(int from, int to, const EditFindRequest& request,
                                   const std::function<bool()>& keepGoing = {}, EditMatchGroups* groups = nullptr) override;
    BOOL Save(std::string& bytes, BOOL unicode) override;
    int RegexGaveUpAt() const override { return m_regexGaveUpAt; }

    // True when the characters around text[offset, offset + length) are delimiters or line bounds.
    bool IsWholeWord(int offset, int length);
    static bool IsWordDelimiter(wchar_t ch);

    int GetTextLength() const { return static_cast<int>(StoredLength()) - GapLength(); }
    // Whether the array holds a wchar_t a character (else a byte).
    bool IsWide() const { return m_bWide; }
    // The size of the windows a regular-expression search takes at once (RegexChunk, or fewer where
    // FORMULON_REPLACE_ALL_BLOCK chooses them, unless set; a match that needs more sees more).
    void SetRegexChunk(int characters) { m_regexChunk = std::max(characters, 1); }
    // Lets the loader size the array once instead of growing it piece by piece, with the gap the
    // first edits after the load take.
    void Reserve(size_t characters);

private:
    struct LineInfo {
        int start;
        int length; // without line end; -1 until measured
    };

    bool IndexLine(int line);
    // The lines after line are indexed again when next asked for.
    void ForgetLinesAfter(int line);
    // After length characters of text went in at (line, column): the line's length, kept when it
    // is known and the text adds no line end before it.
    void KeepLengthAcross(int line, int column, const wchar_t* text, int length);
    // The offsets of a range given as GetText takes it, in order; false when it is no place in the text.
    bool RangeOffsets(int startLine, int startCol, int endLine, int endCol, int& from, int& to);
    int FindInRange(int from, int to, bool forward, const EditFindRequest& request);
    // The first match of a regular expression that starts at from or later, wrapping round (with
    // the request's wrap) to those that start before from; its offset, or -1.
    // With the request's pastEmptyMatch, the search goes on after an empty match found at from.
    int FindRegex(int from, const EditFindRequest& request, int& matchLength, const std::function<bool()>& keepGoing);
    // Runs search over the text from `from` on, a window of it at a time, with the context before
    // that the pattern may look at: each(matches, groups, offset) takes the matches and groups of a
    // window, at offsets from offset in the text, and answers whether to go on. A match that needs
    // to see past a window's end is searched again in a longer one, so that the search sees the whole
    // text; it goes on after an empty match found at from when pastEmptyMatch. keepGoing, when
    // given, is asked between windows. Stops past the offset last, and where
    // the search gives up (RegexGaveUpAt).
    template <typename Each>
    void SearchRegexWindows(IEditRegexSearch& search, int from, bool pastEmptyMatch, int last, bool all, EditMatchGroups* groups, Each each,
                            const std::function<bool()>& keepGoing = {});
    // Drops a big wide copy that Contiguous made.
    void ReleaseWidened();
    template <typename Char>
    bool MatchAt(const Char* text, int offset, const EditFindRequest& request);

    // The gap: text offsets below m_gapStart are stored as they are, the others m_gap later.
    int GapLength() const { return m_gapEnd - m_gapStart; }
    size_t StoredLength() const { return m_bWide ? m_wide.size() : m_narrow.size(); }
    // Calls use(array) with the array that holds the characters.
    template <typename Use>
    decltype(auto) WithArray(Use use) { return m_bWide ? use(m_wide) : use(m_narrow); }
    template <typename Use>
    decltype(auto) WithArray(Use use) const { return m_bWide ? use(m_wide) : use(m_narrow); }
    // Moves the characters into the wide array.
    void Widen();
    // The characters [from, to) of the array as one piece, moving the gap out of the way when it
    // lies inside.
    template <typename Array>
    const typename Array::value_type* Piece(Array& array, int from, int to);
    template <typename Char>
    int FindInPiece(const Char* range, int from, int to, bool forward, const EditFindRequest& request);
    wchar_t At(int offset) const;
    void MoveGap(int offset);
    void EnsureGap(int length);
    // The gap to open for length more characters: in proportion to the text, so that a run of
    // edits that grows a big text copies it rarely.
    int GapToOpen(int length) const { return std::max({ length, GrowthStep, GetTextLength() / 8 }); }
    // The characters [from, to) as one wide piece: the array itself when it is wide, else a copy.
    const wchar_t* Contiguous(int from, int to);
    // The offset of the first of the characters at or after from, or the text's length.
    template <typename Predicate>
    int FindForward(int from, Predicate isWanted) const;

    EditPagedVector<unsigned char> m_narrow; // the characters while every one is below U+0100
    EditPagedVector<wchar_t> m_wide;         // the characters once one is not
    bool m_bWide = false;
    std::vector<wchar_t> m_widened;      // what Contiguous hands out of the narrow array
    int m_gapStart = 0;
    int m_gapEnd = 0;
    EditPagedVector<LineInfo> m_lines;
    int m_nKnownLines = 1;
    int m_nLineCount = 1;
    int m_regexChunk = 0; // 0: RegexChunk, or as the environment chooses
    int m_regexGaveUpAt = -1;
};
