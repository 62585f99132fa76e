// The print service is another program: one that takes the connection and never answers holds the
// window's thread a few seconds at most, with the windows drawn meanwhile, and Esc or a close ends
// the wait sooner. The list then holds only the PDF printer, and a job is not printed.

#include "platform/base/ErrorCodes.h"
#include "platform/base/MessageBox.h"
#include "platform/base/tests/WaitUntil.h"
#include "platform/print/PrintQueues.h"
#include "platform/print/PrinterDC.h"
#include "platform/print/Printers.h"
#include "platform/sys/tests/SilentListener.h"
#include "platform/sys/tests/TempSettingsFolder.h"
#include "platform/user/WindowTree.h"
#include "platform/user/tests/UserTestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

using namespace fln::print;

namespace {

// What the user does while the program waits, read at the wait's first look at the input.
enum class Meanwhile { Nothing, Esc, Close };

class PrintServiceWaitTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        previousHandler = SetMessageBoxHandler([this](const wchar_t* text, const wchar_t*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        window = TopLevel(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        Pump();
    }
    void TearDown() override
    {
        SetMessageBoxHandler(std::move(previousHandler));
        UserTest::TearDown();
    }

    // A silent print service for `test`, waited for `limitMs` at most. Once the test is done and
    // the service gone, the question left unanswered ends, and `answeredAnew` comes true when a
    // question is asked anew.
    void WithSilentService(std::uint32_t limitMs, const std::function<void()>& test, const std::function<bool()>& answeredAnew)
    {
        auto service = std::make_unique<SilentListener>();
        ASSERT_TRUE(service->Listening());
        {
            ScopedEnv server("CUPS_SERVER", service->Path()), limit("FORMULON_PRINT_WAIT_MS", std::to_string(limitMs));
            test();
            service.reset();
            ScopedEnv longer("FORMULON_PRINT_WAIT_MS", std::to_string(kWaitLimitMs));
            EXPECT_TRUE(WaitUntil(answeredAnew)) << "the question left unanswered never ended";
        }
        Pump();
    }

    void Inject(Meanwhile action)
    {
        if (action == Meanwhile::Esc)
            headless->InjectKey(VK_ESCAPE, true), headless->InjectKey(VK_ESCAPE, false);
        else if (action == Meanwhile::Close)
            headless->InjectCloseRequest(fln::user::FindWindowObject(window)->native);
    }
    // Whether the window was painted since the log was cleared.
    bool Painted() const { return MessageLog::Instance().Count(window, WM_PAINT) > 0; }
    bool CloseWaitsForTheOuterLoop() const
    {
        MSG message;
        return PeekMessageW(&message, window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) && (message.wParam & 0xFFF0) == SC_CLOSE;
    }

    HWND window = nullptr;
    std::vector<std::wstring> boxes;
    MessageBoxHandler previousHandler;
};

struct WaitCase {
    const char* name;
    Meanwhile meanwhile;
    std::uint32_t limitMs;
    OutsideWait end;
};

// The printer list: when the time runs out the user is told once, and the list holds the PDF
// printer, which says why it is alone; while the question is unanswered, a new list comes at once
// without asking again. Esc or a close ends the wait untold, the close then goes on as a close.
TEST_F(PrintServiceWaitTest, AListTheServiceNeverAnswersIsWaitedForBoundedWithTheWindowsDrawn)
{
    const WaitCase cases[] = {
        { "the time runs out", Meanwhile::Nothing, 300, OutsideWait::TimedOut },
        { "Esc", Meanwhile::Esc, kWaitLimitMs, OutsideWait::GivenUp },
        { "a close", Meanwhile::Close, kWaitLimitMs, OutsideWait::GivenUp },
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        WithSilentService(c.limitMs, [&] {
            InvalidateRect(window, nullptr, TRUE);
            MessageLog::Instance().entries.clear();
            Inject(c.meanwhile);
            const PrinterList list = ListPrinters();
            EXPECT_EQ(list.printService, c.end);
            ASSERT_EQ(list.printers.size(), 1u);
            EXPECT_EQ(list.printers[0].name, kPdfPrinterName);
            EXPECT_TRUE(list.printers[0].isDefault);
            EXPECT_NE(list.printers[0].description.find(L"did not answer"), std::wstring::npos) << list.printers[0].description;
            EXPECT_TRUE(Painted()) << "the window was not drawn while the program waited";
            ASSERT_EQ(boxes.size(), c.end == OutsideWait::TimedOut ? 1u : 0u);
            if (!boxes.empty()) {
                EXPECT_EQ(boxes[0].rfind(L"The printing system did not answer within 1 second,\n", 0), 0u) << boxes[0];
            }
            EXPECT_EQ(CloseWaitsForTheOuterLoop(), c.meanwhile == Meanwhile::Close);

            const PrinterList again = ListPrinters();
            EXPECT_EQ(again.printService, OutsideWait::Pending);
            EXPECT_EQ(again.printers.size(), 1u);
            EXPECT_EQ(boxes.size(), c.end == OutsideWait::TimedOut ? 1u : 0u) << "told again";
        }, [] { return ListPrinters().printService == OutsideWait::Answered; });
    }
}

// A job: when the time runs out it fails with the time-out, which the user is told as such; Esc
// ends it as a cancel does. Nothing is left behind either way.
TEST_F(PrintServiceWaitTest, AJobTheServiceNeverTakesFailsWithItsCause)
{
    ScopedPrinterList printers { { { L"Office", L"", true, false } } };
    const WaitCase cases[] = {
        { "the time runs out", Meanwhile::Nothing, 300, OutsideWait::TimedOut },
        { "Esc", Meanwhile::Esc, kWaitLimitMs, OutsideWait::GivenUp },
    };
    std::string pattern = (std::filesystem::temp_directory_path() / "fln-spool-XXXXXX").string();
    const std::string spool = ::mkdtemp(pattern.data());
    ScopedEnv tmp("TMPDIR", spool);
    const int anything = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(anything, 0);
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        WithSilentService(c.limitMs, [&] {
            HDC dc = CreatePrinterDC(L"Office", nullptr, nullptr);
            ASSERT_NE(dc, nullptr);
            DOCINFOW info { sizeof(DOCINFOW), L"Job", nullptr, nullptr, 0 };
            ASSERT_GT(StartDocW(dc, &info), 0);
            ASSERT_GT(StartPage(dc), 0);
            TextOutW(dc, 100, 100, L"page", 4);
            ASSERT_GT(EndPage(dc), 0);
            Inject(c.meanwhile);
            if (c.end == OutsideWait::TimedOut) {
                EXPECT_EQ(EndDoc(dc), SP_ERROR);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
                EXPECT_EQ(SilentPrintServiceText(L"so the document was not printed."),
                    L"The printing system did not answer within 1 second,\nso the document was not printed.");
            } else {
                EXPECT_EQ(EndDoc(dc), SP_APPABORT);
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
            }
            DeleteDC(dc);
        }, [&] { return SubmitPrintFile("Office", anything, "drain", 1).end == OutsideWait::Answered; });
        EXPECT_TRUE(std::filesystem::is_empty(spool)) << "a spool file was left behind";
    }
    ::close(anything);
    std::filesystem::remove_all(spool);
}

} // namespace
