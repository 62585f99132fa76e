#pragma once
// The text of a replace-all, built in one pass: a piece of the editor's text with every match
// put in its replacement's place, so that the model takes the change of the piece as one edit.
// A big text goes in blocks of whole lines, so that it is never copied whole.

#include "editor/EditBuffer.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A place where the piece and its text agree, so that the parts on either side may be written
// apart: the offsets in both, the same places as (line, column) from their start, and how many
// matches were replaced before it.
struct EditReplaceAllCut {
    size_t piece = 0;
    size_t text = 0;
    SECEditLineCol inPiece;
    SECEditLineCol inText;
    int replacedBefore = 0;
};

struct EditReplaceAllText {
    std::wstring text;     // the piece with the replacements made
    std::vector<EditReplaceAllCut> cuts; // in order; the last at the ends of both
    int replaced = 0;      // how many matches were replaced
    int endOfLast = 0;     // where the last replacement ends in text
    bool lineTooLong = false; // stopped at a match whose line would grow too wide
    bool cancelled = false;   // stopped because keepGoing said so; text is then incomplete
};

// How wide a line may be, in display columns with tabs of tab columns.
struct EditLineWidthLimit {
    int tab = 1;
    long long maximum = 0;
};

// A run of matches replaced as one piece: matches [first, last), which lie on the lines
// [firstLine, lastLine]; start is the offset of firstLine.
struct EditReplaceAllBlock {
    size_t first = 0;
    size_t last = 0;
    int firstLine = 0;
    int lastLine = 0;
    int start = 0;
};

// Splits the matches (in order, none overlapping) into blocks of whole lines, each as long as
// blockChars allows but holding at least one match, and every match of a line in one block. With
// groups, a match's lines reach as far as its groups too (a lookahead's or lookbehind's), so that
// its block holds the text of its replacement.
std::vector<EditReplaceAllBlock> SplitReplaceAllBlocks(ISECEditBuffer& buffer, const std::vector<EditMatch>& matches, int blockChars,
                                                       const EditMatchGroups* groups = nullptr);

// Replaces the matches (offsets into piece, in order, none overlapping) of a piece that starts
// and ends at line bounds, in time linear in the piece. Stops before the first match whose line,
// with the replacements before it made, would be wider than the limit; the rest of the piece stays
// as it is. Asks keepGoing every so many characters and stops, cancelled, when it says no. Cuts
// the piece about every cutEvery characters, between matches and never inside a line break, and
// around a stretch that long with no match.
// The matches' offsets count from pieceStart, the piece's place in the text, so that a block's
// matches are read where the search left them. replacement(piece, i) gives the text that takes the
// place of matches[i].
EditReplaceAllText BuildReplaceAllText(std::wstring_view piece, int pieceStart, std::span<const EditMatch> matches,
                                       const std::function<CString(std::wstring_view piece, size_t match)>& replacement,
                                       EditLineWidthLimit limit, const std::function<bool()>& keepGoing = {},
                                       size_t cutEvery = SIZE_MAX);

// One edit of a piece written in parts: the range of the piece it replaces, as (line, column)
// from the piece's start once the parts before it are written, and the part of the text it puts
// there, [from, to).
struct EditReplaceAllWrite {
    SECEditLineColPair range;
    size_t from = 0;
    size_t to = 0;
};

// The parts between the cuts that hold a replacement, in order: written one after the other, they
// change the piece into the text.
std::vector<EditReplaceAllWrite> ReplaceAllWrites(const EditReplaceAllText& replaced);
