/*
 * Publishes C++ objects through IDispatch from a member table. GetIDsOfNames maps a member name
 * and its parameter names to ids without regard to case. Invoke finds the member by dispatch id,
 * turns the caller's DISPPARAMS into a Call whose args are in natural order, and runs the member's
 * handler. Call's helpers read arguments, follow by-reference variants and treat
 * DISP_E_PARAMNOTFOUND as missing, then convert them and store a result or an error record. A
 * collection property first gets its collection and passes any arguments on to that collection's
 * default member, and VariantEnumerator hands out copies of a fixed list of variants.
 */
#include "platform/com/AutomationObject.h"

#include <algorithm>
#include <cwctype>

namespace {

// Matches only when a and the null-terminated b have the same length and the same characters after
// towlower; testing b[i] first stops the scan at b's end, so a longer a never reads past it.
bool SameNameNoCase(std::wstring_view a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return b[i] == 0;
}

VARIANT* Target(VARIANT* arg)
{
    // Follows one level of VT_BYREF|VT_VARIANT, so the missing-argument marker is seen even
    // through a by-reference wrapper.
    return (arg->vt == (VT_BYREF | VT_VARIANT)) ? arg->pvarVal : arg;
}

// What a text takes beyond itself: nothing when it is short enough to live inside the object.
size_t HeapBytes(const std::wstring& text)
{
    const auto* data = reinterpret_cast<const char*>(text.data());
    const auto* self = reinterpret_cast<const char*>(&text);
    // A data pointer that lies inside the string object itself means its inline buffer is in use,
    // so nothing is counted; otherwise the capacity plus the terminator is counted, in wchar_t
    // units.
    return data >= self && data < self + sizeof text ? 0 : (text.capacity() + 1) * sizeof(wchar_t);
}

} // namespace

VARIANT AutomationObject::Call::Arg(size_t i) const
{
    VARIANT v;
    VariantInit(&v);
    // VariantCopyInd copies the referenced value of a by-reference argument; an index past the end
    // leaves v Empty.
    if (i < args.size())
        VariantCopyInd(&v, args[i]);
    // An omitted optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND and becomes
    // Empty, so handlers see only one form of missing.
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND)
        VariantInit(&v);
    return v;
}

bool AutomationObject::Call::Has(size_t i) const
{
    if (i >= args.size())
        return false;
    const VARIANT* v = Target(args[i]);
    return !(v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

HRESULT AutomationObject::Call::ArgAs(size_t i, VARTYPE vt, VARIANT& out) const
{
    if (!Has(i))
        return DISP_E_PARAMNOTOPTIONAL;
    VARIANT v = Arg(i);
    // The conversion happens in place; VARIANT_ALPHABOOL makes booleans convert to and from the
    // words True and False rather than numbers.
    HRESULT hr = VariantChangeType(&v, &v, VARIANT_ALPHABOOL, vt);
    // On failure v is cleared so that a copied string or object is released, and out keeps its old
    // value.
    if (FAILED(hr)) {
        VariantClear(&v);
        return hr;
    }
    // out's previous content is freed before it takes over v's.
    VariantClear(&out);
    out = v;
    return S_OK;
}

HRESULT AutomationObject::Call::Text(size_t i, std::wstring& out) const
{
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = ArgAs(i, VT_BSTR, v);
    if (SUCCEEDED(hr))
        out.assign(BstrView(v.bstrVal));
    VariantClear(&v);
    return hr;
}

HRESULT AutomationObject::Call::Number(size_t i, double& out) const
{
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = ArgAs(i, VT_R8, v);
    if (SUCCEEDED(hr))
        out = v.dblVal;
    // A VT_R8 holds no resource, so v needs no clearing here; the same holds for Flag's VT_BOOL.
    return hr;
}

HRESULT AutomationObject::Call::Flag(size_t i, bool& out) const
{
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = ArgAs(i, VT_BOOL, v);
    if (SUCCEEDED(hr))
        out = v.boolVal != 0;
    return hr;
}

HRESULT AutomationObject::Call::WriteBack(size_t i, const VARIANT& value) const
{
    if (i >= args.size())
        return DISP_E_TYPEMISMATCH;
    return VariantWriteByRef(args[i], value);
}

void AutomationObject::Call::Return(VARIANT value) const
{
    // Either the value is stored or it is cleared, so Return disposes of everything it is given.
    if (result) {
        VariantClear(result);
        *result = value;
    } else {
        VariantClear(&value);
    }
}

HRESULT AutomationObject::Call::ReturnText(std::wstring_view text) const
{
    VARIANT v;
    VariantInit(&v);
    v.bstrVal = SysAllocStringView(text);
    // On allocation failure result is left untouched.
    if (!v.bstrVal)
        return E_OUTOFMEMORY;
    v.vt = VT_BSTR;
    Return(v);
    return S_OK;
}

void AutomationObject::Call::ReturnBool(bool value) const
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    Return(v);
}

void AutomationObject::Call::ReturnLong(LONG value) const
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    Return(v);
}

