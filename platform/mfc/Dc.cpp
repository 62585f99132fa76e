/*
 * Wraps Win32 device contexts and records, in a shared handle map, which CDC attached each handle.
 * Attach registers an object, Detach unregisters it only when it is the registered one, and only
 * that owner deletes the DC when destroyed. The client, window and paint DCs attach a DC in their
 * constructors and detach it before giving it back, so the base destructor leaves it alive.
 */
#include "platform/mfc/Dc.h"

#include "platform/base/NeverDestroyed.h"
#include "platform/mfc/HandleMap.h"
#include "platform/mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

HandleMap<HDC, CDC>& DcMap()
{
    // The first function wraps a handle in a new CDC that uses it as both output and attribute DC;
    // the second empties a wrapper's handles.
    static NeverDestroyed<HandleMap<HDC, CDC>> map(
        [](HDC handle) {
            auto* dc = new CDC;
            dc->m_hDC = dc->m_hAttribDC = handle;
            return dc;
        },
        [](CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; });
    return *map;
}

} // namespace

CDC::~CDC()
{
    // A wrapper that did not attach the handle only borrows it and must not delete it.
    if (m_hDC && DcMap().Permanent(m_hDC) == this)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC dc)
{
    return DcMap().FromHandle(dc);
}

BOOL CDC::Attach(HDC dc)
{
    // Refuses a null handle, which is what a failed create passes on, and an object that already
    // holds a DC.
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    DcMap().SetPermanent(dc, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    // Checking the owner keeps a borrowed wrapper from removing the registration of the CDC that
    // attached the handle.
    if (dc && DcMap().Permanent(dc) == this)
        DcMap().RemovePermanent(dc);
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::DeleteDC()
{
    HDC dc = Detach();
    return dc ? ::DeleteDC(dc) : FALSE;
}

BOOL CDC::CreateCompatibleDC(CDC* reference)
{
    return Attach(::CreateCompatibleDC(reference ? reference->m_hDC : nullptr));
}

BOOL CDC::CreateDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData)
{
    return Attach(::CreateDCW(driver, device, output, initData));
}

CGdiObject* CDC::Select(CGdiObject* object)
{
    if (!object)
        return nullptr;
    HGDIOBJ previous = ::SelectObject(m_hDC, object->m_hObject);
    return previous && previous != HGDI_ERROR ? CGdiObject::FromHandle(previous) : nullptr;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT previous {};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT previous {};
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT previous {};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &previous);
    return previous;
}

CPoint CDC::GetViewportOrg() const
{
    POINT origin {};
    ::GetViewportOrgEx(m_hDC, &origin);
    return origin;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT previous {};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Width and height become the right and bottom edges: x 10 with cx 5 gives right 15.
    RECT rect { x, y, x + cx, y + cy };
    ::FillSolidRect(m_hDC, &rect, color);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    RECT rect { x, y, x + cx, y + cy };
    ::Draw3dRect(m_hDC, &rect, topLeft, bottomRight);
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(text, text.GetLength());
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const
{
    SIZE size {};
    ::GetTextExtentPoint32W(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, &size);
    return size;
}

CClientDC::CClientDC(CWnd* window)
    : m_hWnd(window ? window->m_hWnd : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

// Detach empties m_hDC, so ~CDC does not also delete a DC that must only be released.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* window)
    : m_hWnd(window ? window->m_hWnd : nullptr)
{
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* window)
    : m_hWnd(window->m_hWnd)
{
    // The window is dereferenced, so it must not be null; EndPaint later needs the same m_ps.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}
