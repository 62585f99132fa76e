/*
 * Holds one language's editing settings: font, tab and whitespace flags, named colour groups,
 * keywords, tags and five character classes, and lets observers follow changes to them. Keywords
 * keep a second index keyed by the lower-case form, so that a lookup ignoring case needs only one
 * probe. Tags are stored together with every prefix of their begin strings, so that a match can be
 * found one character at a time. A process-wide manager caches configurations by name and builds
 * each one on first request through a reader registered under that name. Loading from an archive
 * fills a fresh object and then moves its tables over.
 */
#include "editor/LangConfig.h"

#include "platform/base/Archive.h"
#include "platform/base/StringFormat.h"
#include "platform/sys/Module.h"

#include <cwctype>

using namespace divuzura::foundation;

namespace {

// The description of a message code; any code not listed maps to an empty description.
const wchar_t* MessageText(UINT code)
{
    switch (code) {
    case SECEDIT_FONT_UPDATE: return L"Font Update Message";
    case SECEDIT_INIT_CONTROLLER: return L"Initialize the controller";
    case SECEDIT_INVALIDATE_COLORING: return L"Invalidate the coloring cache and refresh";
    case SECEDIT_INVALIDATE_GUTTER: return L"Invalidate the Gutter Area";
    default: return L"";
    }
}

// Folds every character with towlower into a new string; used when the lower-case keyword index is
// built.
std::wstring ToLower(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& ch : lower)
        ch = static_cast<wchar_t>(std::towlower(ch));
    return lower;
}

// The lower-case form in a buffer that is reused, so that looking up a word allocates nothing.
std::wstring_view ToLowerScratch(std::wstring_view text)
{
    // One buffer per thread, so the returned view stays valid only until the next call on the same
    // thread.
    thread_local std::wstring scratch;
    scratch.assign(text);
    for (wchar_t& ch : scratch) {
        // ASCII letters are folded by arithmetic without calling towlower, e.g. 'K' (0x4B) + 0x20
        // gives 'k'; every other character goes through towlower.
        if (ch < 0x80)
            ch = ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch + (L'a' - L'A')) : ch;
        else
            ch = static_cast<wchar_t>(std::towlower(ch));
    }
    return scratch;
}

} // namespace

bool SECEditMsg::QueryGuid(GUID_REF guid, void** object)
{
    // Compares the addresses of the GUID objects, not their contents, so only these exact IID
    // objects match; on a miss the out pointer is cleared.
    if (&guid == &IID_IMessage || &guid == &IID_IQueryGuid) {
        *object = static_cast<IMessage*>(this);
        return true;
    }
    *object = nullptr;
    return false;
}

void SECEditMsg::GetDescription(CString& text) const
{
    text = MessageText(m_code);
}

void SECEditPaintMsg::GetDescription(CString& text) const
{
    text = CString(FormatWide(L"Invalidate Lines %d to %d", m_nFirstLine, m_nLastLine));
}

IMPLEMENT_SERIAL(SECEditLangConfig, CObject, 1)

SECEditLangConfig::SECEditLangConfig()
{
    SetDefaults();
}

SECEditLangConfig::~SECEditLangConfig() = default;

bool SECEditLangConfig::QueryGuid(GUID_REF guid, void** object)
{
    // All four interfaces are answered with the same ISECEditLangConfig pointer.
    if (&guid == &IID_ISECEditLangConfig || &guid == &IID_ISubject || &guid == &IID_IQueryGuid || &guid == &IID_IRefCount) {
        *object = static_cast<ISECEditLangConfig*>(this);
        return true;
    }
    *object = nullptr;
    return false;
}

void SECEditLangConfig::AddObserver(IObserver* observer)
{
    // A null observer is ignored.
    if (observer)
        m_observers.Add(observer);
}

void SECEditLangConfig::RemoveObserver(IObserver* observer)
{
    m_observers.Remove(observer);
}

void SECEditLangConfig::Notify(IObserver* sender, IMessage* message)
{
    // Notifies from a copy of the list, so an observer that adds or removes observers while it is
    // being notified does not disturb the walk.
    ObserverArray observers;
    observers.Copy(m_observers);
    NotifyObservers(observers, this, sender, message);
}

SECEditColorGroup* SECEditLangConfig::GetColorGroup(int index) const
{
    // An index outside 0..count-1 gives null.
    return index >= 0 && index < GetColorGroupCount() ? m_groups[index].get() : nullptr;
}

