/*
 * Runs the program's message loop and keeps the application's settings, recent-file list,
 * command-line handling, busy cursor and document forwarding. Run watches the queue: while it is
 * empty it calls OnIdle with a count that grows from 0. Then PumpMessage fetches one message, and
 * DispatchFetched offers it to PreTranslateMessage (tool tips first, then each window from the
 * target up to its top-level window) before translating and dispatching it. Each profile function
 * picks the INI file or the registry by whether m_pszRegistryKey is empty. Constructing a CWinApp
 * makes it the object AfxGetApp returns.
 */
#include "platform/mfc/WinApp.h"

#include "platform/base/MessageBox.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/sys/PrivateProfile.h"
#include "platform/sys/Registry.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

// The object AfxGetApp returns: the CWinApp constructed last. A destructor clears it only while it
// still points to the object being destroyed.
CWinApp* theApp = nullptr;

// Recent files are kept in this section as entries File1, File2 and so on, up to the maximum given
// to LoadStdProfileSettings.
constexpr LPCWSTR recentFileSection = L"Recent File List";

// Opens (or with create, makes) HKEY_CURRENT_USER\Software\<key>\<profile>\<section>.
HKEY OpenSectionKey(const CString& registryKey, const CString& profile, LPCWSTR section, bool create)
{
    // Example: key "Tools", profile "Editor" and section "Settings" give
    // Software\Tools\Editor\Settings.
    CString path = L"Software\\" + registryKey + L"\\" + profile + L"\\" + CString(section);
    HKEY key = nullptr;
    // Reading opens with KEY_READ only. Writing creates any missing keys along the path and asks
    // for read and write access.
    LSTATUS status = create
        ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &key, nullptr)
        : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    // Registry functions return their error instead of setting the last error, so it is copied
    // there for the caller; on failure the result is null.
    if (status != ERROR_SUCCESS)
        SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS ? key : nullptr;
}

// A registry write's status as the profile functions report it: FALSE, with the reason as the last
// error, when it failed.
BOOL Succeeded(LSTATUS status)
{
    if (status != ERROR_SUCCESS)
        SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS;
}

} // namespace

CWinApp* AfxGetApp()
{
    return theApp;
}

CWnd* AfxGetMainWnd()
{
    // Null when there is no application object.
    return theApp ? theApp->GetMainWnd() : nullptr;
}

int CWinThread::Run()
{
    LONG idleCount = 0;
    for (;;) {
        MSG message;
        // The queue is inspected without removing anything, and OnIdle is called with 0, 1, 2 and
        // so on until a message waits or OnIdle returns FALSE. After that, PumpMessage blocks in
        // GetMessage. With the base OnIdle, count 0 updates command states and count 1 deletes
        // temporaries and stops the idle calls.
        while (!::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                break;
        }
        // WM_QUIT ends the loop, and ExitInstance's result (by default the code WM_QUIT carried)
        // becomes the thread's return value.
        if (!PumpMessage())
            return ExitInstance();
        // The count restarts only after messages IsIdleMessage accepts. Repeated WM_PAINT,
        // WM_TIMER or a mouse move to the same point therefore does not start the idle updates
        // again.
        if (IsIdleMessage(&m_msgCur))
            idleCount = 0;
    }
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageW returns zero for WM_QUIT, whose wParam holds the code given to PostQuitMessage.
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) {
        m_exitCode = static_cast<int>(m_msgCur.wParam);
        return FALSE;
    }
    DispatchFetched(m_msgCur);
    return TRUE;
}

