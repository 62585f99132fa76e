/*
 * Exercises CInternetSession against a LoopbackHttpServer in the same process. Each fixture test
 * routes a path on the server to a canned response (status, body, extra headers, or a stall or
 * trickle), then fetches it through Fetch, which turns both a body and a thrown CInternetException
 * into one comparable pair. SetUp gives every session the same connect and receive bound before
 * any test changes them. The server's RequestCount shows whether a request reached it at all,
 * which separates addresses refused before connecting from failures after. One plain test checks
 * IsWebAddress with no session.
 */
#include "platform/net/InternetSession.h"
#include "platform/base/tests/WaitUntil.h"
#include "platform/net/tests/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class InternetSessionTest : public testing::Test {
protected:
    // A proxy set in the environment must not stand between the tests and their own server, and a
    // loaded machine's server must not outlast a time-out the test does not mean to meet.
    void SetUp() override
    {
        setenv("no_proxy", "127.0.0.1", 1);
        // Both time-outs get the same bound here; a test that calls SetOption afterwards replaces
        // it for that test only.
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kWaitLimitMs);
        session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, kWaitLimitMs);
    }

    // The body at path, or the failure code.
    std::pair<std::string, DWORD> Fetch(const std::wstring& url)
    {
        try {
            // A failure anywhere from opening to reading throws a CInternetException pointer,
            // caught below.
            auto file = session.OpenURL(url.c_str(), 1, INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_DONT_CACHE);
            std::string body;
            char buffer[7]; // small, so that reading takes several turns
            while (UINT count = file->Read(buffer, sizeof buffer)) body.append(buffer, count);
            file->Close();
            return {body, 0};
        } catch (CInternetException* error) {
            DWORD code = error->m_dwError;
            error->Delete();
            // An empty body with a non-zero code, the reverse of success, so comparing the whole
            // pair checks both at once.
            return {std::string(), code};
        }
    }

    // Declared before session, so the server is built first and destroyed after the session.
    LoopbackHttpServer server;
    CInternetSession session;
};

TEST_F(InternetSessionTest, ReadsTheBodyOfAnAddress)
{
    // The body's CR LF pairs must come through ASCII transfer unchanged, split across the 7-byte
    // reads, since the expected text equals the routed one byte for byte.
    server.Route("/file.txt", {200, "[Section]\r\nKey=Value\r\n"});
    EXPECT_EQ(Fetch(server.Url("/file.txt")), std::make_pair(std::string("[Section]\r\nKey=Value\r\n"), DWORD(0)));
}

TEST_F(InternetSessionTest, FollowsRedirectsBetweenWebAddresses)
{
    // The Location is a relative path, so the session has to resolve it against the first address.
    server.Route("/moved", {302, "", "Location: /here\r\n"});
    server.Route("/here", {200, "arrived"});
    EXPECT_EQ(Fetch(server.Url("/moved")).first, "arrived");
}

TEST_F(InternetSessionTest, EveryFailureHasItsOwnCode)
{
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        DWORD expected;
    };
    // Every case reuses /case, re-routed before each fetch, so the redirect loop points the
    // address at itself.
    const Case cases[] = {
        {"missing", {404, "not found"}, ERROR_INTERNET_ITEM_NOT_FOUND},
        {"server error", {500, "broken"}, ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"redirect to a file", {301, "", "Location: file:///etc/passwd\r\n"}, ERROR_HTTP_REDIRECT_FAILED},
        {"redirect to ftp", {302, "", "Location: ftp://127.0.0.1/x\r\n"}, ERROR_HTTP_REDIRECT_FAILED},
        {"redirect loop", {302, "", "Location: /case\r\n"}, ERROR_HTTP_REDIRECT_FAILED},
        {"oversized", {200, std::string(5000, 'x')}, ERROR_FILE_TOO_LARGE},
    };
    // 4096 lies below the oversized case's 5000-byte body and above every other body, so only that
    // case exceeds it.
    session.SetMaxBodySize(4096);
    for (const Case& c : cases) {
        // Names the failing case in any assertion message inside this iteration.
        SCOPED_TRACE(c.name);
        server.Route("/case", c.response);
        EXPECT_EQ(Fetch(server.Url("/case")), std::make_pair(std::string(), c.expected));
    }
}

