// The real program on an X server of the test's own, with its settings in shapes it cannot use and
// with a paste longer than a field takes: what it cannot do is told to the user, and the rest works.

#include "platform/base/tests/RequirePrograms.h"
#include "platform/base/tests/RunCommand.h"
#include "app/tests/ProgramTestSupport.h"
#include "app/tests/ProgramX11Support.h"
#include "platform/com/tests/PrivateBus.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

class ProgramX11Settings : public ProgramTest {
protected:
    // Headless: the middle of the formula field and the area of the status bar's first pane in the
    // frame window, and that pane's pixels once it shows `message`.
    void HeadlessPlaces(const wchar_t* message = nullptr)
    {
        ASSERT_TRUE(Start());
        RECT frame, input;
        GetWindowRect(Frame().m_hWnd, &frame);
        GetWindowRect(Field(kFormulaField), &input);
        m_input = { (input.left + input.right) / 2 - frame.left, (input.top + input.bottom) / 2 - frame.top };
        if (message) {
            Frame().SetMessageText(message);
            Pump();
            CRect pane = Frame().m_wndStatusBar.GetPaneRect(0);
            ::MapWindowPoints(Frame().m_wndStatusBar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&pane), 2);
            m_pane = { pane.left - frame.left, pane.top - frame.top, pane.right - frame.left, pane.bottom - frame.top };
            HDC dc = GetWindowDC(Frame().m_hWnd);
            for (int y = m_pane.top; y < m_pane.bottom; ++y)
                for (int x = m_pane.left; x < m_pane.right; ++x)
                    m_paneShowing.push_back(GetPixel(dc, x, y));
            ReleaseDC(Frame().m_hWnd, dc);
        }
        Stop();
    }

    bool StartOnServer()
    {
        if (!m_server.Start(FindProgram("Xvfb")) || !WaitFor([&] { return (m_x = XOpenDisplay(m_server.Name().c_str())) != nullptr; }))
            return false;
        XSetErrorHandler([](XDisplay*, XErrorEvent*) { return 0; });
        return StartProgram();
    }
    bool StartProgram()
    {
        {
            ScopedEnv display("DISPLAY", m_server.Name()), kind("FORMULON_DISPLAY", "x11"), config("XDG_CONFIG_HOME", m_programSettings);
            m_program.emplace(std::vector<std::string> { FLN_FORMULON }, true);
        }
        return WaitFor([&] { return (m_window = ProgramWindow(m_x)).has_value(); });
    }
    int Xdotool(const std::string& arguments)
    {
        return RunCommand("env DISPLAY=" + m_server.Name() + " " + FindProgram("xdotool") + " " + arguments).status;
    }
    bool ClickAt(POINT point)
    {
        return Xdotool("mousemove --window " + std::to_string(*m_window) + " " + std::to_string(point.x) + " " + std::to_string(point.y)) == 0
            && Xdotool("click 1") == 0;
    }
    std::string Picture()
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_x, *m_window, &attributes);
        return Screenshot(m_x, *m_window, attributes.width, attributes.height);
    }
    // Ends the program with SIGTERM; whether it ended by its own end.
    ::testing::AssertionResult EndsOnSignal()
    {
        ::kill(m_program->pid(), SIGTERM);
        if (!m_program->WaitForExit(kWaitLimit))
            return ::testing::AssertionFailure() << "the program did not end";
        const int status = m_program->ExitStatus();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return ::testing::AssertionFailure() << "not its own end: " << status;
        return ::testing::AssertionSuccess();
    }

    void TearDown() override
    {
        m_program.reset();
        if (m_x)
            XCloseDisplay(m_x);
    }

    VirtualServer m_server;
    XDisplay* m_x = nullptr;
    std::string m_programSettings = m_settings.root() + "/x11";
    std::optional<ChildProcess> m_program;
    std::optional<Window> m_window;
    POINT m_input {};
    RECT m_pane {};
    std::vector<COLORREF> m_paneShowing;
};