void AutomationObject::Call::ReturnDouble(double value) const
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    Return(v);
}

void AutomationObject::Call::ReturnObject(IDispatch* object) const
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    // This reference belongs to the result variant, so the caller keeps its own.
    if (object)
        object->AddRef();
    Return(v);
}

HRESULT AutomationObject::Call::Raise(int number, std::wstring_view description, std::wstring_view source) const
{
    // Without an exception record, only DISP_E_EXCEPTION reaches the caller, with no number or
    // text.
    if (exception) {
        ClearExcepInfo(exception);
        exception->scode = MakeControlError(number);
        exception->bstrDescription = SysAllocStringView(description);
        exception->bstrSource = SysAllocStringView(source);
    }
    return DISP_E_EXCEPTION;
}

size_t AutomationObject::MemberTableBytes() const
{
    // Capacity is counted rather than size because that is what the heap holds; each name and each
    // parameter adds its own buffer.
    size_t bytes = m_members.capacity() * sizeof(Member);
    for (const Member& member : m_members) {
        bytes += HeapBytes(member.name) + member.parameters.capacity() * sizeof(std::wstring);
        for (const std::wstring& parameter : member.parameters)
            bytes += HeapBytes(parameter);
    }
    return bytes;
}

HRESULT AutomationObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // A successful answer, here or through QueryExtraInterface, adds one reference for the caller.
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
    } else if (void* extra = QueryExtraInterface(riid)) {
        *ppv = extra;
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG AutomationObject::AddRef() { return ++m_refs; }

ULONG AutomationObject::Release()
{
    // The new count is kept in a local because the object may be deleted on the next line, after
    // which m_refs must not be read.
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT AutomationObject::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT AutomationObject::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    // No type information is offered, so clients have to bind through GetIDsOfNames.
    return E_NOTIMPL;
}

HRESULT AutomationObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    const Member* member = nullptr;
    // The loop does not stop at the first match, so when names repeat, the last member in the
    // table wins.
    for (const Member& m : m_members)
        if (names[0] && SameNameNoCase(m.name, names[0]))
            member = &m;
    ids[0] = member ? member->id : DISPID_UNKNOWN;
    bool allFound = member != nullptr;
    // Every name after the first is a parameter name of that member and gets its position in the
    // member's parameter list as its id.
    for (UINT n = 1; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        if (!member || !names[n]) {
            allFound = false;
            continue;
        }
        for (size_t p = 0; p < member->parameters.size(); ++p)
            if (SameNameNoCase(member->parameters[p], names[n]))
                ids[n] = static_cast<DISPID>(p);
        allFound = allFound && ids[n] != DISPID_UNKNOWN;
    }
    // Even when this returns DISP_E_UNKNOWNNAME, every name that was found still has its id filled
    // in.
    return allFound ? S_OK : DISP_E_UNKNOWNNAME;
}

const AutomationObject::Member* AutomationObject::Find(DISPID id) const
{
    for (const Member& m : m_members)
        if (m.id == id)
            return &m;
    return nullptr;
}