void CWinThread::DispatchFetched(MSG& message)
{
    bool taken = false;
    {
        // A menu bar's key opens its menu from the pre-translation: that menu's loop is nested too.
        MessageHandlingScope handling;
        taken = PreTranslateMessage(&message);
    }
    // TranslateMessage turns key presses into character messages before the window procedure sees
    // them; a taken message gets neither translation nor dispatch.
    if (!taken) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* message)
{
    // Mouse messages keep the tool tip of the nearest window that enables them up to date.
    if (message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST) {
        // GetParent of a top-level window returns its owner, so the walk stops at the first window
        // without WS_CHILD and never reaches an owner. Only the first object with tool tips
        // enabled filters the message.
        for (HWND window = message->hwnd; window; window = ::GetParent(window)) {
            if (CWnd* object = CWnd::FromHandlePermanent(window); object && object->ToolTipsEnabled()) {
                object->FilterToolTipMessage(message);
                break;
            }
            if (!(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
                break;
        }
    }
    // Each window from the target up to its top-level window may take the message first.
    for (HWND window = message->hwnd; window; window = ::GetParent(window)) {
        // The first object whose PreTranslateMessage returns TRUE consumes the message, and
        // windows above it are not asked.
        if (CWnd* object = CWnd::FromHandlePermanent(window); object && object->PreTranslateMessage(message))
            return TRUE;
        if (!(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    // Count 0 updates the command state of a visible main window and asks to be called again.
    // Count 1 and later call AfxDeleteTempObjects and stop the idle calls until IsIdleMessage lets
    // the count restart.
    if (count == 0) {
        if (CWnd* main = GetMainWnd(); main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
            // A frame window updates its own command UI. Any other main window gets
            // WM_IDLEUPDATECMDUI itself and then, through every level of descendants, by
            // SendMessageToDescendants.
            if (auto* frame = dynamic_cast<CFrameWnd*>(main)) {
                frame->SendIdleUpdateCmdUI();
            } else {
                main->WindowProc(WM_IDLEUPDATECMDUI, TRUE, 0);
                main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
            }
        }
        return TRUE;
    }
    AfxDeleteTempObjects();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(const MSG* message)
{
    // Painting and timer messages do not restart idle processing, so a window that keeps painting
    // or ticking does not cause an idle update after each one.
    if (message->message == WM_PAINT || message->message == WM_TIMER)
        return FALSE;
    if (message->message == WM_MOUSEMOVE || message->message == WM_NCMOUSEMOVE) {
        // Example: of two WM_MOUSEMOVE messages at the same screen point, the second is not idle.
        // A WM_NCMOUSEMOVE at that point after a WM_MOUSEMOVE still counts, because the message
        // differs. The first mouse message always counts because m_lastMouseMessage starts at 0.
        bool same = m_lastMouseMessage == message->message && m_lastMousePoint.x == message->pt.x
            && m_lastMousePoint.y == message->pt.y;
        m_lastMouseMessage = message->message;
        m_lastMousePoint = message->pt;
        return !same;
    }
    return TRUE;
}

// An empty or null name leaves the profile name empty; "Editor" gives the INI file name
// "Editor.ini".
CWinApp::CWinApp(LPCWSTR appName)
    : m_pszAppName(appName ? appName : L"")
    , m_pszProfileName(m_pszAppName.IsEmpty() ? CString() : m_pszAppName + L".ini")
{
    wchar_t path[4096];
    // A length of 4096 means the path was cut off, so the help path stays empty. Example:
    // C:\Tools\editor.exe gives C:\Tools\editor.exe.hlp, keeping the executable's extension.
    if (DWORD length = ::GetModuleFileNameW(nullptr, path, 4096); length > 0 && length < 4096)
        m_pszHelpFilePath = CString(path) + L".hlp";
    theApp = this;
}

CWinApp::~CWinApp()
{
    // The application owns the document manager, which the first AddDocTemplate makes.
    delete m_pDocManager;
    if (theApp == this)
        theApp = nullptr;
}

BOOL CWinApp::OnIdle(LONG count)
{
    return CWinThread::OnIdle(count);
}

void CWinApp::SetRegistryKey(LPCWSTR key)
{
    // The profile name drops the ".ini" the constructor added and becomes the bare application
    // name, the subkey under Software\<key>.
    m_pszRegistryKey = key ? key : L"";
    m_pszProfileName = m_pszAppName;
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue)
{
    // The INI functions take the profile name as the file name.
    if (m_pszRegistryKey.IsEmpty())
        return GetPrivateProfileIntW(section, entry, defaultValue, m_pszProfileName);
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, false);
    // A missing section key or value, or a value that is not REG_DWORD, yields the default.
    if (!key)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0, value = 0, size = sizeof value;
    LSTATUS status = RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // The value comes back unsigned: a stored -1 reads as 4294967295.
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value)
{
    if (m_pszRegistryKey.IsEmpty()) {
        CString text;
        // INI values are kept as decimal text, and WritePrivateProfileStringW's result is returned
        // as the BOOL.
        text.Format(L"%d", value);
        return WritePrivateProfileStringW(section, entry, text, m_pszProfileName);
    }
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, true);
    if (!key)
        return FALSE;
    // Negative values keep their bits: -1 is stored as 0xFFFFFFFF.
    DWORD data = static_cast<DWORD>(value);
    LSTATUS status = RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return Succeeded(status);
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue)
{
    CString fallback = defaultValue ? defaultValue : L"";
    if (m_pszRegistryKey.IsEmpty()) {
        // The INI value is read into 4096 characters, and longer values are cut off. The returned
        // count excludes the terminator, so the resize keeps just the text.
        std::wstring buffer(4096, L'\0');
        DWORD length = GetPrivateProfileStringW(section, entry, fallback, buffer.data(), static_cast<DWORD>(buffer.size()), m_pszProfileName);
        buffer.resize(length);
        return CString(std::move(buffer));
    }
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, false);
    if (!key)
        return fallback;
    DWORD type = 0, size = 0;
    CString result = fallback;
    // The first query asks only for the size in bytes. A value of any type other than REG_SZ keeps
    // the fallback.
    if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // One extra character ends a value stored without a terminator. For "abc" stored with its
        // terminator, 8 bytes give a 5-character buffer, which wcsnlen then cuts to 3.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) == ERROR_SUCCESS) {
            buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
            result = CString(std::move(buffer));
        }
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value)
{
    // The INI function deletes the whole section for a null entry and just the key for a null
    // value, and the registry branches below do the same.
    if (m_pszRegistryKey.IsEmpty())
        return WritePrivateProfileStringW(section, entry, value, m_pszProfileName);
    if (!entry) {
        // No entry: the whole section goes.
        CString path = L"Software\\" + m_pszRegistryKey + L"\\" + m_pszProfileName;
        HKEY parent = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_WRITE, &parent) != ERROR_SUCCESS)
            return FALSE;
        // The section is a subkey of the profile's key, so deleting that subkey removes the
        // section.
        LSTATUS status = RegDeleteKeyW(parent, section);
        RegCloseKey(parent);
        return status == ERROR_SUCCESS;
    }
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, true);
    if (!key)
        return FALSE;
    // A null value deletes just the entry. The stored size counts the terminator, so "abc" takes 8
    // bytes.
    LSTATUS status = value
        ? RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)))
        : RegDeleteValueW(key, entry);
    RegCloseKey(key);
    return Succeeded(status);
}

