// The real program on an X server of the test's own, with its settings in shapes it cannot use and
// with a paste longer than a field takes: what it cannot do is told to the user, and the rest works.

#include "app/tests/ProgramX11Fixture.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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

// Without a home (no HOME and no XDG_CONFIG_HOME, run as a user the password database does not
// know) the start says once that nothing is kept, the program works, and its end keeps no settings
// anywhere, in a folder every user may write least of all.
TEST_F(ProgramX11Settings, WithoutAHomeTheStartSaysSoOnceAndNothingIsKept)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "xclip", "setpriv", "env");
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged test can run the program as a user the password database does not know";
    uid_t user = 54321;
    while (::getpwuid(user))
        ++user;
    ASSERT_NO_FATAL_FAILURE(HeadlessPlaces());
    const std::string id = std::to_string(user);
    m_launcher = { FindProgram("setpriv"), "--reuid=" + id, "--regid=" + id, "--clear-groups", FindProgram("env"), "-u", "HOME", "-u",
        "XDG_CONFIG_HOME" };
    const bool sharedFolderWasThere = std::filesystem::exists("/tmp/.config/Formulon");
    ASSERT_TRUE(StartOnServer()) << "no main window was mapped";
    std::optional<Window> box;
    ASSERT_TRUE(WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); })) << "nothing was told: " << Picture();
    EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, L"No home folder is known for this user."); }))
        << "the box does not say why: " << WriteServerScreenshot(m_x, "formulon-no-home", 1280, 1024);
    ASSERT_EQ(Xdotool("key Return"), 0);
    ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
    ASSERT_NO_FATAL_FAILURE(EnterIntoTheFormulaField("2+3*4"));
    ASSERT_TRUE(ClickAt(m_input));
    EXPECT_TRUE(CopiesAs("2+3*4"));
    // No second box at the end: a close held by one would not end.
    ASSERT_TRUE(CloseAndWait()) << "the program did not end: " << Picture();
    EXPECT_FALSE(std::filesystem::exists(m_programSettings)) << "the settings were kept where the test had pointed them";
    if (!sharedFolderWasThere) {
        EXPECT_FALSE(std::filesystem::exists("/tmp/.config/Formulon")) << "the settings went to a folder every user may write";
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
    ASSERT_NO_FATAL_FAILURE(PutOnTheClipboard(file));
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

// A parameter file named on the command line that holds none of the Formula page's keys (the Date &
// Time page's own file, only the sections both pages share, another program's section, a megabyte
// of noise, the formula's section with nothing in it) is refused in a box that says so: the page
// keeps what it showed, and the end saves that, not an empty page.
TEST_F(ProgramX11Settings, AParameterFileWithNoneOfThePagesKeysIsRefusedAndThePageKept)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "xclip");
    ASSERT_TRUE(Start());
    m_input = PlaceInFrame(Field(kFormulaField));
    const POINT fieldA = PlaceInFrame(Field(kFieldA));
    Stop();
    std::string noise(1 << 20, '\0');
    std::mt19937 random(79);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        { "the Date & Time page's file",
            "[INFO]\nName=1\nVersion=Formulon 4.2\n[TAB_DATEFORMEL]\nf=d[24.12.2026]\n[CHECKS]\nViewTooltips=1\n[FORMAT]\nDateFormat=1\n" },
        { "only the sections both pages share", "[CHECKS]\nViewTooltips=1\n" },
        { "another program's section", "[Foo]\nbar=1\n" },
        { "a megabyte of noise", noise },
        { "the formula's section with nothing in it", "[TAB_FORMEL]\n" },
    };
    const std::string file = MadeFilesFolder() + "/foreign.fm", lastContent = m_programSettings + "/Formulon/Fln.ini";
    for (const auto& shape : files) {
        SCOPED_TRACE(shape.what);
        // The page as the last run saved it.
        TempSettingsFolder::WriteAll(lastContent, "[TAB_FORMEL]\nf(x)=123+4\n[CONSTANTS]\nA=5\n");
        TempSettingsFolder::WriteAll(file, shape.text);
        ASSERT_TRUE(m_x ? StartProgram({ file }) : StartOnServer({ file })) << "no main window was mapped";
        std::optional<Window> box;
        const bool told = WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); });
        EXPECT_TRUE(told) << "nothing was told: " << Picture();
        if (told) {
            EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, L"holds nothing to load."); }))
                << "the box does not say why: " << WriteServerScreenshot(m_x, "formulon-foreign-parameter-file", 1280, 1024);
            ASSERT_EQ(Xdotool("key Return"), 0);
            ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
        }
        ASSERT_TRUE(ClickAt(m_input));
        EXPECT_TRUE(CopiesAs("123+4"));
        ASSERT_TRUE(ClickAt(fieldA));
        EXPECT_TRUE(CopiesAs("5"));
        ASSERT_TRUE(CloseAndWait()) << "the program did not end";
        const std::string saved = SavedLastContent();
        EXPECT_NE(saved.find("f(x)=123+4\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\nA=5\n"), std::string::npos) << saved;
    }
}

} // namespace
