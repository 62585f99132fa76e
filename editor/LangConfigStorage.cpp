/*
 * Loads language configurations from an INI language file and loads or saves per-user settings
 * through the process-wide IEditProfile slot, whose registry form keeps each section under
 * HKEY_CURRENT_USER. The INI reader pins one file snapshot for a whole Read. It fills colour
 * groups first, because the parser tags and the keywords that follow look groups up by name. The
 * profile reader and writer only work on colour groups the configuration already names, and they
 * use its current values as defaults, so each stored entry overrides one value. The composite
 * reader runs the INI reader and then the profile reader, so user settings lie over the file's
 * values.
 */
#include "editor/LangConfigStorage.h"

#include "platform/base/StringFormat.h"
#include "platform/sys/PrivateProfile.h"
#include "platform/sys/Registry.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A function-local static, so the slot starts null before any setter runs; it is returned by
// reference so that SetEditProfile can swap it.
IEditProfile*& ProfileSlot()
{
    static IEditProfile* profile = nullptr;
    return profile;
}

// Makes a section end in one backslash so that sub-keys can be appended: "Lang" becomes "Lang\",
// "Lang\" stays as it is, and an empty section becomes "\".
CString WithBackslash(const CString& section)
{
    return section.Right(1) == L"\\" ? section : section + L"\\";
}

// "r,g,b" in decimal; missing components are 0. Nothing when a component is no number from 0 to 255
// (a hand-edited file's "999999,-5,abc"): the colour then stays as if it were not given.
std::optional<COLORREF> ParseColor(const CString& text)
{
    // Trace of "10, 20": parts 10 and 20 are read, and the third pass finds rest empty and stops,
    // giving {10,20,0}. For "1,,3" the empty middle field fails instead.
    int parts[3] = { 0, 0, 0 };
    std::wstring_view rest(text.GetString());
    for (int& part : parts) {
        // find gives npos when there is no comma; min maps that to the end, so the whole rest is
        // this component.
        const size_t comma = std::min(rest.find(L','), rest.size());
        std::wstring_view digits = rest.substr(0, comma);
        while (!digits.empty() && digits.front() == L' ') digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == L' ') digits.remove_suffix(1);
        // Only an empty tail with no comma counts as missing, so "1,2," still gives {1,2,0}.
        if (digits.empty() && comma == rest.size())
            break; // a missing component
        // Allowing at most three digits keeps stoi far from overflow and rejects signs; leading
        // zeros such as "007" pass.
        if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return std::nullopt;
        part = std::stoi(std::wstring(digits));
        if (part > 255)
            return std::nullopt;
        // Also skips the comma; min stops at the end when the last component had none.
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    // Anything after the third component, as in "1,2,3,4", makes the whole colour invalid rather
    // than being ignored.
    if (!rest.empty())
        return std::nullopt;
    // Each part is now 0 to 255, so the BYTE casts lose nothing.
    return RGB(static_cast<BYTE>(parts[0]), static_cast<BYTE>(parts[1]), static_cast<BYTE>(parts[2]));
}

// A number a language file or the profile gives for a setting, or the setting's default when it
// lies outside what the editor can draw.
int WithinOrDefault(int value, int lowest, int highest, int defaultValue)
{
    // Falls back rather than clamping: a TabSize of 200 with highest 64 and default 4 gives 4, not
    // 64.
    return value >= lowest && value <= highest ? value : defaultValue;
}

} // namespace

// Returns the previous profile so a caller can put it back; the slot only stores the pointer and
// nothing here deletes it.
IEditProfile* SetEditProfile(IEditProfile* profile)
{
    return std::exchange(ProfileSlot(), profile);
}

IEditProfile* GetEditProfile()
{
    return ProfileSlot();
}

// ---- registry profile --------------------------------------------------------------------

CString EditRegistryProfile::SectionKey(const CString& section) const
{
    // A section that holds backslashes, such as "Lang\Color Groups\Keyword", becomes nested
    // sub-keys of m_key.
    return m_key + L"\\" + section;
}

