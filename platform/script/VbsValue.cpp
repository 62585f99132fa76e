/*
 * Implements the script's value model on OLE VARIANTs: building texts, converting any variant to a
 * number, text, date or Boolean, comparing values, and evaluating binary, negation and Not
 * operators. Every conversion first strips by-reference wrappers with Deref, and reduces objects
 * to their default value through ValueOf, which limits how deeply it re-enters itself. Binary
 * tries a fast path for two whole numbers, then handles objects, comparisons (through Compare) and
 * logical operators (through Logical), and finally arithmetic. For arithmetic, RankOf picks the
 * widest operand type and FitResult narrows the double result to the smallest type of that rank
 * that holds it. Errors leave through Throw with script error codes.
 */
#include "platform/script/VbsValue.h"

#include "platform/script/VbsErrors.h"
#include "platform/script/VbsObjects.h"

#include "platform/base/CString.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

namespace vbs {

// The copy is made into a temporary before v is cleared, so a failed copy leaves v as it was, and
// assigning a value to itself still copies from intact data. VariantCopyInd also resolves a
// by-reference source into a plain value.
void Var::Assign(const VARIANT& other)
{
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopyInd(&copy, &other);
    if (FAILED(hr))
        Throw(kOutOfMemory);
    VariantClear(&v);
    v = copy;
}

// A failed BSTR allocation becomes the script's Out of memory error, not an empty text.
Var Var::Text(std::wstring_view s)
{
    Var r;
    r.v.bstrVal = SysAllocStringView(s);
    if (!r.v.bstrVal)
        Throw(kOutOfMemory);
    r.v.vt = VT_BSTR;
    return r;
}

// Callers check the length they are about to build before allocating it, so a huge Space or
// concatenation fails with Out of string space.
void CheckTextLength(size_t length)
{
    if (length > kMaxTextLength)
        Throw(kOutOfStringSpace);
}

void CheckArrayLength(size_t count)
{
    if (count > kMaxArrayElements)
        Throw(kOutOfMemory);
}

// Picks the narrowest of Integer, Long and Double that holds d: 100 gives an Integer, 40000 a
// Long, and 3e9 a Double. The casts truncate, so a fractional 2.7 would become Integer 2.
Var Var::Whole(double d)
{
    if (d >= -32768 && d <= 32767)
        return Int(static_cast<SHORT>(d));
    if (d >= -2147483648.0 && d <= 2147483647.0)
        return Long(static_cast<LONG>(d));
    return Double(d);
}

// Only the listed numeric VARIANT types count; Empty, text and Null are not numeric here.
bool Var::IsNumeric() const
{
    switch (v.vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BOOL: case VT_UI1:
    case VT_I1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

namespace {

// Maps a failed conversion HRESULT to the script error: overflow and out of memory keep their
// meaning, and every other failure is a Type mismatch.
[[noreturn]] void ThrowFor(HRESULT hr)
{
    if (hr == DISP_E_OVERFLOW)
        Throw(kOverflow);
    if (hr == E_OUTOFMEMORY)
        Throw(kOutOfMemory);
    Throw(kTypeMismatch);
}

// Follows a chain of by-reference variants to the value at its end, and stops at a null reference
// pointer.
const VARIANT& Deref(const VARIANT& v)
{
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal)
        return Deref(*v.pvarVal);
    return v;
}

// Ranks of the numeric types, in the order a result widens.
enum Rank { kByte = 1, kInteger, kLong, kSingle, kDouble, kCurrency, kDate };

// Empty and Boolean rank as Integer, so True + 1 computes in Integer; Double, texts and every type
// not listed rank as Double.
int RankOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_UI1: return kByte;
    case VT_EMPTY: case VT_BOOL: case VT_I2: case VT_I1: return kInteger;
    case VT_I4: case VT_UI2: case VT_INT: return kLong;
    case VT_R4: return kSingle;
    case VT_CY: return kCurrency;
    case VT_DATE: return kDate;
    default: return kDouble;  // Double, strings and the wide integer types
    }
}

// The whole-number cases fall through to wider types: FitResult(300, kByte) gives Integer 300,
// FitResult(70000, kInteger) gives Long 70000, and 3e9 at any whole rank gives a Double. NaN and
// infinities always overflow.
Var FitResult(double value, int rank)
{
    if (std::isnan(value) || std::isinf(value))
        Throw(kOverflow);
    switch (rank) {
    case kByte:
        if (value >= 0 && value <= 255)
            return Var::Byte(static_cast<BYTE>(value));
        [[fallthrough]];
    case kInteger:
        if (value >= -32768 && value <= 32767)
            return Var::Int(static_cast<SHORT>(value));
        [[fallthrough]];
    case kLong:
        if (value >= -2147483648.0 && value <= 2147483647.0)
            return Var::Long(static_cast<LONG>(value));
        return Var::Double(value);
    case kSingle:
        if (std::fabs(value) <= std::numeric_limits<float>::max()) {
            Var r;
            r.v.vt = VT_R4;
            r.v.fltVal = static_cast<float>(value);
            return r;
        }
        return Var::Double(value);
    case kCurrency: {
        Var r;
        if (FAILED(VarCyFromR8(value, &r.v.cyVal)))
            Throw(kOverflow);
        r.v.vt = VT_CY;
        return r;
    }
    case kDate:
        // Dates outside this serial range overflow instead of producing an unusable Date.
        if (value < -657434.0 || value >= 2958466.0)
            Throw(kOverflow);
        return Var::Date(value);
    default:
        return Var::Double(value);
    }
}

// True for Byte, Integer and Long, the ranks that IntDivide and Mod keep.
bool IsWholeRank(int rank) { return rank <= kLong; }

} // namespace

