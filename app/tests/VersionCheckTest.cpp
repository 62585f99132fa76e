/*
 * Tests the update check from download to stored result. A loopback HTTP server serves a version
 * file, and Download fetches it with timeouts. EvaluateVersionFile judges the file against the
 * local version, and RecordVersionCheck writes the check time and links into the application's
 * profile. Gtest builds a new fixture for each test, so each test starts with its own settings
 * folder and its own server routes.
 */
#include "app/UpdateSchedule.h"
#include "app/VersionCheck.h"
#include "app/tests/VersionDownloadLimits.h"

#include "platform/mfc/WinApp.h"
#include "platform/net/InternetSession.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "platform/sys/tests/TempSettingsFolder.h"

#include <gtest/gtest.h>

namespace {

using Verdict = UpdateOffer::Verdict;

const CString kLocalVersion = L"3.1.0.25";
// 2200000000 is larger than 2147483647, so the recorded time only reads back as equal if it is
// stored and read as a 64-bit value.
constexpr __time64_t kNow = 2200000000; // after 2038

class VersionCheckTest : public testing::Test {
protected:
    // The key is set before any profile call, so every WriteProfileString and GetProfileString in
    // the tests uses the key-based settings.
    VersionCheckTest() { m_app.SetRegistryKey(L"Formulon"); }

    VersionDownload Download(const std::string& path, VersionDownloadTimeouts timeouts = kAnsweringServerLimits)
    {
        // Builds the full address on the loopback server. The default limits wait as long as the
        // tests do, so a slow answer is not taken for a failure.
        return DownloadVersionFile(CString(m_server.Url(path)), timeouts);
    }

    // A profile with a check and links already recorded, to see that a failed check changes none.
    void RecordEarlierCheck()
    {
        WriteLastUpdateCheck(m_app, 1700000000);
        m_app.WriteProfileString(L"Options", L"FAQ URL", L"https://example.invalid/faq");
    }
    void ExpectEarlierCheckKept()
    {
        EXPECT_EQ(ReadLastUpdateCheck(m_app), 1700000000);
        EXPECT_EQ(m_app.GetProfileString(L"Options", L"FAQ URL"), L"https://example.invalid/faq");
    }

