/*
 * Checks the display conversions against tables of inputs and expected texts. It covers Roman
 * numerals in a compact and a subtractive form, with an error text for anything below one. It
 * covers an int's digits in a base, binary digits grouped by four, and the integer part of a
 * double, which gives no value outside the int range.
 */
#include "app/DisplayConversions.h"

#include "platform/base/tests/Printers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

struct RomanCase {
    int n;
    const wchar_t* compact;
    const wchar_t* subtractive;
};

TEST(DisplayConversionsTest, RomanNumeralsInBothForms)
{
    // Worked: 45 is 50 less 5, so "VL" compactly but "XLV" by the usual pairs; 1999 is 1000 and
    // then 1000 less 1, so "MIM" against "MCMXCIX".
    const RomanCase cases[] = {
        { 1, L"I", L"I" }, { 3, L"III", L"III" }, { 4, L"IV", L"IV" }, { 9, L"IX", L"IX" },
        // A numeral that is itself a letter stands alone; one below it is written by subtraction.
        { 5, L"V", L"V" }, { 40, L"XL", L"XL" }, { 50, L"L", L"L" }, { 400, L"CD", L"CD" }, { 500, L"D", L"D" },
        { 45, L"VL", L"XLV" }, { 49, L"IL", L"XLIX" }, { 99, L"IC", L"XCIX" }, { 944, L"CMXLIV", L"CMXLIV" },
        { 999, L"IM", L"CMXCIX" }, { 1999, L"MIM", L"MCMXCIX" }, { 5000, L"MMMMM", L"MMMMM" },
        // Nothing below one.
        { 0, L"Data Error 9", L"Data Error 8" }, { -3, L"Data Error 9", L"Data Error 8" },
        { INT_MIN, L"Data Error 9", L"Data Error 8" },
    };
    for (const RomanCase& c : cases) {
        // Streaming the number names the failing case in the test output.
        EXPECT_EQ(ToRomanCompact(c.n), CString(c.compact)) << c.n;
        EXPECT_EQ(ToRomanSubtractive(c.n), CString(c.subtractive)) << c.n;
    }
}

TEST(DisplayConversionsTest, BasesWriteNegativesAsTwosComplement)
{
    struct Case {
        int value;
        unsigned base;
        const wchar_t* digits;
    };
    // A negative is shown by its 32-bit pattern: -1 is eight F digits in base 16, 32 ones in base
    // 2, and in base 8 it is "3" followed by ten "7"s, since 2 + 30 bits make 32.
    const Case cases[] = {
        { 0, 16, L"0" }, { 255, 16, L"FF" }, { -1, 16, L"FFFFFFFF" }, { INT_MIN, 16, L"80000000" },
        { INT_MAX, 16, L"7FFFFFFF" }, { 64, 8, L"100" }, { -1, 8, L"37777777777" }, { 0, 2, L"0" },
        { 10, 2, L"1010" }, { -1, 2, L"11111111111111111111111111111111" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InBase(c.value, c.base), CString(c.digits)) << c.value << " in base " << c.base;
}

TEST(DisplayConversionsTest, BinaryDigitsGroupByFourFromTheRight)
{
    // A blank goes before every full group of four counted from the right, so a length that is a
    // multiple of four starts with a blank: "1000" gives " 1000", while "10000" gives "1 0000".
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        { L"", L"" }, { L"1", L"1" }, { L"101", L"101" }, { L"1000", L" 1000" }, { L"10000", L"1 0000" },
        { L"11111111", L" 1111 1111" },
    };
    for (const auto& [digits, grouped] : cases)
        EXPECT_EQ(GroupedByFour(digits), CString(grouped)) << digits;
}

TEST(DisplayConversionsTest, TheIntegerPartTruncatesAndStaysInTheIntRange)
{
    EXPECT_EQ(IntegerPart(255.9), 255);
    // Truncation is toward zero, so -0.5 gives 0, and -2147483648.7 truncates to INT_MIN and is
    // kept.
    EXPECT_EQ(IntegerPart(-0.5), 0);
    EXPECT_EQ(IntegerPart(-2147483648.7), INT_MIN);
    EXPECT_EQ(IntegerPart(2147483647.9), INT_MAX);
    // 2147483648.0 is one past INT_MAX, so it gives no value, as NaN and infinity do.
    EXPECT_EQ(IntegerPart(2147483648.0), std::nullopt);
    EXPECT_EQ(IntegerPart(-2147483649.0), std::nullopt);
    EXPECT_EQ(IntegerPart(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(IntegerPart(std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
