// Ports of 127.0.0.1 that a test takes from the system (never a fixed
// number) for addresses that do not answer as a server would: one that
// refuses every connection, and one that takes connections and then never
// says a word. Each holds its port while it lives.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace kestotest {

class LoopbackPort {
public:
    // `listening`: connections are taken (into the queue, never accepted)
    // and then hear nothing; otherwise the port is bound but refuses them.
    explicit LoopbackPort(bool listening)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        if (listening && ::listen(m_socket, 64) != 0)
            return;
        socklen_t length = sizeof address;
        if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~LoopbackPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    // 0 when the system gave none.
    int Port() const { return m_port; }
    // "scheme://127.0.0.1:port"
    std::string Address(const std::string& scheme) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port);
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace kestotest
