/*
 * Turns script source text into a flat vector of tokens that always ends with an End token;
 * Tokenize builds a fresh Lexer for each call and runs it once. Run walks the text through m_pos,
 * skips blanks while noting them in the next token's spaceBefore, stamps each token with its line
 * and column, and picks a reader from the first character; each reader advances m_pos past what it
 * consumed and fills the token. m_line and m_lineStart change only in NewLine, which runs at every
 * line break, including one swallowed by a continuation, and columns are offsets from m_lineStart.
 * Comments are dropped up to the break, which still becomes a Newline token. Errors throw a
 * compile ScriptError that points at the start of the offending text.
 */
#include "platform/script/VbsLexer.h"

#include "platform/base/LineBreaks.h"
#include "platform/script/VbsErrors.h"

#include <cmath>
#include <cwctype>

namespace vbs {

namespace {

class Lexer {
public:
    // Only a view is kept, so the text must outlive the Lexer.
    explicit Lexer(std::wstring_view text) : m_text(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        // Reset as each token starts, so it records only the blanks directly before that token.
        bool space = false;
        while (m_pos < m_text.size()) {
            wchar_t c = m_text[m_pos];
            // The no-break space (0xA0) counts as a blank; line breaks are never blanks here.
            if (c == L' ' || c == L'\t' || c == 0xA0 || c == L'\f' || c == L'\v') {
                ++m_pos;
                space = true;
                continue;
            }
            Token token;
            token.line = m_line;
            // Lines and columns both count from 0.
            token.column = static_cast<int>(m_pos - m_lineStart);
            token.spaceBefore = space;
            space = false;
            // A break of more than one character is consumed whole and yields a single Newline
            // token.
            if (const size_t lineBreak = linebreak::LengthAt(m_text, m_pos)) {
                m_pos += lineBreak;
                NewLine();
                token.kind = Tok::Newline;
            } else if (c == L'\'') {
                // Only the comment text is dropped; the break after it is left for the next pass
                // to emit as Newline.
                SkipToLineEnd();
                continue;
            } else if (c == L'_' && IsContinuation()) {
                continue;
            } else if (c == L':') {
                ++m_pos;
                token.kind = Tok::Colon;
            } else if (c == L'"') {
                ReadString(token);
            } else if (c == L'#') {
                ReadDate(token);
            } else if (std::iswdigit(c) || (c == L'.' && m_pos + 1 < m_text.size() && std::iswdigit(m_text[m_pos + 1]))) {
                ReadNumber(token);
            } else if (c == L'&' && StartsRadixNumber()) {
                ReadRadixNumber(token);
            } else if (std::iswalpha(c) || c == L'[') {
                ReadName(token);
                // "[rem]" stays a name because the first character was a bracket.
                if (token.lower == L"rem" && c != L'[' && !FollowsDot(tokens, token)) {
                    SkipToLineEnd();
                    continue;
                }
            } else {
                ReadPunct(token);
            }
            tokens.push_back(std::move(token));
        }
        // The End token's position lies just past the last character, so errors at the end of
        // input have a place to point.
        Token end;
        end.kind = Tok::End;
        end.line = m_line;
        end.column = static_cast<int>(m_pos - m_lineStart);
        tokens.push_back(std::move(end));
        return tokens;
    }

private:
    // The column comes from at rather than m_pos, so it marks where the bad literal began.
    [[noreturn]] void Fail(int number, size_t at)
    {
        ScriptError e{number, ErrorText(number), kCompileErrorSource};
        e.line = m_line;
        e.column = static_cast<int>(at - m_lineStart);
        e.compile = true;
        throw e;
    }

    // "&h1F" and "&o17" are numbers, but in "a &hi" the "&" joins a and the name hi.
    bool StartsRadixNumber() const
    {
        if (m_pos + 1 >= m_text.size())
            return false;
        wchar_t marker = static_cast<wchar_t>(std::towlower(m_text[m_pos + 1]));
        // A digit right after "&" is octal without a marker ("&17").
        if (std::iswdigit(marker))
            return true;
        if ((marker != L'h' && marker != L'o') || m_pos + 2 >= m_text.size())
            return false;
        wchar_t digit = static_cast<wchar_t>(std::towlower(m_text[m_pos + 2]));
        return marker == L'h' ? std::iswxdigit(digit) != 0 : (digit >= L'0' && digit <= L'7');
    }

    // "obj.Rem" names a member; only a "Rem" that stands alone starts a comment.
    static bool FollowsDot(const std::vector<Token>& tokens, const Token& name)
    {
        return !tokens.empty() && tokens.back().kind == Tok::Punct && tokens.back().lower == L"." && !name.spaceBefore;
    }

