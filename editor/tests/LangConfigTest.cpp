/*
 * Checks the language configuration: keyword lookup and its case rules, tags, character classes,
 * interface and observer answers, and the storage side, where settings are read from an ini file,
 * written to and read back from the application profile, and cached per language name. The plain
 * tests build a config in memory or through MakeTestLanguage. The LangConfigStorage fixture sets
 * XDG_CONFIG_HOME to a temporary folder and installs its own registry profile for each test,
 * putting both back afterwards. Readers and writers are made with new and handed back with Release
 * once read or written.
 */
#include "editor/Edit.h"
#include "editor/LangConfigStorage.h"

#include "EditTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace edittest;

namespace {

int Group(const SECEditLangConfig& config, const wchar_t* word)
{
    // Seeded with 0xFFFF so that a true answer that left the group unset shows up as 65535 instead
    // of passing as group 0; a false answer gives -1.
    USHORT group = 0xFFFF;
    return config.IsKeyword(word, static_cast<int>(std::wcslen(word)), group) ? group : -1;
}

// The class has to be registered under its own name for dynamic creation; CreateObject returns a
// new heap object, which the unique_ptr deletes.
TEST(LangConfig, IsMadeByItsClassName)
{
    CRuntimeClass* record = CRuntimeClass::FromName("SECEditLangConfig");
    ASSERT_NE(record, nullptr);
    std::unique_ptr<CObject> config(record->CreateObject());
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->IsKindOf(RUNTIME_CLASS(SECEditLangConfig)));
}

// The test language finds keywords in any case until SetMatchCase(TRUE); after that only the
// spelling as listed, "Dim", is found.
TEST(LangConfig, KeywordsFollowMatchCase)
{
    auto config = MakeTestLanguage();
    EXPECT_EQ(Group(*config, L"Dim"), 4);
    EXPECT_EQ(Group(*config, L"DIM"), 4);
    config->SetMatchCase(TRUE);
    EXPECT_EQ(Group(*config, L"DIM"), -1);
    EXPECT_EQ(Group(*config, L"Dim"), 4);
}

// A keyword added to a made language matches in any case too, and of two that differ only in case
// a word takes the group of its own.
TEST(LangConfig, KeywordsAddedLaterMatchInAnyCaseTheirOwnFirst)
{
    auto config = MakeTestLanguage();
    config->AddKeyword(L"Loop", 5);
    config->AddKeyword(L"dim", 6);
    EXPECT_EQ(Group(*config, L"LOOP"), 5);
    EXPECT_EQ(Group(*config, L"loop"), 5);
    // Lookups try the exact spelling first: "dim" finds the new group 6 while "Dim" keeps group 4,
    // and "DIM", which matches neither exactly, still finds one of them.
    EXPECT_EQ(Group(*config, L"Dim"), 4);
    EXPECT_EQ(Group(*config, L"dim"), 6);
    EXPECT_NE(Group(*config, L"DIM"), -1);
    // A keyword matches only as a whole word, so the longer "Loops" finds nothing.
    EXPECT_EQ(Group(*config, L"Loops"), -1);
}

// A word counts as a number only when its first character is a digit, so "2abc" is one and "abc2"
// is not; the empty word gets -1.
TEST(LangConfig, WordsBeginningWithADigitAreNumbers)
{
    auto config = MakeTestLanguage();
    EXPECT_EQ(Group(*config, L"42"), BuiltinNumber);
    EXPECT_EQ(Group(*config, L"2abc"), BuiltinNumber);
    EXPECT_EQ(Group(*config, L"abc2"), -1);
    EXPECT_EQ(Group(*config, L""), -1);
}