BOOL CWinApp::GetProfileBinary(LPCWSTR section, LPCWSTR entry, BYTE** data, UINT* bytes)
{
    *data = nullptr;
    *bytes = 0;
    if (m_pszRegistryKey.IsEmpty()) {
        // INI files keep binary values as hexadecimal text.
        CString text = GetProfileString(section, entry);
        // Empty text or an odd number of digits counts as missing.
        if (text.IsEmpty() || text.GetLength() % 2)
            return FALSE;
        UINT count = static_cast<UINT>(text.GetLength() / 2);
        auto* buffer = new BYTE[count];
        for (UINT i = 0; i < count; ++i) {
            // Digits subtract '0'; letters take their low four bits plus 9, so 'A' and 'a' both
            // give 10 and 'F' and 'f' both give 15. Example: "0AFF" becomes the two bytes 0x0A and
            // 0xFF.
            auto digit = [](wchar_t c) { return c >= L'A' ? (c & 0xF) + 9 : c - L'0'; };
            buffer[i] = static_cast<BYTE>(digit(text[static_cast<int>(2 * i)]) << 4 | digit(text[static_cast<int>(2 * i + 1)]));
        }
        *data = buffer;
        *bytes = count;
        return TRUE;
    }
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, false);
    if (!key)
        return FALSE;
    DWORD type = 0, size = 0;
    BOOL found = FALSE;
    if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
        // A zero-length value still gets a one-byte array, so the caller receives a pointer to
        // delete, with bytes 0.
        auto* buffer = new BYTE[size ? size : 1];
        if (RegQueryValueExW(key, entry, nullptr, &type, buffer, &size) == ERROR_SUCCESS) {
            *data = buffer;
            *bytes = size;
            found = TRUE;
        } else {
            // The array is freed on failure, and the outputs keep their cleared values.
            delete[] buffer;
        }
    }
    RegCloseKey(key);
    return found;
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, const BYTE* data, UINT bytes)
{
    if (m_pszRegistryKey.IsEmpty()) {
        CString text;
        // Each byte becomes two upper-case hex digits, the form GetProfileBinary reads back. Zero
        // bytes write an empty string, which GetProfileBinary then reports as missing.
        for (UINT i = 0; i < bytes; ++i) {
            CString pair;
            pair.Format(L"%02X", data[i]);
            text += pair;
        }
        return WriteProfileString(section, entry, text);
    }
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, true);
    if (!key)
        return FALSE;
    LSTATUS status = RegSetValueExW(key, entry, 0, REG_BINARY, data, bytes);
    RegCloseKey(key);
    return Succeeded(status);
}

