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
#include <sys/wait.h>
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

// Loads through the real file dialog by Ctrl+L, then one that cannot be read or that the page takes
// nothing or only part from: the box says why, the page keeps what it showed but for what was
// taken, and the end by the window's close saves that as the last content.
TEST_F(ProgramX11Settings, ALoadThatFailsOrTakesNothingLeavesThePageAndTheLastContentAsTheyWere)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool");
    ASSERT_TRUE(Start());
    const POINT formulaLine = PlaceInFrame(Field(kFormulaField));
    const POINT dateTab = TabPlace<CDlgCalendarView>();
    Frame().m_wndTab.ActivateTab(1);
    Pump();
    const POINT dateLine = PlaceInFrame(::GetDlgItem(m_app->GetCalendarView()->m_hWnd, IDC_DATE_INPUT));
    Stop();
    const std::string files = MadeFilesFolder();
    const std::string saved = "[TAB_FORMEL]\nf(x)=x*x+A\n[PHYS_CONST]\nPC=2.997925E+008\n[CONSTANTS]\nA=3\nB=2\nX=0.5\n"
                              "[INTERVALL]\nXA=-1\nXB=2\n[VERIFY]\nVerifyResult=1\n[TAB_DATEFORMEL]\nf=d[1.1.2000]\n[FORMAT]\nDateFormat=1\n";
    const struct Row {
        const char* what;
        bool datePage;
        const char* first;                    // a file loaded whole before, or null
        std::function<void(const std::string&)> make; // the file that fails or is taken in part
        const wchar_t* told;                  // a line of the box
        std::vector<std::string> kept;        // lines of the last content the end saves
    } rows[] = {
        { "a missing date file after one with the second format", true, "[FORMAT]\nDateFormat=2\n", [](const std::string&) {},
            L"The content could not be loaded.", { "\nDateFormat=2\n", "\nf=d[1.1.2000]\n" } },
        { "a FIFO after a date file with the second format", true, "[FORMAT]\nDateFormat=2\n",
            [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, L"The content could not be loaded.",
            { "\nDateFormat=2\n", "\nf=d[1.1.2000]\n" } },
        { "a parameter file with a constant that is no number", false, nullptr,
            [](const std::string& path) { TempSettingsFolder::WriteAll(path, "[CONSTANTS]\nB=abc\n"); }, L"\"B\" = \"abc\" is not a number",
            { "\nf(x)=x*x+A\n", "\nA=3\n", "\nB=2\n", "\nXA=-1\n", "\nXB=2\n", "\nPC=2.997925E+008\n", "\nVerifyResult=1\n" } },
        { "a parameter file with a constant and one that is no number", false, nullptr,
            [](const std::string& path) { TempSettingsFolder::WriteAll(path, "[CONSTANTS]\nA=7\nB=abc\n"); },
            L"\"B\" = \"abc\" is not a number", { "\nf(x)=x*x+A\n", "\nA=7\n", "\nB=2\n", "\nXA=-1\n", "\nXB=2\n", "\nPC=2.997925E+008\n" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempSettingsFolder::WriteAll(m_settings.root() + "/x11/Formulon/Fln.ini", saved);
        const std::string good = files + "/good.fmd", failing = files + "/failing.fm";
        std::filesystem::remove(failing);
        if (row.first)
            TempSettingsFolder::WriteAll(good, row.first);
        ASSERT_NO_FATAL_FAILURE(row.make(failing));
        ASSERT_TRUE(m_x ? StartProgram() : StartOnServer()) << "no main window was mapped";
        if (row.datePage) {
            ASSERT_TRUE(ClickAt(dateTab));
        }
        ASSERT_TRUE(ClickAt(row.datePage ? dateLine : formulaLine));
        if (row.first) {
            ASSERT_NO_FATAL_FAILURE(LoadContent(good));
        }
        ASSERT_NO_FATAL_FAILURE(LoadContent(failing));
        std::optional<Window> box;
        ASSERT_TRUE(WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); })) << "nothing was told: " << Picture();
        EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, row.told); }))
            << "the box does not say why: " << WriteServerScreenshot(m_x, "formulon-failed-load", 1280, 1024);
        ASSERT_EQ(Xdotool("key Return"), 0);
        ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
        ASSERT_TRUE(CloseAndWait()) << "the program did not end: " << Picture();
        EXPECT_TRUE(WIFEXITED(m_program->ExitStatus()) && WEXITSTATUS(m_program->ExitStatus()) == 0) << m_program->ExitStatus();
        const std::string lastContent = SavedLastContent();
        for (const std::string& line : row.kept)
            EXPECT_NE(lastContent.find(line), std::string::npos) << line.substr(1) << " in\n" << lastContent;
    }
}