TEST(LangConfig, LaterTagWhoseBeginExtendsAnEarlierOneReplacesIt)
{
    SECEditLangConfig config;
    for (const wchar_t* begin : { L"'", L"''" }) {
        auto tag = std::make_unique<SECEditKeywordInfo>();
        tag->m_strBeginTag = begin;
        config.AddTag(std::move(tag));
    }
    std::vector<const SECEditKeywordInfo*> tags;
    config.GetTags(tags, TagAny);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->m_strBeginTag, L"''");
    // Once "''" has replaced "'", the text "'x" starts no tag at all.
    EXPECT_EQ(config.FindTag(L"'x", 2, 0, TagAny), nullptr);
    EXPECT_EQ(config.FindTag(L"''x", 3, 0, TagAny), tags[0]);
    // The tag was given only a begin text, so it is not found when only multi-line tags are asked
    // for.
    EXPECT_EQ(config.FindTag(L"''x", 3, 0, TagMultiLine), nullptr);
    EXPECT_EQ(config.FindTag(L"''x", 3, 3, TagAny), nullptr) << "a word token must be the whole begin text";
}

TEST(LangConfig, CharacterClassesStopBelow65535)
{
    SECEditLangConfig config;
    // U+FFFF in the character list is dropped, so GetCharClass gives back only "+" and no class
    // from 0 to 5 reports 65535.
    config.SetCharClass(L"+\uFFFF", CharClassOperator, TRUE);
    EXPECT_TRUE(config.IsCharOfClass(L'+', CharClassOperator));
    for (int charClass = 0; charClass < 6; ++charClass)
        EXPECT_FALSE(config.IsCharOfClass(static_cast<wchar_t>(65535), charClass));
    EXPECT_FALSE(config.IsCharOfClass(L'+', 5));
    EXPECT_EQ(config.GetCharClass(CharClassOperator), L"+");
}

// QueryGuid writes the ISECEditLangConfig view of the config for a known GUID and clears the out
// pointer for an unknown one.
TEST(LangConfig, AnswersForItsInterfaces)
{
    SECEditLangConfig config;
    void* object = nullptr;
    EXPECT_TRUE(config.QueryGuid(IID_ISECEditLangConfig, &object));
    EXPECT_EQ(object, static_cast<ISECEditLangConfig*>(&config));
    EXPECT_FALSE(config.QueryGuid(divuzura::foundation::IID_IMessage, &object));
    EXPECT_EQ(object, nullptr);
}