// Each failure (no key, no value, or a type other than REG_DWORD) gives the default cast to UINT,
// so a negative default comes back as a large unsigned value that callers cast back to int.
UINT EditRegistryProfile::GetProfileInt(const CString& section, const CString& entry, int defaultValue)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return static_cast<UINT>(defaultValue);
    DWORD value = 0, type = 0, size = sizeof value;
    const LSTATUS status = RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

CString EditRegistryProfile::GetProfileString(const CString& section, const CString& entry, const CString& defaultValue)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return defaultValue;
    DWORD type = 0, size = 0;
    CString result = defaultValue;
    // The first query passes no buffer and only learns the byte size and type.
    if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // The extra zeroed wchar_t keeps the text terminated even when the stored data has no NUL.
        // If the value grew between the two queries, the second one fails and the default stays.
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) == ERROR_SUCCESS)
            result = text.data();
    }
    RegCloseKey(key);
    return result;
}

BOOL EditRegistryProfile::WriteProfileInt(const CString& section, const CString& entry, int value)
{
    HKEY key = nullptr;
    // RegCreateKeyExW creates missing section keys, so writing works on a fresh profile.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // A negative value is stored as its DWORD bit pattern and reads back through GetProfileInt's
    // UINT.
    const DWORD data = static_cast<DWORD>(value);
    const LSTATUS status = RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

BOOL EditRegistryProfile::WriteProfileString(const CString& section, const CString& entry, const CString& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The byte count includes the terminating NUL that REG_SZ data carries.
    const auto bytes = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// ---- INI reader --------------------------------------------------------------------------

SECEditLangConfigIniReader::SECEditLangConfigIniReader(const CString& path) : m_strPath(path) {}

SECEditLangConfigIniReader::~SECEditLangConfigIniReader() = default;

std::shared_ptr<const PrivateProfileSnapshot> SECEditLangConfigIniReader::File() const
{
    // During Read, m_file holds one snapshot so that every lookup sees the same file. Outside
    // Read, each call builds a new snapshot from the path.
    return m_file ? m_file : std::make_shared<const PrivateProfileSnapshot>(m_strPath);
}

// size counts a terminator: 32 keeps at most 31 characters, and 0 gives an empty string.
CString SECEditLangConfigIniReader::ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, DWORD size) const
{
    // Cut as a buffer of that size would cut it.
    return CString(File()->String(section, key, defaultText).substr(0, size > 0 ? size - 1 : 0));
}

int SECEditLangConfigIniReader::ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue) const
{
    return static_cast<int>(File()->GetInt(section, key, defaultValue));
}

// The lists of a language file are read as a buffer of this many characters holds them.
constexpr size_t kListBufferChars = 32760;

// The entries such a buffer gives back: a list too long for it is cut, its last entry cut short,
// and an empty entry ends it.
template <typename Entries>
static std::vector<std::wstring_view> EntriesInListBuffer(const Entries& entries)
{
    // Each entry costs its length plus one NUL: "ab" and "cde" use 3 and then 4.
    constexpr size_t room = kListBufferChars - 2; // the list ends with two NULs
    std::vector<std::wstring_view> held;
    size_t used = 0;
    for (std::wstring_view entry : entries) {
        // An empty entry ends the list as a double NUL would, so the entries after it are dropped.
        if (entry.empty() || used >= room)
            break;
        // An entry that would cross the room is cut to what is left; used then reaches room, and
        // the next pass stops.
        held.push_back(entry.substr(0, room - used));
        used += entry.size() + 1;
    }
    return held;
}

int SECEditLangConfigIniReader::CountSectionLines(const wchar_t* section) const
{
    return static_cast<int>(EntriesInListBuffer(File()->SectionLines(section)).size());
}

int SECEditLangConfigIniReader::CountSections() const
{
    return static_cast<int>(EntriesInListBuffer(File()->SectionNames()).size());
}

