// The real program on an X server of the test's own, with its settings in shapes it cannot use and
// with a paste longer than a field takes: what it cannot do is told to the user, and the rest works.

#include "app/tests/ProgramX11Fixture.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

class ProgramX11Settings : public ProgramX11 {
protected:
    ProgramX11Settings() { m_programSettings = m_settings.root() + "/x11"; }

    // Headless: the middle of the formula field and the area of the status bar's first pane in the
    // frame window, and that pane's pixels once it shows `message`.
    void HeadlessPlaces(const wchar_t* message = nullptr)
    {
        ASSERT_TRUE(Start());
        m_input = PlaceInFrame(Field(kFormulaField));
        if (message) {
            m_pane = StatusPaneShowing(message);
            m_paneShowing = FramePixels(m_pane);
        }
        Stop();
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
        ProgramX11::TearDown();
    }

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
        ASSERT_NO_FATAL_FAILURE(AnswerTheToldBox());
        ASSERT_NO_FATAL_FAILURE(EnterIntoTheFormulaField("2+3*4"));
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
            && (kept = Clipboard()) == formula.substr(0, 1024);
    })) << "the field holds " << kept.size() << " characters";
}

} // namespace
