// The debug player port of a test process: its sessions wait for players
// on a port of its own, not on the program's (7935), which other programs
// and other test runs on this machine may hold at the same time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace vrextest {

// A loopback port nobody listens on, kept for this process to its end: a
// socket bound to it, not listening, that lets a socket set to reuse
// addresses (the service's) bind and listen there, while the system gives
// the port to no connection or other program meanwhile. -1 when none.
inline int KeptFreePort()
{
    const int keeper = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (keeper < 0)
        return -1;
    const int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool given = ::setsockopt(keeper, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0 &&
                       ::bind(keeper, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(keeper, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    if (!given) {
        ::close(keeper);
        return -1;
    }
    return ntohs(address.sin_port);
}

// The program's debugger service in this process and the tests' player it
// launches are told of a kept free port: the service through the option of
// the virtual machine (in JAVA_TOOL_OPTIONS, which the virtual machine the
// program starts reads once, whichever case starts it), the player through
// KESTO_DEBUG_PEER_PORT. One object for the test process, made before its
// first case (a global of the test program); the variables are put back
// when it goes.
class TestPlayerPort {
public:
    TestPlayerPort() : m_port(KeptFreePort())
    {
        Keep("JAVA_TOOL_OPTIONS", m_tool);
        Keep("KESTO_DEBUG_PEER_PORT", m_peer);
        if (m_port <= 0)
            return;
        // The options the process was given, without a port named before
        // (a case's own process inherits its runner's).
        const std::string option = "-Dcom.corvane.authoring.debug.playerPort=";
        std::string options;
        std::istringstream given(m_tool.set ? m_tool.value : std::string());
        for (std::string word; given >> word;)
            if (word.rfind(option, 0) != 0)
                options += word + " ";
        options += option + std::to_string(m_port);
        setenv("JAVA_TOOL_OPTIONS", options.c_str(), 1);
        setenv("KESTO_DEBUG_PEER_PORT", std::to_string(m_port).c_str(), 1);
    }
    ~TestPlayerPort()
    {
        Restore("JAVA_TOOL_OPTIONS", m_tool);
        Restore("KESTO_DEBUG_PEER_PORT", m_peer);
    }
    TestPlayerPort(const TestPlayerPort&) = delete;
    TestPlayerPort& operator=(const TestPlayerPort&) = delete;

    int Port() const { return m_port; }

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void Keep(const char* name, Saved& saved)
    {
        if (const char* value = std::getenv(name)) {
            saved.set = true;
            saved.value = value;
        }
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    int m_port;
    Saved m_tool, m_peer;
};

} // namespace vrextest