std::optional<COLORREF> SECEditLangConfigIniReader::ReadColor(const wchar_t* section, const wchar_t* key) const
{
    const CString text = ReadString(section, key, L"", 1024);
    // A missing, empty or malformed colour all give nothing.
    return text.IsEmpty() ? std::nullopt : ParseColor(text);
}

int SECEditLangConfigIniReader::ReadCount(const wchar_t* section, const wchar_t* key, int limit) const
{
    // A missing key reads 0. A negative count or one above the limit gives the limit: NumTags=-1
    // in a file of 5 sections reads 5 tags.
    const int count = ReadInt(section, key, 0);
    return count < 0 || count > limit ? limit : count;
}

BOOL SECEditLangConfigIniReader::Read(SECEditLangConfig* config)
{
    if (!config)
        return FALSE;
    // Without m_bReset, the file's values land on whatever the configuration already holds.
    if (m_bReset)
        config->SetDefaults();
    m_file = File();
    // The order matters: the parser tags and the keywords resolve group names with FindColorGroup,
    // so ReadColorGroups must run first.
    const BOOL read = ReadColorGroups(config) && ReadParser(config) && ReadFont(config) && ReadKeywords(config) && ReadEditor(config);
    // Drops the pinned snapshot, so later single reads see the file as it is then.
    m_file.reset();
    return read;
}

BOOL SECEditLangConfigIniReader::ReadEditor(SECEditLangConfig* config)
{
    // Unlike the profile reader, an out-of-range size here falls back to a fixed 4, not to the
    // current value.
    config->SetTabSize(WithinOrDefault(ReadInt(L"Editor", L"TabSize", 4), 1, SECEditLangConfig::MaxTabSize, 4));
    config->SetAutoIndent(ReadInt(L"Editor", L"AutoIndent", 0));
    config->SetShowWhitespace(ReadInt(L"Editor", L"ShowWhitespace", 0));
    config->SetVirtualWhitespace(ReadInt(L"Editor", L"VirtualWhitespace", 0));
    config->SetReplaceTabs(ReadInt(L"Editor", L"ReplaceTabs", 0));
    // When the file says nothing, MatchCase defaults to 1 here, unlike the member default of
    // FALSE.
    config->SetMatchCase(ReadInt(L"Editor", L"MatchCase", 1));
    return TRUE;
}

BOOL SECEditLangConfigIniReader::ReadFont(SECEditLangConfig* config)
{
    // A face name is held to 31 characters; the current values serve as defaults, so keys the file
    // omits keep them.
    config->SetFaceName(ReadString(L"Font", L"FaceName", config->GetFaceName(), 32));
    config->SetSize(WithinOrDefault(ReadInt(L"Font", L"Size", config->GetSize()), 1, SECEditLangConfig::MaxFontSize, config->GetSize()));
    config->SetItalic(ReadInt(L"Font", L"Italic", config->GetItalic()));
    config->SetBold(ReadInt(L"Font", L"Bold", config->GetBold()));
    return TRUE;
}

BOOL SECEditLangConfigIniReader::ReadParser(SECEditLangConfig* config)
{
    const std::pair<const wchar_t*, int> classes[] = {
        { L"Operators", CharClassOperator },
        { L"Delimiters", CharClassDelimiter },
        { L"KWStartChars", CharClassKeywordStart },
        { L"KWMiddleChars", CharClassKeywordMiddle },
        { L"KWEndChars", CharClassKeywordEnd },
    };
    for (const auto& [key, charClass] : classes) {
        const CString members = ReadString(L"Parser", key, L"", 4096);
        // An empty or missing key leaves that class as it is.
        if (!members.IsEmpty())
            config->SetCharClass(members, charClass, FALSE);
    }
    // Without NumTags, the file's section count bounds the loop over Tag1, Tag2 and so on; a TagK
    // section that is absent reads only empty strings and 0.
    const int tags = ReadCount(L"Parser", L"NumTags", CountSections()); // each tag has a section
    for (int i = 1; i <= tags; ++i) {
        const CString section(FormatWide(L"Tag%d", i));
        auto tag = std::make_unique<SECEditKeywordInfo>();
        const int group = config->FindColorGroup(ReadString(section, L"ColorGroup", L"", 1024));
        // An unknown or empty group name (-1) falls to group 0.
        tag->m_nColorGroup = static_cast<USHORT>(group < 0 ? 0 : group);
        tag->m_strBeginTag = ReadString(section, L"BeginTag", L"", 1024);
        tag->m_strEndTag = ReadString(section, L"EndTag", L"", 1024);
        tag->m_strEscapeChar = ReadString(section, L"EscapeChar", L"", 1024);
        tag->m_bMultiLine = ReadInt(section, L"MultiLine", 0) != 0;
        config->AddTag(std::move(tag));
    }
    return TRUE;
}