// A registry file that is no file the settings can be read from or kept in, or a settings folder
// that is a file: the start says so in a box, nothing waits on a FIFO or reads a device without
// end, the window takes a formula, and SIGTERM ends the program by its own end with what can be
// saved saved (the last content, where the folder is one) and the registry's entry left as it was.
TEST_F(ProgramX11Settings, ARegistryFileThatCannotBeReadIsToldAtTheStartAndTheRestIsKept)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    ASSERT_NO_FATAL_FAILURE(HeadlessPlaces());
    namespace fs = std::filesystem;
    const std::string folder = m_programSettings + "/Formulon", registry = folder + "/registry.txt";
    const struct Shape {
        const char* what;
        std::function<void()> make;
        fs::file_type left; // what stands at the registry's place afterwards (at the folder's for a file)
        bool contentSaved;
    } shapes[] = {
        { "a FIFO", [&] { ASSERT_EQ(::mkfifo(registry.c_str(), 0600), 0); }, fs::file_type::fifo, true },
        { "a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", registry); }, fs::file_type::symlink, true },
        { "a folder", [&] { fs::create_directory(registry); }, fs::file_type::directory, true },
        { "a link loop", [&] { fs::create_symlink("registry.txt", registry); }, fs::file_type::symlink, true },
        { "a settings folder that is a file", [&] {
             fs::remove(folder);
             TempSettingsFolder::WriteAll(folder, "not a folder");
         }, fs::file_type::regular, false },
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        fs::remove_all(m_programSettings);
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(shape.make());
        ASSERT_TRUE(m_x ? StartProgram() : StartOnServer()) << "no main window was mapped";
        ASSERT_TRUE(WaitFor([&] { return ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "nothing was told: " << Picture();
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
        ASSERT_TRUE(ClickAt(m_input));
        ASSERT_EQ(Xdotool("key ctrl+a BackSpace"), 0);
        ASSERT_EQ(Xdotool("type --delay 20 '2+3*4'"), 0);
        ASSERT_EQ(Xdotool("key Return"), 0);
        EXPECT_TRUE(EndsOnSignal());
        const std::string place = shape.contentSaved ? registry : folder;
        EXPECT_EQ(fs::symlink_status(place).type(), shape.left);
        if (shape.contentSaved)
            EXPECT_NE(TempSettingsFolder::ReadAll(folder + "/Fln.ini").find("f(x)=2+3*4"), std::string::npos);
        else
            EXPECT_EQ(TempSettingsFolder::ReadAll(folder), "not a folder");
    }
}

// A paste into the formula field of more than it takes keeps what fits and says so on the status
// bar, as a loaded file's formula that was cut is told.
TEST_F(ProgramX11Settings, APasteTheFormulaFieldCutsIsToldOnTheStatusBar)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "xclip");
    ASSERT_NO_FATAL_FAILURE(HeadlessPlaces(L"Text cut to 1024 characters, as many as the input line takes."));
    const std::string file = m_settings.root() + "/long formula.txt";
    std::string formula;
    while (formula.size() < 2000)
        formula += "1+";
    TempSettingsFolder::WriteAll(file, formula + "1");
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    ASSERT_EQ(RunCommand("env DISPLAY=" + m_server.Name() + " " + FindProgram("xclip") + " -i -selection clipboard '" + file + "' >/dev/null 2>&1").status, 0);
    ASSERT_TRUE(ClickAt(m_input));
    ASSERT_FALSE(ServerArea(m_x, *m_window, m_pane) == m_paneShowing) << "the status bar says it before the paste";
    ASSERT_EQ(Xdotool("key ctrl+a ctrl+v"), 0);
    EXPECT_TRUE(WaitFor([&] { return ServerArea(m_x, *m_window, m_pane) == m_paneShowing; }))
        << "the status bar does not tell of the cut: " << Picture();
    std::string kept;
    EXPECT_TRUE(WaitFor([&] {
        return Xdotool("key ctrl+a ctrl+c") == 0
            && (kept = RunCommand("env DISPLAY=" + m_server.Name() + " " + FindProgram("xclip") + " -o -selection clipboard").output)
            == formula.substr(0, 1024);
    })) << "the field holds " << kept.size() << " characters";
}

} // namespace