void SECEditLangConfig::Reset()
{
    // Clears only the tables; the font, the flags and m_builtins keep their values.
    m_tags.clear();
    m_tagStarts.reset();
    m_keywords.clear();
    m_lowerKeywords.clear();
    m_groupNames.clear();
    m_groups.clear();
    for (CharClass& members : m_classes)
        members.reset();
}

void SECEditLangConfig::SetDefaults()
{
    Reset();
    m_strFaceName = L"Courier";
    m_nSize = 10;
    m_bItalic = FALSE;
    m_bBold = FALSE;
    // Automatic colours follow the system's window text and window colours when drawn.
    constexpr COLORREF windowText = RGB(0, 0, 0);
    constexpr COLORREF window = RGB(255, 255, 255);
    struct Builtin {
        const wchar_t* name;
        COLORREF fore, back;
        BOOL configurable;
    };
    const Builtin builtins[] = {
        { L"Text", windowText, window, TRUE },
        { L"Text Selection", window, windowText, TRUE },
        { L"Number", windowText, window, FALSE },
        { L"Operator", windowText, window, FALSE },
    };
    // The four groups are created in this order, so in a configuration that has no groups yet they
    // get indices 0 to 3, and m_builtins records those indices.
    for (int i = 0; i < 4; ++i) {
        SECEditColorGroup group;
        group.m_foreground = builtins[i].fore;
        group.m_background = builtins[i].back;
        group.m_strDisplayName = builtins[i].name;
        group.m_bConfigurable = builtins[i].configurable;
        m_builtins[i] = static_cast<USHORT>(SetColorGroup(builtins[i].name, group));
    }
    m_nTabSize = 4;
    m_bAutoIndent = FALSE;
    m_bShowWhitespace = FALSE;
    m_bReplaceTabs = FALSE;
    m_bVirtualWhitespace = FALSE;
}

// A name that already exists gets a copy of the new group at its old index, so keyword and tag
// group numbers stay valid; a new name is appended and mapped to the last index.
int SECEditLangConfig::SetColorGroup(const CString& name, const SECEditColorGroup& group)
{
    const int existing = FindColorGroup(name);
    if (existing >= 0) {
        m_groups[existing] = std::make_unique<SECEditColorGroup>(group);
        return existing;
    }
    m_groups.push_back(std::make_unique<SECEditColorGroup>(group));
    const int index = GetColorGroupCount() - 1;
    m_groupNames[name.str()] = static_cast<USHORT>(index);
    return index;
}

int SECEditLangConfig::FindColorGroup(const CString& name) const
{
    const auto it = m_groupNames.find(name.str());
    return it == m_groupNames.end() ? -1 : it->second;
}

// Points the four built-in slots at wherever the named groups sit after a load; a name that is not
// found leaves its slot unchanged.
void SECEditLangConfig::LookUpBuiltinGroups()
{
    const wchar_t* names[] = { L"Text", L"Text Selection", L"Number", L"Operator" };
    for (int i = 0; i < 4; ++i) {
        const int index = FindColorGroup(names[i]);
        if (index >= 0)
            m_builtins[i] = static_cast<USHORT>(index);
    }
}

// Each proper prefix of the begin string is entered with a null pointer, so FindTag can extend its
// probe one character at a time and stop at the first missing one. E.g. "<!--" sets null entries
// for "<", "<!" and "<!-". An empty begin string adds nothing.
void SECEditLangConfig::AddTag(std::unique_ptr<SECEditKeywordInfo> tag)
{
    const std::wstring begin = tag->m_strBeginTag.str();
    if (begin.empty())
        return;
    for (size_t k = 1; k < begin.size(); ++k)
        m_tags[begin.substr(0, k)].reset();
    m_tags[begin] = std::move(tag);
    // m_tagStarts is a quick filter on the first character; a character beyond the bitset's size
    // is not recorded there.
    if (static_cast<size_t>(begin[0]) < m_tagStarts.size())
        m_tagStarts.set(static_cast<size_t>(begin[0]));
}

void SECEditLangConfig::AddKeyword(const CString& keyword, USHORT group)
{
    // Adding a keyword again overwrites its group. Two keywords that differ only in case share one
    // lower-case entry, and the one added last is the spelling it holds.
    m_keywords[keyword.str()] = group;
    m_lowerKeywords[ToLower(keyword.view())] = keyword.str();
}