BOOL SECEditLangConfigIniReader::ReadColorGroups(SECEditLangConfig* config)
{
    // Each group has a line in the section, and group indices are 16-bit.
    const int count = ReadCount(L"ColorGroups", L"NumGroups", std::min(CountSectionLines(L"ColorGroups"), 0xFFFF));
    for (int i = 1; i <= count; ++i) {
        const CString name = ReadString(L"ColorGroups", CString(FormatWide(L"Group%d", i)), L"", 1024);
        // An empty name skips only that index, so Group1 and Group3 can be given without Group2.
        if (name.IsEmpty())
            continue;
        SECEditColorGroup group;
        group.m_strDisplayName = ReadString(name, L"DisplayName", name, 1024);
        group.m_bConfigurable = ReadInt(name, L"Configurable", 1);
        // A colour missing or out of range is automatic, black on white.
        if (const auto fore = ReadColor(name, L"Foreground")) {
            group.m_foreground = *fore;
            // The automatic flag is read only when a colour is given, and then it defaults to 0,
            // meaning the given colour is used.
            group.m_bForeAutomatic = ReadInt(name, L"ForeColorAutomatic", 0);
        } else {
            group.m_foreground = RGB(0, 0, 0);
            group.m_bForeAutomatic = TRUE;
        }
        if (const auto back = ReadColor(name, L"Background")) {
            group.m_background = *back;
            group.m_bBackAutomatic = ReadInt(name, L"BackColorAutomatic", 0);
        } else {
            group.m_background = RGB(255, 255, 255);
            group.m_bBackAutomatic = TRUE;
        }
        // A name repeated in the list replaces its earlier group and keeps one index.
        config->SetColorGroup(name, group);
    }
    // The builtin groups are looked up after every group exists.
    config->LookUpBuiltinGroups();
    return TRUE;
}

BOOL SECEditLangConfigIniReader::ReadKeywords(SECEditLangConfig* config)
{
    // Kept as a named local because the views from EntriesInListBuffer point into these strings.
    const std::vector<std::wstring> lines = File()->SectionLines(L"Keywords");
    for (std::wstring_view entry : EntriesInListBuffer(lines)) {
        const CString line(entry);
        // The split is at the first '=': "a==b" gives keyword "a" and group "=b".
        const int equals = line.Find(L'=');
        if (equals < 0)
            continue;
        CString keyword = line.Left(equals);
        CString groupName = line.Mid(equals + 1);
        keyword.Trim();
        groupName.Trim();
        const int group = config->FindColorGroup(groupName);
        // A line without '=', with a blank side, or naming an unknown group is skipped.
        if (keyword.IsEmpty() || groupName.IsEmpty() || group < 0)
            continue;
        config->AddKeyword(keyword, static_cast<USHORT>(group));
    }
    // The lower-case index is rebuilt once, after all keywords are added.
    config->RebuildLowerCaseKeywords();
    return TRUE;
}

// ---- registry reader and writer ----------------------------------------------------------

SECEditLangConfigRegReader::SECEditLangConfigRegReader(const CString& section) : m_strSection(WithBackslash(section)) {}

BOOL SECEditLangConfigRegReader::Read(SECEditLangConfig* config)
{
    if (!config)
        return FALSE;
    if (m_bReset)
        config->SetDefaults();
    // Tags and keywords are not read here; this step only overlays editor, colour and font values.
    return ReadEditor(config) && ReadColorGroups(config) && ReadFont(config);
}

