/*
 * Gives objects a reference-counted COM identity whose IDispatch part dispatches calls through
 * per-class tables, and makes such classes creatable through class factories. An object's
 * interface maps and dispatch maps are chained through pBaseMap and walked from the most derived
 * map. Interface lookups add a reference to the object, or to the outer unknown when the object is
 * aggregated. Invoke turns a DISPID back into a dispatch map entry and calls its handler with the
 * arguments in left-to-right order. Each COleObjectFactory adds itself to the in-process class
 * registry and to a list that RegisterAll, RevokeAll and UpdateRegistryAll walk, and can also be
 * registered for local-server activation.
 */
#include "platform/com/AutomationTarget.h"

#include "platform/base/CString.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/DispatchDriver.h"
#include "platform/com/LocalServer.h"
#include "platform/com/LocalServerRegistration.h"
#include "platform/sys/Module.h"

#include <atomic>
#include <cwctype>
#include <vector>

IMPLEMENT_DYNAMIC(CAutomationTarget, CObject)

// ---- application lock ------------------------------------------------------------------------

namespace {

// Process-wide count of locks taken through AfxOleLockApp or IClassFactory::LockServer;
// AfxOleCanExitApp reports whether it has come back to zero.
std::atomic<LONG> g_lockCount{0};

// Compares two null-terminated wide strings one character at a time, ignoring case; it is true
// only when both end at the same point, so "Name" does not match "Names".
bool SameNameNoCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    return *a == *b;
}

} // namespace

void AfxOleLockApp() { ++g_lockCount; }
void AfxOleUnlockApp() { --g_lockCount; }
BOOL AfxOleCanExitApp() { return g_lockCount.load() == 0; }
LONG AfxOleGetLockCount() { return g_lockCount.load(); }
BOOL AfxOleInit() { return SUCCEEDED(OleInitialize(nullptr)); }

// ---- maps of the base ------------------------------------------------------------------------

const AFX_INTERFACEMAP_ENTRY CAutomationTarget::_interfaceEntries[] = {
    {&IID_IDispatch, [](CAutomationTarget* t) -> IUnknown* { return &t->m_xDispatch; }},
    {nullptr, nullptr},
};
// Each table ends at the entry whose part is null, and an entry with a null piid stands for an
// aggregated object that only QueryAggregates asks; the base class has just the IDispatch entry
// and no base map.
const AFX_INTERFACEMAP CAutomationTarget::interfaceMap = {nullptr, &CAutomationTarget::_interfaceEntries[0]};
// The base dispatch map starts with its terminator, so a plain CAutomationTarget resolves no names
// and finds no members.
const AFX_DISPMAP_ENTRY CAutomationTarget::_dispatchEntries[] = {{nullptr, nullptr}};
const AFX_DISPMAP CAutomationTarget::dispatchMap = {nullptr, &CAutomationTarget::_dispatchEntries[0]};

const AFX_INTERFACEMAP* CAutomationTarget::GetInterfaceMap() const { return &interfaceMap; }
const AFX_DISPMAP* CAutomationTarget::GetDispatchMap() const { return &dispatchMap; }

CAutomationTarget::CAutomationTarget()
{
    // Both parts reach the object only through owner, so it must be set before any interface
    // pointer is handed out.
    m_xDispatch.owner = this;
    m_xInnerUnknown.owner = this;
}

CAutomationTarget::~CAutomationTarget() = default;

// ---- reference counting and interfaces ---------------------------------------------------------

LPDISPATCH CAutomationTarget::GetIDispatch(BOOL addRef)
{
    // With automation disabled no IDispatch is handed out here, and FindInterface skips the
    // IDispatch entry as well.
    if (!m_automationEnabled)
        return nullptr;
    if (addRef)
        ExternalAddRef();
    return &m_xDispatch;
}

CAutomationTarget* CAutomationTarget::FromIDispatch(LPDISPATCH dispatch)
{
    // Only a pointer to an XDispatch part maps back to its object; proxies and other IDispatch
    // implementations give null.
    auto* part = dynamic_cast<XDispatch*>(dispatch);
    return part ? part->owner : nullptr;
}

LPUNKNOWN CAutomationTarget::GetControllingUnknown()
{
    // When aggregated, the outer object's IUnknown is the identity; otherwise the inner unknown
    // is.
    return m_pOuterUnknown ? m_pOuterUnknown : &m_xInnerUnknown;
}