TEST(LangConfig, NotifiesObserversButTheSender)
{
    // The counter lives on the stack, so AddRef and Release only answer 1 and never free it.
    struct Counter : IObserver {
        bool QueryGuid(GUID_REF, void** object) override { *object = nullptr; return false; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        void OnUpdate(ISubject*, IMessage* message) override { codes.push_back(message->GetTypeID()); }
        std::vector<UINT> codes;
    } first, second;
    SECEditLangConfig config;
    config.AddObserver(&first);
    config.AddObserver(&second);
    config.SetCharClass(L"x", CharClassDelimiter, FALSE);
    // A setter's change reaches every observer with SECEDIT_INVALIDATE_COLORING.
    EXPECT_EQ(first.codes, std::vector<UINT> { SECEDIT_INVALIDATE_COLORING });
    SECEditMsg message(SECEDIT_FONT_UPDATE);
    message.AddRef();
    // Notify skips the sender it is given, so first keeps its one code while second gets the font
    // message.
    config.Notify(&first, &message);
    EXPECT_EQ(first.codes.size(), 1u);
    EXPECT_EQ(second.codes.back(), static_cast<UINT>(SECEDIT_FONT_UPDATE));
}

class LangConfigStorage : public testing::Test {
protected:
    LangConfigStorage()
    {
        // The earlier value is kept, empty when unset, so the destructor can put it back; an empty
        // but set value is restored by unsetting the variable.
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        m_previousHome = previous ? previous : "";
        ::setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
        // The destructor clears the profile again before m_profile itself is destroyed, since the
        // destructor body runs before the members go.
        SetEditProfile(&m_profile);
    }
    ~LangConfigStorage() override
    {
        SetEditProfile(nullptr);
        if (m_previousHome.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", m_previousHome.c_str(), 1);
    }
    // Writes the text as Lang.ini in the temporary folder and returns its path as a wide string,
    // the form the readers take.
    CString WriteIni(const std::string& text)
    {
        WriteBytes(m_dir.File("Lang.ini"), text);
        return Wide(m_dir.File("Lang.ini"));
    }

    TempDir m_dir;
    std::string m_previousHome;
    EditRegistryProfile m_profile { L"Software\\Formulon\\Tests" };
};

TEST_F(LangConfigStorage, IniFileFillsEverySection)
{
    // Good entries are mixed with faulty ones: an empty Group3, a tag naming a missing group,
    // spaces around a keyword's name and value, an empty value, an unknown group, an empty name
    // and a line with no equals sign.
    const CString path = WriteIni(
        "[Editor]\nTabSize=8\nAutoIndent=1\nMatchCase=0\n"
        "[Font]\nFaceName=Courier New\nSize=12\nBold=1\n"
        "[ColorGroups]\nNumGroups=3\nGroup1=Text\nGroup2=Keyword\nGroup3=\n"
        "[Text]\nForeground=255,0,0\n"
        "[Keyword]\nDisplayName=Keywords\nForeground=0,0,255\nForeColorAutomatic=0\nConfigurable=1\n"
        "[Parser]\nOperators=+-\nDelimiters= +-\"\nNumTags=2\n"
        "[Tag1]\nColorGroup=Missing\nBeginTag=\"\nEndTag=\"\n"
        "[Tag2]\nColorGroup=Keyword\nBeginTag=/*\nEndTag=*/\nMultiLine=1\n"
        "[Keywords]\n  Dim  = Keyword \nIf=Keyword\nEmpty=\nNoGroup=Nowhere\n=Keyword\nplain\n");
    SECEditLangConfig config;
    SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(path);
    EXPECT_TRUE(reader->Read(&config));
    reader->Release();

    EXPECT_EQ(config.GetTabSize(), 8);
    EXPECT_TRUE(config.GetAutoIndent());
    EXPECT_FALSE(config.GetMatchCase());
    EXPECT_EQ(config.GetFaceName(), L"Courier New");
    EXPECT_EQ(config.GetSize(), 12);
    EXPECT_TRUE(config.GetBold());

    EXPECT_EQ(config.GetColorGroupCount(), 5) << "Text is replaced, Keyword added, the empty entry skipped";
    const SECEditColorGroup* text = config.GetBuiltinColorGroup(BuiltinText);
    EXPECT_EQ(text->m_foreground, RGB(255, 0, 0));
    EXPECT_FALSE(text->m_bForeAutomatic);
    EXPECT_TRUE(text->m_bBackAutomatic);
    // Given only a foreground, the group keeps an automatic white background.
    EXPECT_EQ(text->m_background, RGB(255, 255, 255));
    const int keyword = config.FindColorGroup(L"Keyword");
    EXPECT_EQ(config.GetColorGroup(keyword)->m_strDisplayName, L"Keywords");

    // The spaces around "  Dim  = Keyword " are trimmed, and "if" finds "If" because MatchCase=0;
    // of the six keyword lines only Dim and If make entries, hence a table size of 2.
    EXPECT_EQ(Group(config, L"Dim"), keyword);
    EXPECT_EQ(Group(config, L"if"), keyword);
    EXPECT_EQ(Group(config, L"Empty"), -1);
    EXPECT_EQ(Group(config, L"NoGroup"), -1);
    EXPECT_EQ(config.GetKeywordTable().size(), 2u);

    EXPECT_TRUE(config.IsCharOfClass(L'+', CharClassOperator));
    // The delimiter list is taken unquoted, so the quote character in it becomes a delimiter.
    EXPECT_TRUE(config.IsCharOfClass(L'"', CharClassDelimiter));
    const SECEditKeywordInfo* string = config.FindTag(L"\"x\"", 3, 0, TagAny);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->m_nColorGroup, 0) << "a missing group gives group 0";
    const SECEditKeywordInfo* comment = config.FindTag(L"/* x", 4, 0, TagMultiLine);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->m_nColorGroup, keyword);
}