    void NewLine()
    {
        ++m_line;
        m_lineStart = m_pos;
    }

    void SkipToLineEnd()
    {
        // Stops on the break without consuming it.
        while (m_pos < m_text.size() && !linebreak::IsBreakChar(m_text[m_pos]))
            ++m_pos;
    }

    // "_" at the end of a line (blanks may follow) joins the next line to this one.
    bool IsContinuation()
    {
        size_t p = m_pos + 1;
        while (p < m_text.size() && (m_text[p] == L' ' || m_text[p] == L'\t'))
            ++p;
        // m_pos is changed only when this returns true.
        if (p < m_text.size() && !linebreak::IsBreakChar(m_text[p]))
            return false;
        m_pos = p + linebreak::LengthAt(m_text, p);
        NewLine();
        return true;
    }

    void ReadString(Token& token)
    {
        size_t start = m_pos++;
        std::wstring text;
        while (true) {
            // A string must close on its own line.
            if (m_pos >= m_text.size() || m_text[m_pos] == L'\r' || m_text[m_pos] == L'\n')
                Fail(kUnterminatedString, start);
            wchar_t c = m_text[m_pos++];
            if (c == L'"') {
                // A doubled quote stands for one quote: "a""b" reads as a"b.
                if (m_pos < m_text.size() && m_text[m_pos] == L'"') {
                    text += L'"';
                    ++m_pos;
                    continue;
                }
                break;
            }
            text += c;
        }
        token.kind = Tok::String;
        token.value = Var::Text(text);
        token.text = std::move(text);
    }

    void ReadDate(Token& token)
    {
        size_t start = m_pos++;
        // The literal is the text between the two "#" marks, and the closing mark must come before
        // the line ends.
        size_t end = m_text.find(L'#', m_pos);
        size_t lineEnd = m_text.find_first_of(L"\r\n", m_pos);
        if (end == std::wstring_view::npos || (lineEnd != std::wstring_view::npos && lineEnd < end))
            Fail(kSyntaxError, start);
        DATE date;
        // Any failure is reported at the opening "#".
        if (!ParseDateText(m_text.substr(m_pos, end - m_pos), date))
            Fail(kSyntaxError, start);
        m_pos = end + 1;
        token.kind = Tok::Date;
        token.value = Var::Date(date);
    }

    void ReadNumber(Token& token)
    {
        size_t start = m_pos;
        bool isFloat = false;
        while (m_pos < m_text.size() && std::iswdigit(m_text[m_pos]))
            ++m_pos;
        // A dot makes the number a Double even with no digits after it: "5." is a Double.
        if (m_pos < m_text.size() && m_text[m_pos] == L'.') {
            isFloat = true;
            ++m_pos;
            while (m_pos < m_text.size() && std::iswdigit(m_text[m_pos]))
                ++m_pos;
        }
        // An "e" counts only when digits follow it, after an optional sign; "1e" or "1e+" fails
        // instead of ending the number.
        if (m_pos < m_text.size() && (m_text[m_pos] == L'e' || m_text[m_pos] == L'E')) {
            size_t p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == L'+' || m_text[p] == L'-'))
                ++p;
            if (p < m_text.size() && std::iswdigit(m_text[p])) {
                isFloat = true;
                m_pos = p;
                while (m_pos < m_text.size() && std::iswdigit(m_text[m_pos]))
                    ++m_pos;
            } else {
                Fail(kInvalidNumber, start);
            }
        }
        std::wstring digits(m_text.substr(start, m_pos - start));
        double value = 0;
        // A value that parses to infinity is rejected like unreadable digits.
        if (!ParseNumberText(digits, value) || std::isinf(value))
            Fail(kInvalidNumber, start);
        // A letter or "_" right after the digits ("12abc") fails at that letter.
        if (m_pos < m_text.size() && (std::iswalpha(m_text[m_pos]) || m_text[m_pos] == L'_'))
            Fail(kExpectedEndOfStatement, m_pos);
        token.kind = Tok::Number;
        token.text = digits;
        token.value = isFloat ? Var::Double(value) : Var::Whole(value);
    }