namespace {

// Counts levels of arrays of variants: a flat array is 1, and Array(Array(1)) is 2. The walk stops
// early once a branch reaches the limit, and at limit 0 it answers 1 without looking inside, so a
// deep or huge structure is never fully walked.
int NestingDepth(const VARIANT& v, int limit)
{
    if (!(v.vt & VT_ARRAY) || !v.parray || v.parray->vt != VT_VARIANT)
        return 0;
    if (limit <= 0)
        return 1;
    int deepest = 0;
    ULONG n = SafeArrayElementCount(v.parray);
    auto* elements = static_cast<const VARIANT*>(v.parray->pvData);
    for (ULONG i = 0; i < n && deepest < limit; ++i)
        deepest = std::max(deepest, NestingDepth(elements[i], limit - 1));
    return deepest + 1;
}

} // namespace

// Reaching kMaxArrayNesting levels raises Out of stack space before any deeply recursive use of
// the value.
void CheckNesting(const VARIANT& value)
{
    if (NestingDepth(value, kMaxArrayNesting) >= kMaxArrayNesting)
        Throw(kOutOfStackSpace);
}

// Plain values are copied out. Nothing raises Object variable not set, and an object without
// IDispatch raises a member-not-supported error. A dispatch object has its default member invoked
// as a property get or a method, and a returned object is read again.
Var ValueOf(const VARIANT& raw)
{
    // An object whose default member returns an object is read again, a few levels at most:
    // a default member that returns its own object would otherwise never end.
    thread_local int depth = 0;
    struct Level {
        Level()
        {
            // The count is undone before throwing because the destructor of an object whose
            // constructor threw never runs; without this, depth would leak upward on each failure.
            if (++depth > 16) {
                --depth;
                Throw(kTypeMismatch);
            }
        }
        ~Level() { --depth; }
    } level;
    const VARIANT& v = Deref(raw);
    if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) {
        Var r;
        r.Assign(v);
        return r;
    }
    IDispatch* object = v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
    if (!object) {
        if (v.vt == VT_UNKNOWN && v.punkVal)
            Throw(kMemberNotSupported);
        Throw(kObjectVariableNotSet);
    }
    Var result;
    EXCEPINFO info{};
    HRESULT hr = InvokeDispatch(object, DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, 0, &result.v, &info);
    if (FAILED(hr))
        throw ErrorFromObject(hr, info);
    ClearExcepInfo(&info);
    if (result.IsObject())
        return ValueOf(result.v);
    return result;
}