// Each way the settings folder can fail, met by an unprivileged user (one the password database does
// not know, when the test may take one), is told once, at the start, with the system's own reason:
// the end then asks nothing, ends with status 0 and writes nothing. A relative XDG_CONFIG_HOME, which
// the program ignores, is out of the environment before the sound library reads it, which made its
// folder where the program ran.
TEST_F(ProgramX11Settings, EachFailureOfTheSettingsFolderIsToldOnceAtTheStartWithTheSystemsReason)
{
    FLN_REQUIRE_PROGRAMS("Xvfb", "xdotool", "xclip", "setpriv", "env");
    namespace fs = std::filesystem;
    std::optional<uid_t> userWithoutEntry;
    if (::geteuid() == 0) {
        uid_t id = 54321;
        while (::getpwuid(id))
            ++id;
        userWithoutEntry = id;
    }
    const uid_t user = userWithoutEntry.value_or(::geteuid());
    ASSERT_TRUE(Start());
    m_input = PlaceInFrame(Field(kFormulaField));
    const bool speech = Frame().IsSpeechAvailable();
    Stop();
    const std::string base = m_settings.root() + "/user";
    fs::permissions(m_settings.root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    auto folder = [&](const std::string& path, fs::perms perms) {
        fs::create_directories(path);
        ASSERT_EQ(::chown(path.c_str(), user, user), 0);
        fs::permissions(path, perms);
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    const struct Row {
        const char* what;
        std::vector<std::string> environment; // for env: -u NAME first, then NAME=value
        std::function<void()> make;
        std::vector<std::wstring> told;       // lines of the box at the start; none: no box
        std::string formula;                  // what the formula field shows once the box is answered
        bool needsNoEntry = false;
        bool speaks = false; // the result is spoken, or speech says once that it cannot be heard
    } rows[] = {
        { "a home the user cannot write", { "-u", "XDG_CONFIG_HOME", "HOME=" + base + "/home" }, [&] { folder(base + "/home", readOnly); },
            { L"The settings folder cannot be used:", L"It could not be made: Permission denied." }, "" },
        { "a settings folder the user cannot write", { "HOME=" + base + "/home", "XDG_CONFIG_HOME=" + base + "/config" }, [&] {
             folder(base + "/home", fs::perms::owner_all);
             folder(base + "/config/Formulon", fs::perms::owner_all);
             TempSettingsFolder::WriteAll(base + "/config/Formulon/Fln.ini", "[TAB_FORMEL]\nf(x)=7*6\n");
             fs::permissions(base + "/config/Formulon", readOnly);
         }, { L"The settings folder cannot be used:", L"It cannot be written: Permission denied." }, "7*6" },
        { "a home that is a file", { "-u", "XDG_CONFIG_HOME", "HOME=" + base + "/home" }, [&] {
             TempSettingsFolder::WriteAll(base + "/home", "a file");
         }, { L"The settings folder cannot be used:", L"It could not be made: Not a directory." }, "" },
        { "a relative home and no entry", { "-u", "XDG_CONFIG_HOME", "HOME=relx" }, [] {},
            { L"No home folder is known for this user.",
                L"HOME (\"relx\") is not an absolute path, and the password database names no home for the user." },
            "", true },
        { "a relative XDG_CONFIG_HOME, with speech on", { "HOME=" + base + "/home", "XDG_CONFIG_HOME=relx" }, [&] {
             folder(base + "/home", fs::perms::owner_all);
             ScopedEnv config("XDG_CONFIG_HOME", base + "/home/.config");
             CWinApp profile(L"FLN");
             profile.SetRegistryKey(L"Formulon");
             profile.WriteProfileInt(L"FLN", L"Speech", 1);
             fs::path made = base + "/home";
             for (const auto& entry : fs::recursive_directory_iterator(made))
                 ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0);
         }, {}, "", false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if ((row.needsNoEntry && !userWithoutEntry) || (row.speaks && !speech))
            continue;
        if (fs::exists(base)) {
            for (const auto& entry : fs::recursive_directory_iterator(base))
                if (entry.is_directory() && !entry.is_symlink())
                    fs::permissions(entry.path(), fs::perms::owner_all);
            fs::remove_all(base);
        }
        folder(base, fs::perms::owner_all);
        const std::string here = base + "/where it runs";
        folder(here, fs::perms::owner_all);
        ASSERT_NO_FATAL_FAILURE(row.make());
        const std::string lastContent = TempSettingsFolder::ReadAll(base + "/config/Formulon/Fln.ini");
        m_launcher.clear();
        if (userWithoutEntry)
            m_launcher = { FindProgram("setpriv"), "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user), "--clear-groups" };
        m_launcher.insert(m_launcher.end(), { FindProgram("env"), "-C", here });
        m_launcher.insert(m_launcher.end(), row.environment.begin(), row.environment.end());
        ASSERT_TRUE(m_x ? StartProgram() : StartOnServer()) << "no main window was mapped";
        if (!row.told.empty()) {
            std::optional<Window> box;
            ASSERT_TRUE(WaitFor([&] { return (box = ProgramWindow(m_x, 0, "Formulon")).has_value(); })) << "nothing was told: " << Picture();
            for (const std::wstring& line : row.told)
                EXPECT_TRUE(WaitFor([&] { return BoxShowsLine(*box, line); }))
                    << "the box does not say " << CString(line.c_str()).ToUtf8() << ": "
                    << WriteServerScreenshot(m_x, "formulon-settings-folder", 1280, 1024);
            ASSERT_EQ(Xdotool("key Return"), 0);
            ASSERT_TRUE(WaitFor([&] { return !ProgramWindow(m_x, 0, "Formulon").has_value(); })) << "the box stayed";
        }
        if (!row.formula.empty()) {
            ASSERT_TRUE(ClickAt(m_input));
            EXPECT_TRUE(CopiesAs(row.formula));
        }
        ASSERT_NO_FATAL_FAILURE(EnterIntoTheFormulaField("2+3*4"));
        if (row.speaks) {
            // With no sound output here, speech says once that it cannot be heard.
            ASSERT_NO_FATAL_FAILURE(AnswerTheToldBox());
        }
        // No box at the end: a close held by one would not end.
        ASSERT_TRUE(CloseAndWait()) << "the program did not end: " << Picture();
        EXPECT_TRUE(WIFEXITED(m_program->ExitStatus()) && WEXITSTATUS(m_program->ExitStatus()) == 0) << m_program->ExitStatus();
        EXPECT_TRUE(fs::is_empty(here)) << "something was made where the program ran: " << fs::directory_iterator(here)->path();
        EXPECT_EQ(TempSettingsFolder::ReadAll(base + "/config/Formulon/Fln.ini"), lastContent) << "the last content was written over";
        const std::string kept = TempSettingsFolder::ReadAll(base + "/home/.config/Formulon/Fln.ini");
        if (row.told.empty()) {
            EXPECT_NE(kept.find("f(x)=2+3*4"), std::string::npos) << "the settings were not kept in the home: " << kept;
        } else {
            EXPECT_EQ(kept, "") << "settings were kept after all";
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(base))
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_all);
}

} // namespace