void SECEditLangConfig::RebuildLowerCaseKeywords()
{
    m_lowerKeywords.clear();
    for (const auto& [keyword, group] : m_keywords)
        m_lowerKeywords[ToLower(keyword)] = keyword;
}

const SECEditKeywordInfo* SECEditLangConfig::FindTag(const wchar_t* text, int length, int tokenLength, int kind) const
{
    if (length <= 0 || text[0] < 0 || static_cast<size_t>(text[0]) >= m_tagStarts.size() || !m_tagStarts.test(static_cast<size_t>(text[0])))
        return nullptr;
    const SECEditKeywordInfo* tag = nullptr;
    for (int k = 1; k <= length && !tag; ++k) {
        const auto it = m_tags.find(std::wstring_view(text, k));
        if (it == m_tags.end())
            return nullptr;
        tag = it->second.get();
    }
    if (!tag)
        return nullptr;
    if (tokenLength != 0 && tag->m_strBeginTag.GetLength() != tokenLength)
        return nullptr;
    switch (kind) {
    case TagAny: return tag;
    case TagSingleLine: return tag->m_bMultiLine ? nullptr : tag;
    case TagMultiLine: return tag->m_bMultiLine ? tag : nullptr;
    default: return nullptr;
    }
}

void SECEditLangConfig::GetKeywords(CStringArray& keywords) const
{
    // Appends to keywords without clearing it, in the map's iteration order.
    for (const auto& [keyword, group] : m_keywords)
        keywords.Add(keyword.c_str());
}

void SECEditLangConfig::GetTags(std::vector<const SECEditKeywordInfo*>& tags, int kind) const
{
    // Prefix entries (null) are skipped. With TagMultiLine only multi-line tags are returned; any
    // kind other than TagAny or TagMultiLine selects the single-line ones.
    for (const auto& [text, tag] : m_tags) {
        if (!tag)
            continue;
        if (kind == TagAny || (kind == TagMultiLine) == static_cast<bool>(tag->m_bMultiLine))
            tags.push_back(tag.get());
    }
}

// Returns the number of characters matched (the whole word) or 0, and sets group only on a match.
// Without a keyword match, a word that starts with a digit counts as a number, e.g. "42abc" gives
// 5 and the Number group.
int SECEditLangConfig::IsKeyword(const wchar_t* text, int length, USHORT& group) const
{
    if (length <= 0)
        return 0;
    const std::wstring_view word(text, length);
    auto keyword = m_keywords.end();
    if (m_bMatchCase) {
        keyword = m_keywords.find(word);
    } else if (const auto lower = m_lowerKeywords.find(ToLowerScratch(word)); lower != m_lowerKeywords.end()) {
        // A word that is no keyword in any case costs one look-up; one that is, its own case first.
        keyword = m_keywords.find(word);
        if (keyword == m_keywords.end())
            keyword = m_keywords.find(lower->second);
    }
    if (keyword != m_keywords.end()) {
        group = keyword->second;
        return length;
    }
    if (word[0] >= L'0' && word[0] <= L'9') {
        group = m_builtins[BuiltinNumber];
        return length;
    }
    return 0;
}

BOOL SECEditLangConfig::IsCharOfClass(wchar_t ch, int charClass) const
{
    // Only classes 0..4 exist; an out-of-range class or a character beyond the bitset gives FALSE.
    if (charClass < 0 || charClass > 4 || ch < 0 || static_cast<size_t>(ch) >= CharClass().size())
        return FALSE;
    return m_classes[charClass].test(static_cast<size_t>(ch));
}

// With replace the class is cleared first; otherwise the characters are added to it. A null chars
// only clears or keeps the class. Observers are told to recolour whenever the class is in range,
// even if no member changed.
void SECEditLangConfig::SetCharClass(const wchar_t* chars, int charClass, BOOL replace)
{
    if (charClass < 0 || charClass > 4)
        return;
    CharClass& members = m_classes[charClass];
    if (replace)
        members.reset();
    for (const wchar_t* p = chars; p && *p; ++p) {
        if (*p >= 0 && static_cast<size_t>(*p) < members.size())
            members.set(static_cast<size_t>(*p));
    }
    SECEditMsg message(SECEDIT_INVALIDATE_COLORING);
    message.AddRef();
    Notify(nullptr, &message);
}

