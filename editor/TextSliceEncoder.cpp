#include "editor/TextSliceEncoder.h"

#include "editor/Edit.h"
#include "editor/EditBuffer.h"

#include <algorithm>

bool TextSliceEncoder::EncodeSlice()
{
    ISECEditBuffer* buffer = m_edit.GetBuffer();
    const int lastLine = m_edit.GetLastLine();
    if (m_done || !buffer || m_line > lastLine)
        return m_done = true;
    // Room for the whole text at once (no character takes more than three bytes but those beyond
    // the first plane): growing by doubling would copy what is encoded so far in a single slice.
    if (m_utf8.empty())
        m_utf8.reserve(3 * static_cast<std::size_t>(buffer->LineColToOffset(lastLine, buffer->GetLineLengthWithEnd(lastLine))));
    // The slice ends kSliceCharacters on, or at the end of the text; each line counts with its end.
    int endLine = m_line;
    int endColumn = m_column;
    for (int budget = kSliceCharacters;;) {
        const int rest = buffer->GetLineLengthWithEnd(endLine) - endColumn;
        if (rest >= budget || endLine == lastLine) {
            endColumn += std::min(rest, budget);
            break;
        }
        budget -= rest;
        ++endLine;
        endColumn = 0;
    }
    CString slice;
    if (m_edit.GetText(slice, m_line, m_column, endLine, endColumn))
        m_utf8 += slice.ToUtf8();
    m_line = endLine;
    m_column = endColumn;
    if (m_line == lastLine && m_column >= buffer->GetLineLengthWithEnd(lastLine))
        m_done = true;
    return m_done;
}