TEST_F(LangConfigStorage, ImpossibleCountsInTheFileAreBounded)
{
    // Two billion groups and two billion tags are bounded, and the one group and one tag the file
    // lists are still taken: 5 groups are the four a config has without a file, as
    // MissingIniFileGivesTheDefaults shows, plus Keyword.
    const CString path = WriteIni("[ColorGroups]\nNumGroups=2000000000\nGroup1=Keyword\n[Keyword]\nForeground=0,0,255\n"
                                  "[Parser]\nNumTags=2000000000\n[Tag1]\nBeginTag='\n");
    SECEditLangConfig config;
    SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(path);
    EXPECT_TRUE(reader->Read(&config)); // returns at once instead of reading two billion entries
    reader->Release();
    EXPECT_EQ(config.GetColorGroupCount(), 5);
    EXPECT_NE(config.FindTag(L"'", 1, 0, TagAny), nullptr);
}

// A count below zero is out of range as one past the entries is: the groups and tags the file lists
// are read, and the keywords keep their colour.
TEST_F(LangConfigStorage, CountsBelowZeroReadTheEntriesTheFileHolds)
{
    const CString path = WriteIni("[ColorGroups]\nNumGroups=-1\nGroup1=Keyword\n[Keyword]\nForeground=0,0,255\n"
                                  "[Parser]\nNumTags=-1\n[Tag1]\nBeginTag='\n[Keywords]\nDim=Keyword\n");
    SECEditLangConfig config;
    SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(path);
    EXPECT_TRUE(reader->Read(&config));
    reader->Release();
    const int keyword = config.FindColorGroup(L"Keyword");
    ASSERT_GE(keyword, 0);
    EXPECT_EQ(config.GetColorGroup(keyword)->m_foreground, RGB(0, 0, 255));
    EXPECT_EQ(Group(config, L"Dim"), keyword);
    EXPECT_NE(config.FindTag(L"'", 1, 0, TagAny), nullptr);
}

TEST_F(LangConfigStorage, KeywordsPastTheListBufferAreNotRead)
{
    // The list buffer of 32,760 characters holds 2,183 whole entries "Knnnnn=Keyword" and the
    // start of the next, "K02183=Keywor", which names no group.
    std::string text = "[ColorGroups]\nNumGroups=1\nGroup1=Keyword\n[Keywords]\n";
    for (int i = 0; i < 3000; ++i) {
        char entry[32];
        // %05d pads every number to five digits, so all entries are the same length and the cut
        // falls at the same place on each run.
        std::snprintf(entry, sizeof entry, "K%05d=Keyword\n", i);
        text += entry;
    }
    SECEditLangConfig config;
    SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(WriteIni(text));
    EXPECT_TRUE(reader->Read(&config));
    reader->Release();
    // K02182 is the last whole entry and keeps its group; K02183 is cut short to a value naming no
    // group, so it is dropped, and the table holds 2,183 entries.
    EXPECT_EQ(Group(config, L"K02182"), config.FindColorGroup(L"Keyword"));
    EXPECT_EQ(Group(config, L"K02183"), -1);
    EXPECT_EQ(config.GetKeywordTable().size(), 2183u);
}