// Members are returned in ascending character order.
CString SECEditLangConfig::GetCharClass(int charClass) const
{
    CString members;
    if (charClass < 0 || charClass > 4)
        return members;
    for (size_t ch = 0; ch < m_classes[charClass].size(); ++ch)
        if (m_classes[charClass].test(ch))
            members.AppendChar(static_cast<wchar_t>(ch));
    return members;
}

SECEditLangConfig::Manager::Manager()
{
    // "Default" exists from the start, so looking it up never needs a reader.
    m_configs[L"Default"] = std::make_unique<SECEditLangConfig>();
}

SECEditLangConfig::Manager::~Manager()
{
    // Releases the reference that Register took on each reader and writer.
    for (auto& [name, reader] : m_readers)
        reader->Release();
    for (auto& [name, writer] : m_writers)
        writer->Release();
}

SECEditLangConfig::Manager& SECEditLangConfig::Manager::Instance()
{
    // Built on first use and shared by every caller.
    static Manager manager;
    return manager;
}

BOOL SECEditLangConfig::Manager::Register(const CString& name, Reader* reader, Writer* writer)
{
    // A null item leaves that slot as it is. The new item is referenced before the old one is
    // released, so registering the same object again keeps it alive. A configuration that is
    // already cached is not rebuilt.
    auto replace = [&](auto& map, auto* item) {
        if (!item)
            return;
        item->AddRef();
        auto& slot = map[name.str()];
        if (slot)
            slot->Release();
        slot = item;
    };
    replace(m_readers, reader);
    replace(m_writers, writer);
    return TRUE;
}

// A cached configuration is returned as it is. Otherwise the name's reader fills a new one, which
// is cached whatever Read leaves in it. A name with neither a cached configuration nor a reader
// gives null.
SECEditLangConfig* SECEditLangConfig::Manager::GetConfig(const CString& name)
{
    if (const auto it = m_configs.find(name.str()); it != m_configs.end())
        return it->second.get();
    const auto reader = m_readers.find(name.str());
    if (reader == m_readers.end())
        return nullptr;
    auto config = std::make_unique<SECEditLangConfig>();
    config->SetName(name);
    reader->second->Read(config.get());
    return (m_configs[name.str()] = std::move(config)).get();
}

BOOL SECEditLangConfig::RegisterLanguage(const CString& name, Reader* reader, Writer* writer)
{
    return Manager::Instance().Register(name, reader, writer);
}

SECEditLangConfig* SECEditLangConfig::GetConfig(const CString& name)
{
    return Manager::Instance().GetConfig(name);
}

CString SECEditLangConfig::GetModuleDirectory()
{
    return ::GetModuleDirectory();
}

void SECEditLangConfig::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        SerializeContent(archive);
        return;
    }
    // A fresh configuration is filled first, so that a damaged archive changes nothing here.
    SECEditLangConfig loaded;
    loaded.SerializeContent(archive);
    TakeContentFrom(loaded);
}

// The name and the observer list stay this object's own. The tables are moved, which leaves
// other's tables no longer to be relied on.
void SECEditLangConfig::TakeContentFrom(SECEditLangConfig& other)
{
    m_bShowWhitespace = other.m_bShowWhitespace;
    m_bReplaceTabs = other.m_bReplaceTabs;
    m_bVirtualWhitespace = other.m_bVirtualWhitespace;
    m_nTabSize = other.m_nTabSize;
    m_bAutoIndent = other.m_bAutoIndent;
    m_bMatchCase = other.m_bMatchCase;
    m_strFaceName = other.m_strFaceName;
    m_nSize = other.m_nSize;
    m_bItalic = other.m_bItalic;
    m_bBold = other.m_bBold;
    m_keywords = std::move(other.m_keywords);
    std::copy(std::begin(other.m_classes), std::end(other.m_classes), std::begin(m_classes));
    m_tags = std::move(other.m_tags);
    m_tagStarts = other.m_tagStarts;
    m_groupNames = std::move(other.m_groupNames);
    m_groups = std::move(other.m_groups);
    std::copy(std::begin(other.m_builtins), std::end(other.m_builtins), std::begin(m_builtins));
    m_lowerKeywords = std::move(other.m_lowerKeywords);
}

