#pragma once
// An Xvfb server of a test's or a benchmark's own, and the checks that reach it: what the tests
// on a real X server and the start-up benchmark stand on.

#include "platform/base/tests/EndWithParent.h"
#include "platform/base/tests/FindProgram.h"
#include "platform/base/tests/WaitUntil.h"

// Xlib's "Display" is renamed so that it does not clash with the program's display interface.
#define Display XDisplay
#include <X11/Xlib.h>
#undef Display

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Whether a connection to the display reaches the server of that process. A server that is ending
// gives up its display number (its lock file) before its listening sockets; a new server that takes
// the number over cannot bind the abstract socket the old one still holds, and clients reach the
// old one through it until it is gone.
inline bool DisplayIsServedBy(const std::string& name, pid_t server)
{
    XDisplay* connection = XOpenDisplay(name.c_str());
    if (!connection)
        return false;
    ucred peer {};
    socklen_t length = sizeof peer;
    const bool ours = getsockopt(ConnectionNumber(connection), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == server;
    XCloseDisplay(connection);
    return ours;
}

// What every test X server runs with, besides its display: no key repeat (a busy machine that
// delivers a key's press and its release half a second apart would otherwise type the key again)
// and no listener on the network.
inline std::vector<std::string> TestServerOptions()
{
    return { "-r", "-nolisten", "tcp" };
}

// An Xvfb server of our own, on the display number it picks (-displayfd).
class VirtualServer {
public:
    VirtualServer() = default;
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;
    bool Start(const std::string& program)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            EndWithParent(parent);
            close(fds[0]);
            std::vector<std::string> arguments { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24" };
            std::ranges::copy(TestServerOptions(), std::back_inserter(arguments));
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and the newline apart, and fails when the pipe is closed
        // between them: read up to the newline.
        std::string number;
        char buffer[16];
        while (number.find('\n') == std::string::npos && number.size() < 16) {
            ssize_t length = read(fds[0], buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                break;
            number.append(buffer, static_cast<size_t>(length));
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n')
            return false;
        number.pop_back();
        m_display = ":" + number;
        return true;
    }
    ~VirtualServer()
    {
        if (m_pid <= 0)
            return;
        // A server that takes the signal just before it starts waiting for clients sleeps on
        // (for minutes) before it ends: ask again until it has, and insist only when it has not
        // within the tests' wait limit.
        kill(m_pid, SIGTERM);
        const bool ended = WaitUntil([&] { return !Running(); }, kWaitLimit, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(m_pid, SIGTERM);
        });
        if (!ended)
            Kill();
    }
    // Starts a server and returns once it serves its display, within the tests' wait limit. A server
    // can start and then never serve on a busy machine: one that has not served within a quarter of
    // the limit is kept running, so that the next one picks another number, and is still looked at.
    // The first to serve is kept; the others are killed.
    bool StartServing(const std::string& program)
    {
        using Clock = std::chrono::steady_clock;
        std::vector<std::unique_ptr<VirtualServer>> attempts;
        Clock::time_point lastStart {};
        const bool served = WaitUntil([&] {
            std::erase_if(attempts, [](const auto& attempt) { return !attempt->Running(); });
            if (attempts.empty() || Clock::now() - lastStart >= kWaitLimit / 4) {
                auto next = std::make_unique<VirtualServer>();
                if (next->Start(program)) {
                    attempts.push_back(std::move(next));
                    lastStart = Clock::now();
                }
            }
            for (auto& attempt : attempts) {
                if (DisplayIsServedBy(attempt->Name(), attempt->Pid())) {
                    std::swap(m_pid, attempt->m_pid);
                    std::swap(m_display, attempt->m_display);
                    return true;
                }
            }
            return false;
        }, kWaitLimit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
        for (auto& attempt : attempts) {
            if (!served)
                std::fprintf(stderr, "Xvfb on %s (process %d) did not serve its display within the wait limit\n", attempt->Name().c_str(), attempt->Pid());
            attempt->Kill();
        }
        return served;
    }
    const std::string& Name() const { return m_display; }
    pid_t Pid() const { return m_pid; }
    // False once the server has ended (it is then reaped).
    bool Running()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

private:
    // Ends a server that is no use now, at once.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// A connection to the server once its display is served by it (a busy machine's server can take
// seconds to start); null when it never is.
inline XDisplay* ConnectWhenServing(const VirtualServer& server)
{
    XDisplay* connection = nullptr;
    WaitUntil([&] { return DisplayIsServedBy(server.Name(), server.Pid()) && (connection = XOpenDisplay(server.Name().c_str())); },
        kWaitLimit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    return connection;
}