    // Members are built in declaration order and destroyed in reverse. The proxy bypass and the
    // settings folder therefore exist before the application and server are built, and last until
    // after they are gone.
    ScopedEnv m_noProxy{"no_proxy", "127.0.0.1"};
    TempSettingsFolder m_folder;
    CWinApp m_app{L"FLN"};
    LoopbackHttpServer m_server;
};

TEST_F(VersionCheckTest, TellsWhatTheServerOffers)
{
    struct Case {
        const char* name;
        std::string file;
        bool developmentVersions;
        Verdict verdict;
        const wchar_t* version;
        const wchar_t* downloadAddress;
    };
    // Uses CRLF line endings, while the other files use LF, so both endings are read.
    const std::string release = "[Formulon]\r\nVersion=3.1.0.25\r\nDownloads=https://example.invalid/get\r\n";
    const Case cases[] = {
        {"newer release", "[Formulon]\nVersion=3, 1, 0, 26\nDescription=Faster\nDownloads=https://example.invalid/get\n",
         false, Verdict::NewRelease, L"3, 1, 0, 26", L"https://example.invalid/get"},
        {"equal", release, false, Verdict::UpToDate, L"3.1.0.25", L""},
        {"older release", "[Formulon]\nVersion=3.0\n", false, Verdict::NewerThanRelease, L"3.0", L""},
        {"1.300 is older than 3.1", "[Formulon]\nVersion=1.300\n", false, Verdict::NewerThanRelease, L"1.300", L""},
        {"newer development version", release + "[Formulon Beta]\nVersion=3.2\nDownloads=http://example.invalid/beta\n",
         true, Verdict::NewDevelopment, L"3.2", L"http://example.invalid/beta"},
        {"development versions not asked for", release + "[Formulon Beta]\nVersion=3.2\n", false, Verdict::UpToDate,
         L"3.1.0.25", L""},
        {"more than up to date", release + "[Formulon Beta]\nVersion=3.1.0.24\n", true, Verdict::MoreThanUpToDate,
         L"3.1.0.24", L""},
        {"no development section", release, true, Verdict::MoreThanUpToDate, L"3.1.0.25", L""},
        {"newer, with a key and a section the program does not read",
         "[Formulon]\nVersion=3.2\nReleaseDate=2026-12-01\nDownloads=https://example.invalid/get\n[Mirrors]\nEurope=x\n",
         false, Verdict::NewRelease, L"3.2", L"https://example.invalid/get"},
        {"newer, but a download address that is no web address",
         "[Formulon]\nVersion=4\nDownloads=file:///usr/bin/xterm\n", false, Verdict::NewRelease, L"4", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Route("/version.txt", {200, c.file});
        VersionDownload download = Download("/version.txt");
        ASSERT_EQ(download.error, 0u);
        ASSERT_TRUE(download.file);
        UpdateOffer offer = EvaluateVersionFile(*download.file, kLocalVersion, c.developmentVersions);
        EXPECT_EQ(offer.verdict, c.verdict);
        EXPECT_EQ(offer.version, c.version);
        EXPECT_EQ(offer.downloadAddress, c.downloadAddress);
    }
}

TEST_F(VersionCheckTest, AFailedCheckHasAnErrorAndChangesNothing)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        DWORD error;
    };
    const Case cases[] = {
        {"missing file", {404, "<html>Not found</html>"}, ERROR_INTERNET_ITEM_NOT_FOUND},
        {"malformed file", {200, "<html><body>Welcome</body></html>"}, ERROR_INVALID_DATA},
        {"oversized file", {200, "[Formulon]\nVersion=9\n" + std::string(CVersionFile::kMaxSize, ';')}, ERROR_FILE_TOO_LARGE},
        {"redirect to another scheme", {302, "", "Location: file:///etc/passwd\r\n"}, ERROR_HTTP_REDIRECT_FAILED},
        {"stalled server", {.stall = true}, ERROR_INTERNET_TIMEOUT},
    };
    // Recorded once, before the loop, so each case also shows that the cases before it left the
    // record alone.
    RecordEarlierCheck();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Route("/version.txt", c.response);
        // Only the stalled case gets the short receive limit.
        VersionDownload download = Download("/version.txt", DownloadLimitsFor(c.response));
        EXPECT_EQ(download.error, c.error);
        EXPECT_FALSE(download.file);
        EXPECT_FALSE(RecordVersionCheck(m_app, download, kNow));
        ExpectEarlierCheckKept();
    }
}

TEST_F(VersionCheckTest, ACompletedCheckRecordsItsTimeAndTheLinks)
{
    m_app.WriteProfileString(L"Options", L"Web URL", L"https://example.invalid/old");
    m_app.WriteProfileString(L"Options", L"Known Bugs URL", L"https://example.invalid/bugs");
    // FAQ has a value, WebSite is empty, and Known Bugs is not in the file at all.
    m_server.Route("/version.txt", {200, "[Formulon]\nVersion=3.1.0.25\nFAQ=https://example.invalid/faq\nWebSite=\n"});

    EXPECT_TRUE(RecordVersionCheck(m_app, Download("/version.txt"), kNow));
    EXPECT_EQ(ReadLastUpdateCheck(m_app), kNow);
    EXPECT_EQ(m_app.GetProfileString(L"Options", L"FAQ URL"), L"https://example.invalid/faq");
    EXPECT_EQ(m_app.GetProfileString(L"Options", L"Web URL"), L"https://example.invalid/old"); // kept when empty
    // The default "absent" would come back if the entry were missing, so an empty result shows the
    // entry was written empty.
    EXPECT_EQ(m_app.GetProfileString(L"Options", L"Known Bugs URL", L"absent"), L""); // cleared when empty
}

} // namespace