// Storing and loading walk the same sequence of sections, so any change to one side must be made
// to the other. Flags travel as 32-bit integers.
void SECEditLangConfig::SerializeContent(CArchive& archive)
{
    auto flag = [&archive](BOOL& value) {
        if (archive.IsStoring()) {
            archive << static_cast<int32_t>(value);
        } else {
            int32_t read = 0;
            archive >> read;
            value = read;
        }
    };
    auto number = [&archive](auto& value) {
        if (archive.IsStoring())
            archive << value;
        else
            archive >> value;
    };
    auto text = [&archive](CString& value) {
        if (archive.IsStoring())
            archive << value;
        else
            archive >> value;
    };

    if (archive.IsLoading())
        Reset();

    // 1. colour groups
    DWORD groups = static_cast<DWORD>(m_groups.size());
    number(groups);
    for (DWORD i = 0; i < groups; ++i) {
        if (archive.IsLoading())
            m_groups.push_back(std::make_unique<SECEditColorGroup>());
        // When loading, Reset has emptied m_groups, so index i is the group that was just pushed.
        SECEditColorGroup& group = *m_groups[i];
        number(group.m_nStyle);
        number(group.m_foreground);
        number(group.m_background);
        flag(group.m_bForeAutomatic);
        flag(group.m_bBackAutomatic);
        text(group.m_strDisplayName);
        flag(group.m_bConfigurable);
    }

    // 2. the tag table, prefixes included
    DWORD entries = static_cast<DWORD>(m_tags.size());
    number(entries);
    auto entry = m_tags.begin();
    for (DWORD i = 0; i < entries; ++i) {
        CString key = archive.IsStoring() ? CString(entry->first) : CString();
        text(key);
        int32_t hasTag = archive.IsStoring() && entry->second ? 1 : 0;
        number(hasTag);
        std::unique_ptr<SECEditKeywordInfo> loaded;
        SECEditKeywordInfo* tag = archive.IsStoring() ? entry->second.get() : nullptr;
        if (hasTag) {
            if (!tag) {
                loaded = std::make_unique<SECEditKeywordInfo>();
                tag = loaded.get();
            }
            text(tag->m_strBeginTag);
            text(tag->m_strEndTag);
            text(tag->m_strEscapeChar);
            number(tag->m_nColorGroup);
            flag(tag->m_bMultiLine);
        }
        if (archive.IsStoring()) {
            ++entry;
        } else {
            // Only entries that hold a tag mark their first character in m_tagStarts.
            if (loaded && !key.IsEmpty() && key[0] >= 0 && static_cast<size_t>(key[0]) < m_tagStarts.size())
                m_tagStarts.set(static_cast<size_t>(key[0]));
            // A null loaded entry stores a prefix entry.
            m_tags[key.str()] = std::move(loaded);
        }
    }

    // 3. settings and font
    flag(m_bMatchCase);
    flag(m_bShowWhitespace);
    flag(m_bReplaceTabs);
    flag(m_bVirtualWhitespace);
    number(m_nTabSize);
    flag(m_bAutoIndent);
    text(m_strFaceName);
    number(m_nSize);
    flag(m_bItalic);
    flag(m_bBold);
    if (archive.IsLoading()) {
        // The loaded values go through their setters again, so whatever those setters apply to a
        // value applies to the loaded ones too.
        SetTabSize(m_nTabSize);
        SetSize(m_nSize);
    }

    // 4. character classes
    for (int charClass : { CharClassKeywordStart, CharClassKeywordMiddle, CharClassKeywordEnd, CharClassDelimiter, CharClassOperator }) {
        CString members = archive.IsStoring() ? GetCharClass(charClass) : CString();
        text(members);
        if (archive.IsLoading())
            for (int i = 0; i < members.GetLength(); ++i)
                if (members[i] >= 0 && static_cast<size_t>(members[i]) < CharClass().size())
                    m_classes[charClass].set(static_cast<size_t>(members[i]));
    }

    // 5. keywords, 6. group names
    auto table = [&](auto& map) {
        if (archive.IsStoring()) {
            archive.WriteCount(map.size());
            for (const auto& [key, value] : map)
                archive << CString(key) << value;
            return;
        }
        for (DWORD_PTR count = archive.ReadCount(); count > 0; --count) {
            CString key;
            USHORT value = 0;
            archive >> key >> value;
            map[key.str()] = value;
        }
    };
    table(m_keywords);
    table(m_groupNames);
    // Neither the lower-case index nor the built-in slots are stored, so both are rebuilt from the
    // loaded keywords and group names.
    if (archive.IsLoading()) {
        RebuildLowerCaseKeywords();
        LookUpBuiltinGroups();
    }
}