TEST_F(InternetSessionTest, AStalledServerEndsInATimeOut)
{
    server.Route("/stall", {.stall = true});
    // 200 ms replaces the SetUp bound so the test ends quickly; the connect time-out stays as set
    // up.
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 200);
    EXPECT_EQ(Fetch(server.Url("/stall")).second, ERROR_INTERNET_TIMEOUT);
    // Exactly one request reached the server: the time-out is not followed by a retry.
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(InternetSessionTest, AnotherThreadCanCancelATransfer)
{
    // The time-outs alone would hold the transfer for minutes; the flag ends it long before.
    server.Route("/stall", {.stall = true});
    // Atomic because the canceller thread writes it while the fetching thread reads it through the
    // pointer given to the session.
    std::atomic<bool> cancel = false;
    session.SetCancelFlag(&cancel);
    std::thread canceller([&] {
        // Waiting for the request makes the cancel land during the transfer, not before the
        // connection.
        WaitUntil([&] { return server.RequestCount() > 0; });
        cancel = true;
    });
    EXPECT_EQ(Fetch(server.Url("/stall")).second, ERROR_INTERNET_OPERATION_CANCELLED) << "the flag, not a time-out, ended it";
    // Joined before cancel and the lambda's captures leave scope.
    canceller.join();
}

TEST_F(InternetSessionTest, AServerThatTricklesCannotHoldTheTransfer)
{
    // A byte every 50 ms never trips the receive time-out, but the 10 s body outlasts the whole
    // transfer's bound of 300 + 2 x 300 ms.
    server.Route("/trickle", {.body = std::string(200, 'x'), .trickleMs = 50});
    // By the comment above, 300 ms each bounds the whole transfer at 300 + 2 x 300 = 900 ms, while
    // 200 bytes at 50 ms apiece need 10 s.
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 300);
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 300);
    EXPECT_EQ(Fetch(server.Url("/trickle")).second, ERROR_INTERNET_TIMEOUT);
}

TEST_F(InternetSessionTest, OnlyWebAddressesAreOpened)
{
    // Other schemes, an empty string, a host with no scheme and a script address.
    for (const wchar_t* url : {L"file:///etc/passwd", L"ftp://127.0.0.1/x", L"", L"127.0.0.1/x", L"javascript:alert(1)"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(url)));
        EXPECT_EQ(Fetch(url).second, ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }
    // None of them reached the server: each is refused before any connection is made.
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST(WebAddressTest, OnlyHttpAndHttpsWithoutBlanks)
{
    struct Case {
        const wchar_t* url;
        bool web;
    };
    // The scheme matches regardless of case; nothing after "//", a leading space, or a space,
    // newline, tab or DEL inside the address makes it no web address.
    const Case cases[] = {
        {L"http://host/file", true}, {L"HTTPS://host", true},  {L"https://", false},
        {L"http:/host", false},      {L"file:///x", false},    {L"ftp://host", false},
        {L"mailto:a@b", false},      {L" http://host", false}, {L"http://host/a b", false},
        {L"http://host\n", false},  {L"http://ho\tst", false}, {L"http://host/\x7f", false},
    };
    // The address is printed so that the failing case can be found.
    for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << testing::PrintToString(std::wstring(c.url));
}

TEST_F(InternetSessionTest, NoServerListeningCannotConnect)
{
    std::wstring url;
    {
        // The server is destroyed at the end of this block, so the address it gave has no listener
        // when fetched.
        LoopbackHttpServer gone;
        url = gone.Url("/x");
    }
    EXPECT_EQ(Fetch(url).second, ERROR_INTERNET_CANNOT_CONNECT);
}

TEST_F(InternetSessionTest, ATimeOutOfZeroKeepsAFiniteOne)
{
    // Zero is not kept: the query afterwards reports kDefaultTimeout instead.
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 0);
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 5000);
    EXPECT_EQ(session.QueryOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT), CInternetSession::kDefaultTimeout);
    EXPECT_EQ(session.QueryOption(INTERNET_OPTION_CONNECT_TIMEOUT), 5000u);
    try {
        // An option number the session does not know makes SetOption throw rather than return.
        session.SetOption(99, 1);
        ADD_FAILURE() << "an unknown option was accepted";
    } catch (CInternetException* error) {
        EXPECT_EQ(error->m_dwError, ERROR_INTERNET_INVALID_OPTION);
        error->Delete();
    }
}

TEST_F(InternetSessionTest, WithoutTheDownloadLibraryNothingIsFetchedAndTheMessageNamesIt)
{
    // A library name that cannot be loaded.
    DownloadLibrary missing("libfln-no-such-library.so.0");
    ScopedDownloadLibrary use(missing);
    server.Route("/file.txt", {200, "body"});
    // The load failure surfaces as ERROR_MOD_NOT_FOUND, and no request reaches the server.
    EXPECT_EQ(Fetch(server.Url("/file.txt")).second, DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(server.RequestCount(), 0);
    // The message names the library normally loaded, not the missing one used in this test.
    EXPECT_EQ(InternetErrorText(ERROR_MOD_NOT_FOUND), CString(L"The download library (libcurl.so.4) is not installed."));
}

} // namespace