    void ReadRadixNumber(Token& token)
    {
        size_t start = m_pos++;
        // Without a marker the digits are octal.
        int base = 8;
        if (std::towlower(m_text[m_pos]) == L'h') {
            base = 16;
            ++m_pos;
        } else if (std::towlower(m_text[m_pos]) == L'o') {
            ++m_pos;
        }
        unsigned long long value = 0;
        size_t digits = 0;
        while (m_pos < m_text.size()) {
            wchar_t c = static_cast<wchar_t>(std::towlower(m_text[m_pos]));
            // Letters map to 10 to 15 and digits to their value, and any value at or above the
            // base ends the number: "&17" followed by "8" stops before the 8.
            int d = std::iswdigit(c) ? c - L'0' : (c >= L'a' && c <= L'f') ? c - L'a' + 10 : -1;
            if (d < 0 || d >= base)
                break;
            value = value * base + d;
            // The check after every digit keeps value within 32 bits; "&h100000000" fails at its
            // ninth digit.
            if (value > 0xFFFFFFFFull)
                Fail(kInvalidNumber, start);
            ++digits;
            ++m_pos;
        }
        // "&8" gets here: the 8 is no octal digit, so no digits were read.
        if (digits == 0)
            Fail(kInvalidNumber, start);
        // A trailing "&" skips the 16-bit rule below.
        bool longSuffix = m_pos < m_text.size() && m_text[m_pos] == L'&';
        if (longSuffix)
            ++m_pos;
        token.kind = Tok::Number;
        token.text = std::wstring(m_text.substr(start, m_pos - start));
        // Four digits or fewer without the suffix are an Integer's 16 bits (&hFFFF is -1); any
        // other literal is 32 bits, an Integer when that value fits one whatever the suffix
        // (&hFFFFFFFF& is -1 too), else a Long.
        if (!longSuffix && value <= 0xFFFF) {
            token.value = Var::Int(static_cast<SHORT>(static_cast<WORD>(value)));
            return;
        }
        // Going through DWORD wraps the upper half: 0xFFFFFFFF becomes -1 and 0x8000 stays 32768,
        // a Long.
        auto whole = static_cast<LONG>(static_cast<DWORD>(value));
        if (whole >= -32768 && whole <= 32767)
            token.value = Var::Int(static_cast<SHORT>(whole));
        else
            token.value = Var::Long(whole);
    }

    void ReadName(Token& token)
    {
        size_t start = m_pos;
        std::wstring name;
        // A bracketed name may hold any character except "]" and a line break; the brackets
        // themselves are not part of the name.
        if (m_text[m_pos] == L'[') {
            size_t end = m_text.find(L']', m_pos);
            size_t lineEnd = m_text.find_first_of(L"\r\n", m_pos);
            if (end == std::wstring_view::npos || (lineEnd != std::wstring_view::npos && lineEnd < end))
                Fail(kExpectedIdentifier, start);
            name = m_text.substr(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else {
            while (m_pos < m_text.size() && (std::iswalnum(m_text[m_pos]) || m_text[m_pos] == L'_'))
                ++m_pos;
            name = m_text.substr(start, m_pos - start);
        }
        // The 255-character limit applies to bracketed contents too.
        if (name.size() > 255)
            Fail(kIdentifierTooLong, start);
        token.kind = Tok::Name;
        // lower is used for case-insensitive matching, while text keeps the spelling as written.
        token.lower = name;
        for (wchar_t& c : token.lower)
            c = static_cast<wchar_t>(std::towlower(c));
        token.text = std::move(name);
    }

    void ReadPunct(Token& token)
    {
        wchar_t c = m_text[m_pos];
        wchar_t next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : 0;
        // These are the only characters accepted as punctuation.
        static const std::wstring_view singles = L"(),.=<>+-*/\\^&";
        if (singles.find(c) == std::wstring_view::npos)
            Fail(kInvalidCharacter, m_pos);
        token.kind = Tok::Punct;
        if ((c == L'<' && (next == L'=' || next == L'>')) || (c == L'>' && next == L'=')) {
            token.lower = std::wstring{c, next};
            m_pos += 2;
        } else if (c == L'>' && next == L'<') {
            token.lower = L"<>";
            m_pos += 2;
        } else if (c == L'=' && (next == L'<' || next == L'>')) {
            token.lower = next == L'<' ? L"<=" : L">=";
            m_pos += 2;
        } else {
            token.lower = std::wstring(1, c);
            ++m_pos;
        }
        // For the reordered forms, text differs from the source spelling.
        token.text = token.lower;
    }

    std::wstring_view m_text;
    size_t m_pos = 0;
    size_t m_lineStart = 0;
    int m_line = 0;
};

} // namespace

std::vector<Token> Tokenize(std::wstring_view text)
{
    return Lexer(text).Run();
}

} // namespace vbs