IUnknown* CAutomationTarget::FindInterface(REFIID iid)
{
    // Derived maps are searched before their bases and entries in order, so the first match wins;
    // aggregate entries are skipped here. In the base map with automation disabled the only entry
    // is skipped, so even IID_IUnknown gives null.
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map; map = map->pBaseMap) {
        for (const AFX_INTERFACEMAP_ENTRY* entry = map->pEntry; entry->part; ++entry) {
            if (!entry->piid)
                continue;
            if (entry->piid == &IID_IDispatch && !m_automationEnabled)
                continue;
            // The first interface of the map stands for the object's identity.
            if (iid == IID_IUnknown || *entry->piid == iid)
                return entry->part(this);
        }
    }
    return nullptr;
}

IUnknown* CAutomationTarget::QueryAggregates(REFIID iid)
{
    // Each aggregate entry's object is asked in turn and the first that returns S_OK with a
    // pointer wins; the reference its QueryInterface added belongs to the caller.
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map; map = map->pBaseMap) {
        for (const AFX_INTERFACEMAP_ENTRY* entry = map->pEntry; entry->part; ++entry) {
            if (entry->piid)
                continue;
            IUnknown* aggregate = entry->part(this);
            IUnknown* found = nullptr;
            if (aggregate && aggregate->QueryInterface(iid, reinterpret_cast<void**>(&found)) == S_OK && found)
                return found;
        }
    }
    return nullptr;
}

DWORD CAutomationTarget::InternalQueryInterface(const void* iid, LPVOID* ppv)
{
    // A null ppv is refused before any lookup.
    if (!ppv)
        return static_cast<DWORD>(E_POINTER);
    const IID& wanted = *static_cast<const IID*>(iid);
    // A map part has no count of its own, so one reference is added to the object, or to the outer
    // unknown when aggregated.
    if (IUnknown* part = FindInterface(wanted)) {
        *ppv = part;
        ExternalAddRef();
        return S_OK;
    }
    if (IUnknown* aggregate = QueryAggregates(wanted)) {
        *ppv = aggregate;  // the aggregated object already counted it
        return S_OK;
    }
    *ppv = nullptr;
    return static_cast<DWORD>(E_NOINTERFACE);
}

DWORD CAutomationTarget::InternalAddRef() { return static_cast<DWORD>(++m_dwRef); }

DWORD CAutomationTarget::InternalRelease()
{
    // At zero this returns 0 and does nothing, so OnFinalRelease runs only on the step from one to
    // zero.
    if (m_dwRef == 0)
        return 0;
    LONG refs = --m_dwRef;
    // OnFinalRelease deletes the object in the base class, so the count is kept in a local and the
    // member is not read afterwards.
    if (refs == 0)
        OnFinalRelease();
    return static_cast<DWORD>(refs);
}

DWORD CAutomationTarget::ExternalQueryInterface(const void* iid, LPVOID* ppv)
{
    // When aggregated, queries, AddRef and Release on the exposed parts all go to the outer
    // object, which owns the combined count.
    if (m_pOuterUnknown)
        return static_cast<DWORD>(m_pOuterUnknown->QueryInterface(*static_cast<const IID*>(iid), ppv));
    return InternalQueryInterface(iid, ppv);
}

DWORD CAutomationTarget::ExternalAddRef()
{
    return m_pOuterUnknown ? m_pOuterUnknown->AddRef() : InternalAddRef();
}

DWORD CAutomationTarget::ExternalRelease()
{
    return m_pOuterUnknown ? m_pOuterUnknown->Release() : InternalRelease();
}

void CAutomationTarget::OnFinalRelease()
{
    // The base deletes the object, so it must have been allocated with new.
    delete this;
}

HRESULT CAutomationTarget::XInnerUnknown::QueryInterface(REFIID riid, void** ppv)
{
    // Asked for IUnknown, the inner unknown returns itself rather than a map part, so an
    // aggregating outer object holds a pointer whose Release reaches InternalRelease; a null ppv
    // falls through and gets E_POINTER.
    if (riid == IID_IUnknown && ppv) {
        *ppv = this;
        owner->InternalAddRef();
        return S_OK;
    }
    return static_cast<HRESULT>(owner->InternalQueryInterface(&riid, ppv));
}
ULONG CAutomationTarget::XInnerUnknown::AddRef() { return owner->InternalAddRef(); }
ULONG CAutomationTarget::XInnerUnknown::Release() { return owner->InternalRelease(); }