HRESULT AutomationObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT*)
{
    const Member* member = Find(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // A single marker shared by all calls; it must live for the whole process because Call holds
    // pointers to it.
    static VARIANT missing = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }();
    Call call{flags, {}, result, exception};
    if (params && params->cArgs) {
        if (!params->rgvarg)
            return E_INVALIDARG;
        // Capping named at cArgs keeps positional from wrapping around below zero.
        UINT named = std::min(params->cNamedArgs, params->cArgs);
        UINT positional = params->cArgs - named;
        VARIANT* putValue = nullptr;
        // Positional arguments come last in rgvarg, reversed.
        for (UINT i = 0; i < positional; ++i)
            call.args.push_back(&params->rgvarg[params->cArgs - 1 - i]);
        // Named arguments sit at the front of rgvarg, matched to rgdispidNamedArgs by index.
        // Example: cArgs 3 with one argument named as slot 2 gives args[0]=rgvarg[2],
        // args[1]=rgvarg[1], then resizes args to 3 and sets args[2]=rgvarg[0].
        for (UINT n = 0; n < named; ++n) {
            DISPID slot = params->rgdispidNamedArgs ? params->rgdispidNamedArgs[n] : DISPID_UNKNOWN;
            // A property put's new value is held back and appended after every other argument,
            // where Call expects it.
            if (slot == DISPID_PROPERTYPUT) {
                putValue = &params->rgvarg[n];
                continue;
            }
            // A named slot outside the member's parameter list fails the call before any handler
            // runs.
            if (slot < 0 || size_t(slot) >= member->parameters.size())
                return DISP_E_PARAMNOTFOUND;
            // Gaps between the positional arguments and a named slot are filled with the marker,
            // so Has reports them as absent.
            if (call.args.size() <= size_t(slot))
                call.args.resize(slot + 1, &missing);
            call.args[slot] = &params->rgvarg[n];
        }
        if (putValue)
            call.args.push_back(putValue);
    }
    // A handler that returns nothing leaves the result Empty.
    if (result)
        VariantInit(result);
    // member points into m_members, so it must not be used once the handler has run.
    Handler handler = member->handler;  // the call may replace the table
    // The extra reference keeps the object alive if the handler drops the last outside reference;
    // the Release below may then delete it.
    AddRef();
    HRESULT hr;
    // A non-put call with arguments on a collection property is split into a get of the collection
    // followed by a call to that collection's DISPID_VALUE, so that matches(0) indexes the
    // returned object.
    if (member->indexesResult && !call.args.empty() && !call.IsPut()) {
        VARIANT collection;
        VariantInit(&collection);
        Call get{DISPATCH_PROPERTYGET, {}, &collection, exception};
        hr = handler(get);
        if (SUCCEEDED(hr)) {
            // A get that yields no object leaves nothing to index.
            if (collection.vt != VT_DISPATCH || !collection.pdispVal) {
                hr = DISP_E_BADPARAMCOUNT;
            } else {
                // params is non-null here because args could only have been filled from it; the
                // collection receives the caller's original arguments in their original order.
                DISPPARAMS indexArgs = *params;
                hr = collection.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                                 &indexArgs, result, exception, nullptr);
            }
        }
        VariantClear(&collection);
    } else {
        hr = handler(call);
    }
    Release();
    return hr;
}

std::vector<std::wstring> AutomationObject::MemberNames() const
{
    std::vector<std::wstring> names;
    for (const Member& m : m_members)
        names.push_back(m.name);
    return names;
}

void AutomationObject::AddMember(std::wstring name, DISPID id, Handler handler, std::vector<std::wstring> parameterNames)
{
    m_members.push_back({std::move(name), id, std::move(handler), std::move(parameterNames), false});
}

void AutomationObject::AddCollectionProperty(std::wstring name, DISPID id, Handler handler)
{
    m_members.push_back({std::move(name), id, std::move(handler), {}, true});
}

// ---- VariantEnumerator -----------------------------------------------------------------------

VariantEnumerator::VariantEnumerator(std::vector<VARIANT> values) : m_values(std::move(values)) {}

VariantEnumerator::~VariantEnumerator()
{
    // Each stored variant owns its content, so the values are released with the enumerator.
    for (VARIANT& v : m_values)
        VariantClear(&v);
}

HRESULT VariantEnumerator::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
        *ppv = static_cast<IEnumVARIANT*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG VariantEnumerator::Release()
{
    ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT VariantEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    if (!rgVar)
        return E_POINTER;
    ULONG fetched = 0;
    while (fetched < celt && m_position < m_values.size()) {
        // Each slot is initialised before VariantCopy, so the caller's old contents are never
        // cleared.
        VariantInit(&rgVar[fetched]);
        VariantCopy(&rgVar[fetched], &m_values[m_position++]);
        ++fetched;
    }
    if (pCeltFetched)
        *pCeltFetched = fetched;
    // Running out of values before celt gives S_FALSE, and pCeltFetched tells how many came.
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Skip(ULONG celt)
{
    // The position is clamped to the end, so skipping too far simply stops there.
    m_position = std::min(m_values.size(), m_position + celt);
    return m_position < m_values.size() ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Clone(IEnumVARIANT** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    // The clone gets its own copies and the same position, so the two enumerators advance
    // independently.
    std::vector<VARIANT> copies(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) {
        VariantInit(&copies[i]);
        VariantCopy(&copies[i], &m_values[i]);
    }
    auto* clone = new VariantEnumerator(std::move(copies));
    clone->m_position = m_position;
    *ppEnum = clone;
    return S_OK;
}