BOOL SECEditLangConfigRegReader::ReadEditor(SECEditLangConfig* config)
{
    IEditProfile* profile = GetEditProfile();
    // With no profile set, reading does nothing and still succeeds, so a composite read is not
    // counted as failed.
    if (!profile)
        return TRUE;
    const CString section = m_strSection + L"Editor";
    const int tabSize = static_cast<int>(profile->GetProfileInt(section, L"TabSize", config->GetTabSize()));
    // An out-of-range stored size keeps the current value.
    config->SetTabSize(WithinOrDefault(tabSize, 1, SECEditLangConfig::MaxTabSize, config->GetTabSize()));
    config->SetAutoIndent(profile->GetProfileInt(section, L"AutoIndent", config->GetAutoIndent()));
    config->SetShowWhitespace(profile->GetProfileInt(section, L"ShowWhitespace", config->GetShowWhitespace()));
    config->SetVirtualWhitespace(profile->GetProfileInt(section, L"VirtualWhitespace", config->GetVirtualWhitespace()));
    config->SetReplaceTabs(profile->GetProfileInt(section, L"ReplaceTabs", config->GetReplaceTabs()));
    config->SetMatchCase(profile->GetProfileInt(section, L"MatchCase", config->GetMatchCase()));
    return TRUE;
}

BOOL SECEditLangConfigRegReader::ReadFont(SECEditLangConfig* config)
{
    IEditProfile* profile = GetEditProfile();
    if (!profile)
        return TRUE;
    const CString section = m_strSection + L"Font";
    config->SetFaceName(profile->GetProfileString(section, L"Facename", config->GetFaceName()));
    const int size = static_cast<int>(profile->GetProfileInt(section, L"Size", config->GetSize()));
    config->SetSize(WithinOrDefault(size, 1, SECEditLangConfig::MaxFontSize, config->GetSize()));
    config->SetBold(profile->GetProfileInt(section, L"Bold", config->GetBold()));
    config->SetItalic(profile->GetProfileInt(section, L"Italic", config->GetItalic()));
    return TRUE;
}

BOOL SECEditLangConfigRegReader::ReadColorGroups(SECEditLangConfig* config)
{
    IEditProfile* profile = GetEditProfile();
    if (!profile)
        return TRUE;
    // The profile cannot add groups; it only updates those the configuration already names, so it
    // has to run after they are built.
    for (const auto& [name, index] : config->GetColorGroupNames()) {
        SECEditColorGroup* group = config->GetColorGroup(index);
        if (!group)
            continue;
        // With section "Lang\", the group "Keyword" is read from "Lang\Color Groups\Keyword".
        const CString section = m_strSection + L"Color Groups\\" + CString(name);
        group->m_bBackAutomatic = profile->GetProfileInt(section, L"BackColorAutomatic", group->m_bBackAutomatic);
        group->m_bForeAutomatic = profile->GetProfileInt(section, L"ForeColorAutomatic", group->m_bForeAutomatic);
        // Stored colours are taken as raw COLORREF values, with no check like ParseColor's.
        group->m_background = profile->GetProfileInt(section, L"Background", static_cast<int>(group->m_background));
        group->m_foreground = profile->GetProfileInt(section, L"Foreground", static_cast<int>(group->m_foreground));
        group->m_strDisplayName = profile->GetProfileString(section, L"DisplayName", group->m_strDisplayName);
        group->m_bConfigurable = profile->GetProfileInt(section, L"Configurable", group->m_bConfigurable);
    }
    return TRUE;
}

SECEditLangConfigRegWriter::SECEditLangConfigRegWriter(const CString& section) : m_strSection(WithBackslash(section)) {}

BOOL SECEditLangConfigRegWriter::Write(SECEditLangConfig* config)
{
    if (config)
        WriteEditor(config) && WriteColorGroups(config) && WriteFont(config);
    return TRUE;
}