// ---- the dispatch part -----------------------------------------------------------------------

HRESULT CAutomationTarget::XDispatch::QueryInterface(REFIID riid, void** ppv)
{
    // The dispatch part goes through the External methods, so the object shows one identity and
    // one count together with any aggregator.
    return static_cast<HRESULT>(owner->ExternalQueryInterface(&riid, ppv));
}
ULONG CAutomationTarget::XDispatch::AddRef() { return owner->ExternalAddRef(); }
ULONG CAutomationTarget::XDispatch::Release() { return owner->ExternalRelease(); }

HRESULT CAutomationTarget::XDispatch::GetTypeInfoCount(UINT* count)
{
    // No type information is offered; callers resolve members with GetIDsOfNames.
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CAutomationTarget::XDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CAutomationTarget::XDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Every ID starts as DISPID_UNKNOWN so that names left unresolved read as unknown.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // Only names[0] is looked up. A request for more than one name fills the first ID and still
    // reports DISP_E_UNKNOWNNAME.
    int level = 0;
    for (const AFX_DISPMAP* map = owner->GetDispatchMap(); map; map = map->pBaseMap, ++level) {
        int index = 1;
        for (const AFX_DISPMAP_ENTRY* entry = map->lpEntries; entry->name; ++entry, ++index) {
            if (names[0] && SameNameNoCase(entry->name, names[0])) {
                // The ID packs the map depth into the high 16 bits and the 1-based entry position
                // into the low ones: the third entry of the map one level above the most derived
                // gives (1 << 16) | 3 = 65539.
                ids[0] = (level << 16) | index;
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        }
    }
    return DISP_E_UNKNOWNNAME;
}

const AFX_DISPMAP_ENTRY* CAutomationTarget::FindDispatchEntry(DISPID id) const
{
    // Reverses GetIDsOfNames: 65539 gives level 1 and index 3, so the walk steps up one base map
    // and returns its third entry. Index 0, a missing level or a position past the end give null.
    int level = id >> 16, index = id & 0xFFFF;
    const AFX_DISPMAP* map = GetDispatchMap();
    for (int l = 0; map && l < level; ++l)
        map = map->pBaseMap;
    if (!map || index < 1)
        return nullptr;
    for (const AFX_DISPMAP_ENTRY* entry = map->lpEntries; entry->name; ++entry)
        if (--index == 0)
            return entry;
    return nullptr;
}

HRESULT CAutomationTarget::XDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                             EXCEPINFO* exception, UINT*)
{
    const AFX_DISPMAP_ENTRY* entry = owner->FindDispatchEntry(id);
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT*> args;
    if (params) {
        UINT named = params->cNamedArgs;
        bool put = named == 1 && params->rgdispidNamedArgs && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        // The only named argument accepted is the single DISPID_PROPERTYPUT of a property put.
        if (named && !put)
            return DISP_E_NONAMEDARGS;
        // rgvarg holds the arguments last-first with named ones at the front, so counting down
        // from cArgs-1 to named yields the positional ones left to right, and the put value at
        // rgvarg[0] goes last. With cArgs 3 and a put, args is rgvarg[2], rgvarg[1], rgvarg[0].
        for (UINT i = params->cArgs; i-- > named;)
            args.push_back(&params->rgvarg[i]);
        if (put)
            args.push_back(&params->rgvarg[0]);
    }
    // The handler writes into an empty VARIANT.
    if (result)
        VariantInit(result);
    owner->ExternalAddRef();  // the member may release the object's last outside reference
    HRESULT hr;
    // Only exceptions thrown as COleDispatchException pointers become DISP_E_EXCEPTION here.
    try {
        hr = entry->invoke(owner, flags, args, result);
    } catch (COleDispatchException* raised) {
        // An error the member raised: the caller gets its record.
        if (exception) {
            // The record is filled only when the caller gave an EXCEPINFO, but raised is freed
            // with Delete either way.
            ClearExcepInfo(exception);
            exception->wCode = raised->m_wCode;
            exception->scode = raised->m_scError;
            exception->bstrSource = SysAllocStringView(raised->m_strSource.view());
            exception->bstrDescription = SysAllocStringView(raised->m_strDescription.view());
        }
        raised->Delete();
        hr = DISP_E_EXCEPTION;
    }
    // Balances the reference taken before the call, and may be the object's last release.
    owner->ExternalRelease();
    return hr;
}

