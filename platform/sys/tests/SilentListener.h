#pragma once
// Another program that takes connections and never answers: a Unix socket that listens and never
// accepts. The system completes each connection into its queue, so a client connects, sends its
// request and waits for an answer that never comes, as with a print service, sound server or bus
// that hangs.

#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class SilentListener {
public:
    SilentListener()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fln-silent-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        m_path = m_folder + "/socket";
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        m_path.copy(address.sun_path, sizeof address.sun_path - 1);
        m_listening = !m_folder.empty() && m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_fd, 64) == 0;
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool Listening() const { return m_listening; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    bool m_listening = false;
};