// Empty is 0, True is -1, and Currency is scaled down by 10000, so a stored 12345 reads as 1.2345.
// Null raises Invalid use of Null. Other types go through VariantChangeType, so a text such as
// "1.5" converts and "abc" is a Type mismatch.
double ToDouble(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    switch (v.vt) {
    case VT_EMPTY: return 0;
    case VT_NULL: Throw(kInvalidUseOfNull);
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_R8: return v.dblVal;
    case VT_R4: return v.fltVal;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    case VT_UI1: return v.bVal;
    case VT_DATE: return v.date;
    case VT_CY: return v.cyVal.int64 / 10000.0;
    case VT_DISPATCH: case VT_UNKNOWN: return ToDouble(ValueOf(v).v);
    default: {
        if (v.vt & VT_ARRAY)
            Throw(kTypeMismatch);
        Var out;
        HRESULT hr = VariantChangeType(&out.v, &v, VARIANT_NOVALUEPROP, VT_R8);
        if (FAILED(hr))
            ThrowFor(hr);
        return out.v.dblVal;
    }
    }
}

// Integer and Long return directly. Anything else is rounded with nearbyint, which under the
// default rounding mode rounds halves to even: 2.5 gives 2 and 3.5 gives 4. A result outside the
// Long range overflows.
LONG ToLong(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    if (v.vt == VT_I4)
        return v.lVal;
    if (v.vt == VT_I2)
        return v.iVal;
    double d = std::nearbyint(ToDouble(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        Throw(kOverflow);
    return static_cast<LONG>(d);
}

// Rounds like ToLong and then also rejects anything outside -32768 to 32767.
SHORT ToInteger(const VARIANT& v)
{
    LONG l = ToLong(v);
    if (l < -32768 || l > 32767)
        Throw(kOverflow);
    return static_cast<SHORT>(l);
}

// Text is converted by VariantChangeType, which accepts Boolean words as well as numbers; every
// other type is true when its numeric value is non-zero.
bool ToBool(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    if (v.vt == VT_BOOL)
        return v.boolVal != 0;
    if (v.vt == VT_BSTR) {
        Var out;
        HRESULT hr = VariantChangeType(&out.v, &v, 0, VT_BOOL);
        if (FAILED(hr))
            ThrowFor(hr);
        return out.v.boolVal != 0;
    }
    return ToDouble(v) != 0;
}

// VARIANT_ALPHABOOL makes Booleans convert to the words True and False rather than -1 and 0. Empty
// is the empty text, while Null and arrays raise errors.
std::wstring ToText(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    switch (v.vt) {
    case VT_BSTR: return std::wstring(BstrView(v.bstrVal));
    case VT_EMPTY: return L"";
    case VT_NULL: Throw(kInvalidUseOfNull);
    case VT_I2: return std::to_wstring(v.iVal);
    case VT_I4: return std::to_wstring(v.lVal);
    case VT_DISPATCH: case VT_UNKNOWN: return ToText(ValueOf(v).v);
    default: {
        if (v.vt & VT_ARRAY)
            Throw(kTypeMismatch);
        Var out;
        HRESULT hr = VariantChangeType(&out.v, &v, VARIANT_ALPHABOOL | VARIANT_NOVALUEPROP, VT_BSTR);
        if (FAILED(hr))
            ThrowFor(hr);
        return std::wstring(BstrView(out.v.bstrVal));
    }
    }
}

// A Date already in a variant is still range-checked, since it may come from outside the script;
// other types are converted and failures mapped by ThrowFor.
DATE ToDate(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    if (v.vt == VT_DATE) {
        if (!IsDateInRange(v.date)) // a date from a host object or another program
            Throw(kOverflow);
        return v.date;
    }
    if (v.vt == VT_NULL)
        Throw(kInvalidUseOfNull);
    if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN)
        return ToDate(ValueOf(v).v);
    Var out;
    HRESULT hr = VariantChangeType(&out.v, &v, VARIANT_NOVALUEPROP, VT_DATE);
    if (FAILED(hr))
        ThrowFor(hr);
    return out.v.date;
}

// Non-text values are never numeric text, even when they are numbers.
bool IsNumericText(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    if (v.vt != VT_BSTR)
        return false;
    double d;
    return ParseNumberText(BstrView(v.bstrVal), d);
}

// Folds one character through CString's lowercasing, so text comparison ignores case beyond ASCII
// as far as CString handles it.
wchar_t FoldCase(wchar_t c)
{
    CString folded(std::wstring_view(&c, 1));
    return folded.MakeLower()[0];
}

namespace {

// Binary comparison compares code units. Text comparison folds each character, and if one text is
// a prefix of the other the shorter sorts first: "ab" against "ABC" gives -1.
int CompareText(std::wstring_view a, std::wstring_view b, bool textCompare)
{
    if (!textCompare) {
        int order = a.compare(b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

LONG BitwiseOperand(const VARIANT& v) { return ToLong(v); }

// To the logical operators a text that is no number but one of the Boolean words ("True",
// "#FALSE#"...) is that Boolean, as it is to If; other texts are numbers or a Type mismatch.
const VARIANT& LogicalOperand(const VARIANT& v, Var& converted)
{
    if (v.vt != VT_BSTR || IsNumericText(v))
        return v;
    HRESULT hr = VariantChangeType(&converted.v, &v, 0, VT_BOOL);
    if (FAILED(hr))
        ThrowFor(hr);
    return converted.v;
}

// With one Null operand the result is still known when the other operand decides it: 0 And Null is
// 0, -1 Or Null is -1, Null Imp -1 is -1, and 0 Imp Null is -1. Every other case, including all
// Xor and Eqv with Null, is Null.
Var Logical(BinaryOp op, const VARIANT& rawA, const VARIANT& rawB)
{
    Var convertedA, convertedB;
    const VARIANT& a = LogicalOperand(rawA, convertedA);
    const VARIANT& b = LogicalOperand(rawB, convertedB);
    bool aNull = a.vt == VT_NULL, bNull = b.vt == VT_NULL;
    if (aNull || bNull) {
        const VARIANT& other = aNull ? b : a;
        if (aNull && bNull)
            return Var::Null();
        LONG o = BitwiseOperand(other);
        if (op == BinaryOp::And && o == 0)
            return other.vt == VT_BOOL ? Var::Bool(false) : FitResult(0, RankOf(other));
        if (op == BinaryOp::Or && o == -1)
            return other.vt == VT_BOOL ? Var::Bool(true) : FitResult(-1, RankOf(other));
        if (op == BinaryOp::Imp && ((bNull && !aNull && o == 0) || (aNull && o == -1)))
            return other.vt == VT_BOOL ? Var::Bool(true) : FitResult(-1, RankOf(other));
        return Var::Null();
    }
    LONG x = BitwiseOperand(a), y = BitwiseOperand(b);
    LONG r = 0;
    switch (op) {
    case BinaryOp::And: r = x & y; break;
    case BinaryOp::Or: r = x | y; break;
    case BinaryOp::Xor: r = x ^ y; break;
    case BinaryOp::Eqv: r = ~(x ^ y); break;
    case BinaryOp::Imp: r = ~x | y; break;
    default: break;
    }
    // Two Booleans give a Boolean. Otherwise Byte results need two Byte operands, small ranks give
    // Integer, and anything wider, even Double, gives Long: 2.0 And 3 yields Long 2.
    if (a.vt == VT_BOOL && b.vt == VT_BOOL)
        return Var::Bool(r != 0);
    int rank = std::max(RankOf(a), RankOf(b));
    return FitResult(r, rank <= kInteger ? (rank == kByte && RankOf(a) == kByte && RankOf(b) == kByte ? kByte : kInteger) : kLong);
}

} // namespace

// Returns -1, 0 or 1, or 2 when either side is Null after objects are reduced to their values;
// callers must treat 2 as an unknown result. Text against Empty compares with the empty text, a
// number sorts before any text, and all other pairs compare as doubles.
int Compare(const VARIANT& ra, const VARIANT& rb, bool textCompare)
{
    const VARIANT& a0 = Deref(ra);
    const VARIANT& b0 = Deref(rb);
    Var ao, bo;
    const VARIANT* a = &a0;
    const VARIANT* b = &b0;
    if (a->vt == VT_DISPATCH || a->vt == VT_UNKNOWN) {
        ao = ValueOf(*a);
        a = &ao.v;
    }
    if (b->vt == VT_DISPATCH || b->vt == VT_UNKNOWN) {
        bo = ValueOf(*b);
        b = &bo.v;
    }
    if (a->vt == VT_NULL || b->vt == VT_NULL)
        return 2;
    if ((a->vt & VT_ARRAY) || (b->vt & VT_ARRAY))
        Throw(kTypeMismatch);
    bool aText = a->vt == VT_BSTR, bText = b->vt == VT_BSTR;
    if (aText && bText)
        return CompareText(BstrView(a->bstrVal), BstrView(b->bstrVal), textCompare);
    if (aText && b->vt == VT_EMPTY)
        return CompareText(BstrView(a->bstrVal), L"", textCompare);
    if (bText && a->vt == VT_EMPTY)
        return CompareText(L"", BstrView(b->bstrVal), textCompare);
    if (aText != bText)
        return aText ? 1 : -1;  // a number sorts before any text
    double x = ToDouble(*a), y = ToDouble(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// When written is a number and value is numeric text, value becomes a Double; when written is text
// and value is a number, value becomes its text; otherwise value returns as passed. The returned
// reference may point into converted, which must outlive it.
const VARIANT& AsKindOfWritten(const VARIANT& written, const VARIANT& value, Var& converted)
{
    const VARIANT& v = Deref(value);
    bool writtenNumber = written.vt == VT_I2 || written.vt == VT_I4 || written.vt == VT_R8;
    if (writtenNumber && v.vt == VT_BSTR && IsNumericText(v)) {
        converted = Var::Double(ToDouble(v));
        return converted.v;
    }
    bool numeric = v.vt == VT_UI1 || v.vt == VT_I2 || v.vt == VT_I4 || v.vt == VT_R4 || v.vt == VT_R8
        || v.vt == VT_CY || v.vt == VT_DATE || v.vt == VT_BOOL;
    if (written.vt == VT_BSTR && numeric) {
        converted = Var::Text(ToText(v));
        return converted.v;
    }
    return value;
}

Var Binary(BinaryOp op, const VARIANT& ra, const VARIANT& rb)
{
    const VARIANT& a = Deref(ra);
    const VARIANT& b = Deref(rb);
    // Fast path of counting loops: two whole numbers.
    if ((a.vt == VT_I2 || a.vt == VT_I4) && (b.vt == VT_I2 || b.vt == VT_I4)) {
        long long x = a.vt == VT_I2 ? a.iVal : a.lVal;
        long long y = b.vt == VT_I2 ? b.iVal : b.lVal;
        int rank = (a.vt == VT_I4 || b.vt == VT_I4) ? kLong : kInteger;
        switch (op) {
        case BinaryOp::Add: return FitResult(static_cast<double>(x + y), rank);
        case BinaryOp::Subtract: return FitResult(static_cast<double>(x - y), rank);
        case BinaryOp::Multiply: return FitResult(static_cast<double>(x * y), rank);
        case BinaryOp::Equal: return Var::Bool(x == y);
        case BinaryOp::NotEqual: return Var::Bool(x != y);
        case BinaryOp::Less: return Var::Bool(x < y);
        case BinaryOp::LessEqual: return Var::Bool(x <= y);
        case BinaryOp::Greater: return Var::Bool(x > y);
        case BinaryOp::GreaterEqual: return Var::Bool(x >= y);
        default: break;
        }
    }
    if (a.vt == VT_DISPATCH || b.vt == VT_DISPATCH || a.vt == VT_UNKNOWN || b.vt == VT_UNKNOWN) {
        // Is compares the IUnknown pointers obtained by QueryInterface, since COM identity is
        // defined there and not by the raw interface pointers; two Nothing values compare equal as
        // null pointers.
        if (op == BinaryOp::Is) {
            if (!(a.vt == VT_DISPATCH || a.vt == VT_UNKNOWN) || !(b.vt == VT_DISPATCH || b.vt == VT_UNKNOWN))
                Throw(kObjectRequired);
            ComPtr<IUnknown> x, y;
            if (a.punkVal)
                a.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(x.Receive()));
            if (b.punkVal)
                b.punkVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(y.Receive()));
            return Var::Bool(x.get() == y.get());
        }
        // For every other operator, objects take part through their default values.
        Var x = ValueOf(a), y = ValueOf(b);
        return Binary(op, x.v, y.v);
    }
    if (op == BinaryOp::Is)
        Throw(kObjectRequired);
    if ((a.vt & VT_ARRAY) || (b.vt & VT_ARRAY))
        Throw(kTypeMismatch);

    switch (op) {
    case BinaryOp::Concat: {
        // For concatenation, one Null reads as an empty text and only two Nulls give Null: Null &
        // "a" is "a".
        if (a.vt == VT_NULL && b.vt == VT_NULL)
            return Var::Null();
        std::wstring text = a.vt == VT_NULL ? L"" : ToText(a);
        std::wstring right = b.vt == VT_NULL ? L"" : ToText(b);
        CheckTextLength(text.size() + right.size());
        return Var::Text(text += right);
    }
    case BinaryOp::Equal: case BinaryOp::NotEqual: case BinaryOp::Less:
    case BinaryOp::LessEqual: case BinaryOp::Greater: case BinaryOp::GreaterEqual: {
        int c = Compare(a, b);
        if (c == 2)
            return Var::Null();
        switch (op) {
        case BinaryOp::Equal: return Var::Bool(c == 0);
        case BinaryOp::NotEqual: return Var::Bool(c != 0);
        case BinaryOp::Less: return Var::Bool(c < 0);
        case BinaryOp::LessEqual: return Var::Bool(c <= 0);
        case BinaryOp::Greater: return Var::Bool(c > 0);
        default: return Var::Bool(c >= 0);
        }
    }
    case BinaryOp::And: case BinaryOp::Or: case BinaryOp::Xor: case BinaryOp::Eqv: case BinaryOp::Imp:
        return Logical(op, a, b);
    default:
        break;
    }

    if (a.vt == VT_NULL || b.vt == VT_NULL)
        return Var::Null();
    // + joins two texts instead of adding, and a text plus Empty is that text, before any number
    // conversion could raise a Type mismatch.
    if (op == BinaryOp::Add && a.vt == VT_BSTR && b.vt == VT_BSTR) {
        CheckTextLength(size_t(SysStringLen(a.bstrVal)) + SysStringLen(b.bstrVal));
        std::wstring text(BstrView(a.bstrVal));
        return Var::Text(text += BstrView(b.bstrVal));
    }
    if (op == BinaryOp::Add && ((a.vt == VT_BSTR && b.vt == VT_EMPTY) || (b.vt == VT_BSTR && a.vt == VT_EMPTY)))
        return Var::Text(a.vt == VT_BSTR ? BstrView(a.bstrVal) : BstrView(b.bstrVal));

    // Byte + Empty stays Byte, Single with Long widens to Double, and two Booleans compute as
    // Integer.
    int rank = std::max(RankOf(a), RankOf(b));
    if (RankOf(a) == kByte && b.vt == VT_EMPTY)
        rank = kByte;
    if (rank == kSingle && (RankOf(a) == kLong || RankOf(b) == kLong))
        rank = kDouble;
    if (a.vt == VT_BOOL && b.vt == VT_BOOL)
        rank = kInteger;
    double x = ToDouble(a), y = ToDouble(b);
    switch (op) {
    case BinaryOp::Add:
        return FitResult(x + y, rank);
    case BinaryOp::Subtract:
        // Subtracting two dates gives a plain Double day count, not a Date.
        if (a.vt == VT_DATE && b.vt == VT_DATE)
            return Var::Double(x - y);
        return FitResult(x - y, rank);
    case BinaryOp::Multiply:
        return FitResult(x * y, rank == kDate ? kDouble : rank);
    case BinaryOp::Divide:
        // 0 / 0 raises Overflow, and any other x / 0 raises Division by zero; a division otherwise
        // yields a Double unless the rank is Currency.
        if (y == 0)
            Throw(x == 0 ? kOverflow : kDivisionByZero);
        return FitResult(x / y, rank == kCurrency ? kCurrency : kDouble);
    case BinaryOp::IntDivide:
    case BinaryOp::Mod: {
        double xr = std::nearbyint(x), yr = std::nearbyint(y);
        if (std::fabs(xr) > 2147483647.0 || std::fabs(yr) > 2147483647.0)
            Throw(kOverflow);
        long long xi = static_cast<long long>(xr), yi = static_cast<long long>(yr);
        if (yi == 0)
            Throw(kDivisionByZero);
        long long r = op == BinaryOp::IntDivide ? xi / yi : xi % yi;
        return FitResult(static_cast<double>(r), IsWholeRank(rank) ? rank : kLong);
    }
    case BinaryOp::Power: {
        // A negative base with a fractional exponent has no real result. A zero base raised to a
        // negative power gives infinity, which is reported as Division by zero.
        if (x < 0 && y != std::trunc(y))
            Throw(kInvalidProcedureCall);
        double r = std::pow(x, y);
        if (std::isinf(r) && x == 0)
            Throw(kDivisionByZero);
        return FitResult(r, kDouble);
    }
    default:
        Throw(kTypeMismatch);
    }
}

// Negation widens where the negative value does not fit: Integer -32768 becomes Long 32768, the
// smallest Long becomes a Double, and a Byte becomes a negative Integer. True (-1) negates to
// Integer 1.
Var Negate(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    switch (v.vt) {
    case VT_NULL: return Var::Null();
    case VT_EMPTY: return Var::Int(0);
    case VT_I2: return v.iVal == -32768 ? Var::Long(32768) : Var::Int(static_cast<SHORT>(-v.iVal));
    case VT_I4: return v.lVal == std::numeric_limits<LONG>::min() ? Var::Double(2147483648.0) : Var::Long(-v.lVal);
    case VT_BOOL: return Var::Int(v.boolVal ? 1 : 0);
    case VT_UI1: return Var::Int(static_cast<SHORT>(-v.bVal));
    case VT_DISPATCH: case VT_UNKNOWN: return Negate(ValueOf(v).v);
    default: return FitResult(-ToDouble(v), RankOf(v) == kByte ? kInteger : RankOf(v));
    }
}

// Not is bitwise, so Not of Integer 0 is -1, and a Byte stays a Byte (Not 0 gives 255). A numeric
// text is complemented as a Long, while a Boolean word such as "True" is negated as that Boolean;
// the address test tells which case LogicalOperand chose.
Var Not(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    switch (v.vt) {
    case VT_NULL: return Var::Null();
    case VT_BOOL: return Var::Bool(!v.boolVal);
    case VT_EMPTY: return Var::Int(-1);
    case VT_UI1: return Var::Byte(static_cast<BYTE>(~v.bVal));
    case VT_I2: return Var::Int(static_cast<SHORT>(~v.iVal));
    case VT_DISPATCH: case VT_UNKNOWN: return Not(ValueOf(v).v);
    case VT_BSTR: {
        Var converted;
        const VARIANT& operand = LogicalOperand(v, converted);
        return &operand == &v ? Var::Long(~ToLong(v)) : Not(operand);
    }
    default: return Var::Long(~ToLong(v));
    }
}

// Any array reports "Variant()". A null object reports "Nothing", and a dispatch object exposing
// IScriptTypeName supplies its own name; others report "Object" or "Unknown".
std::wstring TypeNameOf(const VARIANT& raw)
{
    const VARIANT& v = Deref(raw);
    if (v.vt & VT_ARRAY)
        return L"Variant()";
    switch (v.vt) {
    case VT_EMPTY: return L"Empty";
    case VT_NULL: return L"Null";
    case VT_I2: return L"Integer";
    case VT_I4: return L"Long";
    case VT_R4: return L"Single";
    case VT_R8: return L"Double";
    case VT_CY: return L"Currency";
    case VT_DATE: return L"Date";
    case VT_BSTR: return L"String";
    case VT_BOOL: return L"Boolean";
    case VT_UI1: return L"Byte";
    case VT_ERROR: return L"Error";
    case VT_UNKNOWN: return v.punkVal ? L"Unknown" : L"Nothing";
    case VT_DISPATCH: {
        if (!v.pdispVal)
            return L"Nothing";
        ComPtr<IScriptTypeName> named;
        v.pdispVal->QueryInterface(IID_IScriptTypeName, reinterpret_cast<void**>(named.Receive()));
        return named ? named->TypeName() : L"Object";
    }
    default: return L"Variant";
    }
}

} // namespace vbs
