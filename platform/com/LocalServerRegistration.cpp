/*
 * Makes a class startable by the session bus and records it in the registry. RegisterLocalServer
 * writes a service file whose Exec line runs the program with kAutomationSwitch, then sets the
 * ProgID→CLSID, CLSID→ProgID and LocalServer32 keys under HKEY_CLASSES_ROOT. UnregisterLocalServer
 * removes those key trees and the service file. Both derive the file's name from the ProgID
 * through BusNameFromProgId.
 */
#include "platform/com/LocalServerRegistration.h"

#include "platform/base/CString.h"
#include "platform/com/BusNames.h"
#include "platform/com/ClassRegistry.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// The key's unnamed value; the byte count includes the terminating null.
LSTATUS SetDefaultText(const std::wstring& key, const std::wstring& text)
{
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Deletes a key with its subkeys.
void DeleteTree(const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
        return;
    wchar_t name[256];
    DWORD size = 256;
    // Index 0 each time: deleting a subkey moves the next one to the front. size is reset after
    // each call because the call overwrites it with the name's length.
    while (RegEnumKeyExW(handle, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        DeleteTree(key + L"\\" + name);
        size = 256;
    }
    RegCloseKey(handle);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
}

bool FileHolds(const std::string& path, const std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A missing file counts as differing, so it gets written.
    return file.is_open() && held == text;
}

// The user's data folder; empty without a home to find it in.
std::string DataHome()
{
    // Only an absolute XDG_DATA_HOME is used; a relative one falls back to the home folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

// One word of the service file's Exec line, quoted the way the bus reads it (as a shell would).
std::string ExecWord(const std::string& word)
{
    // A word like /opt/my app becomes '/opt/my app'. An embedded ' becomes '\'' (close the quote,
    // an escaped quote, reopen).
    if (word.find_first_of(" \t\n'\"\\$`") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string ServiceFilePath(LPCOLESTR progId)
{
    const std::string data = DataHome();
    return data.empty() ? std::string() : data + "/dbus-1/services/" + BusNameFromProgId(progId ? progId : L"") + ".service";
}

HRESULT RegisterLocalServer(REFCLSID clsid, LPCOLESTR progId, const std::string& program)
{
    // A newline in program would end the Exec line early and add a line of its own to the service
    // file.
    if (!progId || !*progId || program.empty() || program[0] != '/' || program.find('\n') != std::string::npos)
        return E_INVALIDARG;
    std::string busName = BusNameFromProgId(progId);
    std::string service = "[D-BUS Service]\nName=" + busName + "\nExec=" + ExecWord(program) + " " + kAutomationSwitch + "\n";
    std::string path = ServiceFilePath(progId);
    if (path.empty())
        return E_FAIL;
    std::error_code error;
    std::filesystem::create_directories(FolderOf(path), error);
    // Registered at every start: an unchanged file is not written again.
    if (error || (!FileHolds(path, service) && !ReplaceFileAtomically(path, service)))
        return E_FAIL;
    std::wstring clsidText = GuidText(clsid);
    std::wstring commandLine = NarrowToWide(ExecWord(program) + " " + kAutomationSwitch);
    if (SetDefaultText(std::wstring(progId) + L"\\CLSID", clsidText) != ERROR_SUCCESS
        || SetDefaultText(L"CLSID\\" + clsidText + L"\\ProgID", progId) != ERROR_SUCCESS
        || SetDefaultText(L"CLSID\\" + clsidText + L"\\LocalServer32", commandLine) != ERROR_SUCCESS) {
        // Without the registry keys the class is not fully registered, so the service file is
        // removed again.
        std::filesystem::remove(path, error);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT UnregisterLocalServer(REFCLSID clsid)
{
    std::wstring progId = ProgIdFromClsid(clsid);
    std::wstring clsidText = GuidText(clsid);
    HKEY handle = nullptr;
    bool registered = RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"CLSID\\" + clsidText).c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS;
    if (handle)
        RegCloseKey(handle);
    // S_FALSE and no change when the CLSID has no key.
    if (!registered)
        return S_FALSE;
    // Without a ProgID, neither its key nor the service file's name can be found, so only the
    // CLSID tree goes.
    if (!progId.empty()) {
        DeleteTree(progId);
        std::error_code error;
        std::filesystem::remove(ServiceFilePath(progId.c_str()), error);
    }
    DeleteTree(L"CLSID\\" + clsidText);
    return S_OK;
}
