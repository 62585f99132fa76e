#pragma once
// Encodes a text model to UTF-8 a slice at a time, so that a copy of a script of any size can be
// made on the window's thread in steps of bounded cost, between the keys and the paints. The text
// must not change between two slices: whoever drives it starts anew after a change.

#include <string>

class SECEdit;

class TextSliceEncoder {
public:
    // Characters encoded by one slice: a few milliseconds of work at most.
    static constexpr int kSliceCharacters = 1 << 16;

    explicit TextSliceEncoder(SECEdit& edit) : m_edit(edit) {}

    // Encodes the next slice; true once the whole text is encoded.
    bool EncodeSlice();
    // The UTF-8 text encoded so far, left empty.
    std::string Take() { return std::move(m_utf8); }

private:
    SECEdit& m_edit;
    int m_line = 0;
    int m_column = 0;
    bool m_done = false;
    std::string m_utf8;
};