// A value out of its range (a hostile or hand-broken file) gives the setting's default; values in
// range beside it are still taken.
TEST_F(LangConfigStorage, ValuesOutOfRangeFallBackToTheirDefaults)
{
    // Each case gives the expected tab size, the expected font size, and whether Keyword ends up
    // with a red, non-automatic foreground. Font sizes 1 and 144 are taken and 145 is not; tab
    // sizes 1 and 8 are taken and 0 and 65 are not. A lone Foreground=255 is taken and equals
    // RGB(255, 0, 0).
    const struct {
        const char* text;
        int tabSize, fontSize;
        bool keywordRed;
    } cases[] = {
        { "[Editor]\nTabSize=2147483647\n[Font]\nSize=2147483647\n", 4, 10, false },
        { "[Editor]\nTabSize=-5\n[Font]\nSize=-99999999\n", 4, 10, false },
        { "[Editor]\nTabSize=0\n[Font]\nSize=0\n", 4, 10, false },
        { "[Editor]\nTabSize=65\n[Font]\nSize=145\n", 4, 10, false },
        { "[Editor]\nTabSize=8\n[Font]\nSize=144\n[Keyword]\nForeground=255\n", 8, 144, true },
        { "[Editor]\nTabSize=1\n[Font]\nSize=1\n[Keyword]\nForeground=255,0,0\n", 1, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SECEditLangConfig config;
        SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(
            WriteIni(std::string("[ColorGroups]\nNumGroups=1\nGroup1=Keyword\n") + c.text));
        EXPECT_TRUE(reader->Read(&config));
        reader->Release();
        EXPECT_EQ(config.GetTabSize(), c.tabSize);
        EXPECT_EQ(config.GetSize(), c.fontSize);
        const SECEditColorGroup* keyword = config.GetColorGroup(config.FindColorGroup(L"Keyword"));
        ASSERT_NE(keyword, nullptr);
        EXPECT_EQ(keyword->m_bForeAutomatic, !c.keywordRed);
        EXPECT_EQ(keyword->m_foreground, c.keywordRed ? RGB(255, 0, 0) : RGB(0, 0, 0));
    }
    // Parts out of range, negative parts, four parts, a name and an empty part each leave Text's
    // foreground automatic and black, while the valid Background beside it is still applied.
    for (const char* colour : { "999999,-5,abc", "256,0,0", "-1,0,0", "0,0,0,0", "red", "1,,2" }) {
        SCOPED_TRACE(colour);
        SECEditLangConfig config;
        SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(
            WriteIni(std::string("[ColorGroups]\nNumGroups=1\nGroup1=Text\n[Text]\nForeground=") + colour
                     + "\nBackground=0,0,128\nBackColorAutomatic=0\n"));
        EXPECT_TRUE(reader->Read(&config));
        reader->Release();
        const SECEditColorGroup* text = config.GetBuiltinColorGroup(0);
        EXPECT_TRUE(text->m_bForeAutomatic);
        EXPECT_EQ(text->m_foreground, RGB(0, 0, 0));
        EXPECT_FALSE(text->m_bBackAutomatic);
        EXPECT_EQ(text->m_background, RGB(0, 0, 128));
    }
}

TEST_F(LangConfigStorage, MissingIniFileGivesTheDefaults)
{
    SECEditLangConfig config;
    // A missing file still counts as a successful read and resets the config: the tab size 2 set
    // here goes back to 4.
    config.SetTabSize(2);
    SECEditLangConfigIniReader* reader = new SECEditLangConfigIniReader(Wide(m_dir.File("none.ini")));
    EXPECT_TRUE(reader->Read(&config));
    reader->Release();
    EXPECT_EQ(config.GetTabSize(), 4);
    EXPECT_TRUE(config.GetMatchCase());
    EXPECT_EQ(config.GetFaceName(), L"Courier");
    EXPECT_EQ(config.GetColorGroupCount(), 4);
}

TEST_F(LangConfigStorage, RegistryOverridesTheIniFileAndRoundTrips)
{
    // The file sets a red Text and the face Mono; the composite reader has the profile's values
    // win over both.
    const CString path = WriteIni("[ColorGroups]\nNumGroups=1\nGroup1=Text\n[Text]\nForeground=255,0,0\n[Font]\nFaceName=Mono\n");
    {
        SECEditLangConfig saved;
        saved.SetFaceName(L"Saved Face");
        saved.SetTabSize(3);
        saved.GetBuiltinColorGroup(BuiltinText)->m_foreground = RGB(0, 128, 0);
        // The prefix ends in a backslash, yet the key checked below is "Lang\\Font", so the writer
        // adds no second separator.
        SECEditLangConfigRegWriter* writer = new SECEditLangConfigRegWriter(L"Lang\\");
        EXPECT_TRUE(writer->Write(&saved));
        writer->Release();
    }
    EXPECT_EQ(m_profile.GetProfileString(L"Lang\\Font", L"Facename", L""), L"Saved Face") << "one backslash, and Facename as the key";

    SECEditLangConfig config;
    SECEditLangConfig::Reader* reader = SECEditLangConfigCompositeReader::Create(path, L"Lang");
    EXPECT_TRUE(reader->Read(&config));
    reader->Release();
    EXPECT_EQ(config.GetBuiltinColorGroup(BuiltinText)->m_foreground, RGB(0, 128, 0));
    EXPECT_EQ(config.GetFaceName(), L"Saved Face");
    EXPECT_EQ(config.GetTabSize(), 3);
}

TEST_F(LangConfigStorage, WriterWithoutAnApplicationProfileWritesNothing)
{
    // With no profile installed, Write still reports success while WriteColorGroups reports
    // failure; the fixture's destructor clears the profile again without harm.
    SetEditProfile(nullptr);
    SECEditLangConfig config;
    SECEditLangConfigRegWriter* writer = new SECEditLangConfigRegWriter(L"Lang");
    EXPECT_TRUE(writer->Write(&config));
    EXPECT_FALSE(writer->WriteColorGroups(&config));
    writer->Release();
}

TEST_F(LangConfigStorage, ManagerReadsALanguageOnce)
{
    struct CountingReader : SECEditLangConfigRefCounted<SECEditLangConfig::Reader> {
        explicit CountingReader(int* reads) : reads(reads) {}
        BOOL Read(SECEditLangConfig* config) override
        {
            ++*reads;
            config->SetTabSize(7);
            // Read returns FALSE, yet the tab size 7 set above is still kept by GetConfig.
            return FALSE; // a failed read still stores what was read
        }
        int* reads;
    };
    int reads = 0;
    auto* reader = new CountingReader(&reads);
    SECEditLangConfig::RegisterLanguage(L"Counted", reader, nullptr);
    // The test's own reference goes before the first read, so the reader the later read uses has
    // to be held by the registration.
    reader->Release();
    SECEditLangConfig* first = SECEditLangConfig::GetConfig(L"Counted");
    ASSERT_NE(first, nullptr);
    // GetConfig reads a language on first use and keeps the result: the second call returns the
    // same object and reads stays at 1.
    EXPECT_EQ(SECEditLangConfig::GetConfig(L"Counted"), first);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(first->GetTabSize(), 7);
    EXPECT_EQ(first->GetName(), L"Counted");
    EXPECT_EQ(SECEditLangConfig::GetConfig(L"Never registered"), nullptr);
    // "Default" is found even though this test never registered it.
    EXPECT_NE(SECEditLangConfig::GetConfig(L"Default"), nullptr);

    SECEdit edit;
    EXPECT_FALSE(edit.SetLanguage(L"Never registered"));
    // SetLanguage refuses an unknown name, and InitializeContent attaches the cached config. The
    // face stays the default Courier because the counting reader set only the tab size.
    EXPECT_TRUE(edit.InitializeContent(L"Counted"));
    EXPECT_EQ(edit.GetLangConfig(), first);
    EXPECT_EQ(edit.GetFontInfo()->m_strFaceName, L"Courier");
}

} // namespace