void CWinApp::LoadStdProfileSettings(UINT maxFiles)
{
    // The maximum also limits AddToRecentFileList, and 0 turns the list off.
    m_maxRecentFiles = maxFiles;
    m_recentFiles.clear();
    for (UINT i = 1; i <= maxFiles; ++i) {
        CString entry;
        entry.Format(L"File%u", i);
        CString path = GetProfileString(recentFileSection, entry);
        // Empty entries are skipped, so File1 "a", an empty File2 and File3 "c" load as the list
        // {a, c}.
        if (!path.IsEmpty())
            m_recentFiles.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(LPCWSTR path)
{
    if (m_maxRecentFiles == 0 || !path || !*path)
        return;
    // Duplicates are compared without case. Example with a maximum of 4 and the list {a, b, c, d}:
    // adding "C" gives {C, a, b, d}, and adding "e" then gives {e, C, a, b}, dropping d.
    std::erase_if(m_recentFiles, [path](const CString& known) { return known.CompareNoCase(path) == 0; });
    m_recentFiles.insert(m_recentFiles.begin(), CString(path));
    if (m_recentFiles.size() > m_maxRecentFiles)
        m_recentFiles.resize(m_maxRecentFiles);
    WriteRecentFiles();
}

void CWinApp::WriteRecentFiles()
{
    for (UINT i = 1; i <= m_maxRecentFiles; ++i) {
        CString entry;
        entry.Format(L"File%u", i);
        // Slots past the end of the list are written with a null value, which removes them from
        // the INI file or the registry. Entries from a longer earlier list therefore do not stay
        // behind.
        WriteProfileString(recentFileSection, entry, i <= m_recentFiles.size() ? m_recentFiles[i - 1].GetString() : nullptr);
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    ParseCommandLine(info, CommandLineArguments());
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const std::vector<CString>& arguments)
{
    // Index 0 is the program's name and is skipped. An argument counts as a flag only with a
    // leading '-' and at least one more character, and it is passed without the dash; a lone "-"
    // is a parameter. Example: {"app", "-p", "a.txt"} calls ParseParam("p", TRUE, FALSE) and then
    // ParseParam("a.txt", FALSE, TRUE).
    for (size_t i = 1; i < arguments.size(); ++i) {
        const CString& argument = arguments[i];
        BOOL flag = argument.GetLength() > 1 && argument[0] == L'-';
        info.ParseParam(flag ? argument.GetString() + 1 : argument.GetString(), flag, i + 1 == arguments.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew reports nothing, so success means a main window exists afterwards.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printing from the command line opens the document, prints it and ends the program.
        if (OpenDocumentFile(info.m_strFileName) && m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        return FALSE; // nothing more to do: the program ends
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    // Any command value the switch does not list also returns FALSE.
    return FALSE;
}

void CWinApp::DoWaitCursor(int code)
{
    // The busy cursor is loaded once, on the first call, and shared by later calls.
    static const HCURSOR waitCursor = LoadCursorW(nullptr, IDC_WAIT);
    // Ends are counted against begins. For begin, begin, end, end: the first begin saves the old
    // cursor and shows the busy one, the first end only lowers the count to 1, and the last end
    // restores the saved cursor. An extra end while the count is 0 does nothing.
    if (code < 0) {
        if (m_waitCursorCount == 0)
            return;
        if (--m_waitCursorCount == 0)
            SetCursor(m_cursorBeforeWait);
        return;
    }
    // A further begin while one is active just raises the count and shows the busy cursor again.
    // Code 0 shows it again only while the count is above 0.
    if (code > 0 && m_waitCursorCount++ == 0)
        m_cursorBeforeWait = SetCursor(waitCursor);
    else if (m_waitCursorCount > 0)
        SetCursor(waitCursor);
}

CWaitCursor::CWaitCursor()
{
    // Without an application object the wait cursor does nothing.
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

int CWinApp::DoMessageBox(LPCWSTR text, UINT type, UINT)
{
    // The caption is the application's name, or null when that is empty; the help id is not used.
    return ::ShowMessageBox(text, m_pszAppName.IsEmpty() ? nullptr : m_pszAppName.GetString(), type);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // The manager is made on the first template.
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR path)
{
    // Without templates there is no manager: no document opens, File New does nothing, saving
    // reports success and closing does nothing.
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

BOOL CWinApp::SaveAllModified()
{
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(endSession);
}