// ---- class factories -------------------------------------------------------------------------

namespace {

std::vector<COleObjectFactory*>& Factories()
{
    static NeverDestroyed<std::vector<COleObjectFactory*>> factories;
    return *factories;
}

} // namespace

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCWSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance), m_progId(progId ? progId : L"")
{
    m_xClassFactory.owner = this;
    // The registry's creator calls CreateObject, so CoCreateInstance in this process makes the
    // class without the bus; it captures this, which is why the destructor unregisters the class.
    RegisterComClass(clsid, progId, [this](IUnknown* outer, REFIID riid, void** ppv) { return CreateObject(outer, riid, ppv); });
    Factories().push_back(this);
}

// Revokes any local-server registration and removes the factory from both lists before it goes
// away.
COleObjectFactory::~COleObjectFactory()
{
    Revoke();
    std::erase(Factories(), this);
    UnregisterComClass(m_clsid);
}

HRESULT COleObjectFactory::CreateObject(IUnknown* outer, REFIID riid, void** ppv) const
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The runtime class must produce a CAutomationTarget; anything else is deleted and reported as
    // an unavailable class.
    CObject* made = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
    auto* target = dynamic_cast<CAutomationTarget*>(made);
    if (!target) {
        delete made;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // A successful query adds the caller's reference before the creation reference is dropped, so
    // the count never passes through zero on that path.
    HRESULT hr = static_cast<HRESULT>(target->InternalQueryInterface(&riid, ppv));
    target->InternalRelease();  // the creation reference: the caller's reference keeps it alive
    return hr;
}

BOOL COleObjectFactory::Register()
{
    // A nonzero cookie means already registered, so repeated calls succeed without registering
    // twice.
    if (m_dwRegister)
        return TRUE;
    DWORD flags = m_bMultiInstance ? REGCLS_SINGLEUSE : REGCLS_MULTIPLEUSE;
    return SUCCEEDED(CoRegisterClassObject(m_clsid, &m_xClassFactory, CLSCTX_LOCAL_SERVER, flags, &m_dwRegister));
}

void COleObjectFactory::Revoke()
{
    // exchange clears the cookie before revoking it, so a second Revoke does nothing.
    if (m_dwRegister)
        CoRevokeClassObject(std::exchange(m_dwRegister, 0));
}

BOOL COleObjectFactory::UpdateRegistry(BOOL registerClass)
{
    // Unregistering needs only the CLSID; registering also needs a ProgID and the executable's
    // path.
    if (!registerClass)
        return SUCCEEDED(UnregisterLocalServer(m_clsid));
    wchar_t program[4096];
    DWORD length = GetModuleFileNameW(nullptr, program, 4096);
    // GetModuleFileNameW returns the full buffer size when it truncates, so a length of 4096 is
    // refused as well as zero.
    if (m_progId.empty() || length == 0 || length >= 4096)
        return FALSE;
    return SUCCEEDED(RegisterLocalServer(m_clsid, m_progId.c_str(), WideToUtf8(std::wstring_view(program, length))));
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL registerClasses)
{
    BOOL all = TRUE;
    // Factories without a ProgID are skipped; one failure makes the result FALSE, but the
    // remaining factories are still processed.
    for (COleObjectFactory* factory : Factories())
        if (!factory->m_progId.empty() && !factory->UpdateRegistry(registerClasses))
            all = FALSE;
    return all;
}

BOOL COleObjectFactory::RegisterAll()
{
    BOOL all = TRUE;
    for (COleObjectFactory* factory : Factories())
        if (!factory->m_progId.empty() && !factory->Register())
            all = FALSE;
    return all;
}

void COleObjectFactory::RevokeAll()
{
    for (COleObjectFactory* factory : Factories())
        factory->Revoke();
}

HRESULT COleObjectFactory::XClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown and IClassFactory are answered with the same pointer.
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
}

HRESULT COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    return owner->CreateObject(outer, riid, ppv);
}

HRESULT COleObjectFactory::XClassFactory::LockServer(BOOL lock)
{
    // While a client keeps the server locked, the application lock count stays above zero and
    // AfxOleCanExitApp stays false.
    lock ? AfxOleLockApp() : AfxOleUnlockApp();
    return S_OK;
}