BOOL SECEditLangConfigRegWriter::WriteEditor(SECEditLangConfig* config)
{
    IEditProfile* profile = GetEditProfile();
    // Unlike reading, writing with no profile set counts as a failure.
    if (!profile)
        return FALSE;
    const CString section = m_strSection + L"Editor";
    // The first failed write stops the remaining ones.
    return profile->WriteProfileInt(section, L"TabSize", config->GetTabSize())
        && profile->WriteProfileInt(section, L"AutoIndent", config->GetAutoIndent())
        && profile->WriteProfileInt(section, L"ShowWhitespace", config->GetShowWhitespace())
        && profile->WriteProfileInt(section, L"VirtualWhitespace", config->GetVirtualWhitespace())
        && profile->WriteProfileInt(section, L"ReplaceTabs", config->GetReplaceTabs())
        && profile->WriteProfileInt(section, L"MatchCase", config->GetMatchCase());
}

BOOL SECEditLangConfigRegWriter::WriteFont(SECEditLangConfig* config)
{
    IEditProfile* profile = GetEditProfile();
    if (!profile)
        return FALSE;
    const CString section = m_strSection + L"Font";
    return profile->WriteProfileString(section, L"Facename", config->GetFaceName())
        && profile->WriteProfileInt(section, L"Size", config->GetSize())
        && profile->WriteProfileInt(section, L"Bold", config->GetBold())
        && profile->WriteProfileInt(section, L"Italic", config->GetItalic());
}

BOOL SECEditLangConfigRegWriter::WriteColorGroups(SECEditLangConfig* config)
{
    IEditProfile* profile = GetEditProfile();
    if (!profile)
        return FALSE;
    for (const auto& [name, index] : config->GetColorGroupNames()) {
        const SECEditColorGroup* group = config->GetColorGroup(index);
        if (!group)
            continue;
        const CString section = m_strSection + L"Color Groups\\" + CString(name);
        const bool written = profile->WriteProfileInt(section, L"BackColorAutomatic", group->m_bBackAutomatic)
            && profile->WriteProfileInt(section, L"ForeColorAutomatic", group->m_bForeAutomatic)
            && profile->WriteProfileInt(section, L"Background", static_cast<int>(group->m_background))
            && profile->WriteProfileInt(section, L"Foreground", static_cast<int>(group->m_foreground))
            && profile->WriteProfileString(section, L"DisplayName", group->m_strDisplayName)
            && profile->WriteProfileInt(section, L"Configurable", group->m_bConfigurable);
        // One group's failure stops the loop; groups earlier in name order stay written.
        if (!written)
            return FALSE;
    }
    return TRUE;
}

// ---- composite reader --------------------------------------------------------------------

SECEditLangConfigCompositeReader::~SECEditLangConfigCompositeReader()
{
    // Balances the AddRef that each reader got in AddReader.
    for (SECEditLangConfig::Reader* reader : m_readers)
        reader->Release();
}

BOOL SECEditLangConfigCompositeReader::AddReader(SECEditLangConfig::Reader* reader)
{
    if (!reader)
        return FALSE;
    m_readers.push_back(reader);
    reader->AddRef();
    return TRUE;
}

BOOL SECEditLangConfigCompositeReader::Read(SECEditLangConfig* config)
{
    BOOL all = TRUE;
    for (SECEditLangConfig::Reader* reader : m_readers)
        all = reader->Read(config) && all;
    return all;
}

SECEditLangConfig::Reader* SECEditLangConfigCompositeReader::Create(const CString& iniPath, const CString& section)
{
    // The INI reader is added before the profile reader, so stored user settings lie over the
    // file's values.
    auto* composite = new SECEditLangConfigCompositeReader;
    SECEditLangConfig::Reader* ini = new SECEditLangConfigIniReader(iniPath);
    composite->AddReader(ini);
    // AddReader has added its own reference, so after this Release the composite's reference is
    // the one kept.
    ini->Release();
    SECEditLangConfig::Reader* registry = new SECEditLangConfigRegReader(section);
    composite->AddReader(registry);
    registry->Release();
    return composite;
}
