/*
 * Accepts loopback connections on a thread of its own and answers each complete request through a
 * replaceable handler. The constructor binds and listens before it starts the thread, so a client
 * may connect as soon as it returns. Serve reads one request, records it, calls the handler,
 * writes the answer and closes the connection. The handler and the recorded requests are shared
 * with the test's thread under m_mutex, while m_stop tells the loop to end.
 */
#include "SettingsSync/tests/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

LocalHttpServer::LocalHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_socket, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The flag must be set before the join, or Serve would never return. The socket is closed
    // after the join, so the thread cannot poll a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
}

std::string LocalHttpServer::Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::vector<SeenRequest> LocalHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void LocalHttpServer::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_socket, POLLIN, 0};
        // The 50 ms limit lets the loop look at m_stop again when no client comes.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::string data;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t contentLength = 0;
        SeenRequest request;
        bool complete = false;
        while (!complete) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            data.append(buffer, static_cast<std::size_t>(got));
            // For "GET /token HTTP/1.1" the spaces are at 3 and 10, so the path is the 6
            // characters from 4, "/token".
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::size_t lineEnd = data.find("\r\n");
                const std::string first = data.substr(0, lineEnd);
                const std::size_t space1 = first.find(' ');
                const std::size_t space2 = first.find(' ', space1 + 1);
                request.method = first.substr(0, space1);
                request.path = first.substr(space1 + 1, space2 - space1 - 1);
                std::size_t at = lineEnd + 2;
                // The last header line ends at headerEnd itself, so stepping over its line break
                // ends the loop.
                while (at < headerEnd) {
                    const std::size_t end = data.find("\r\n", at);
                    const std::string line = data.substr(at, end - at);
                    const std::size_t colon = line.find(':');
                    if (colon != std::string::npos) {
                        std::string name = line.substr(0, colon);
                        std::transform(name.begin(), name.end(), name.begin(),
                                       [](unsigned char c) { return std::tolower(c); });
                        std::string value = line.substr(colon + 1);
                        value.erase(0, value.find_first_not_of(' '));
                        request.headers[name] = value;
                    }
                    at = end + 2;
                }
                if (request.headers.count("content-length"))
                    contentLength = std::stoul(request.headers["content-length"]);
            }
            // The 4 is the length of the blank line's marker. Without a Content-Length the body
            // counts as empty, and the request is complete once its headers are in.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
                complete = true;
        }
        if (complete) {
            request.body = data.substr(headerEnd + 4, contentLength);
            // The handler is copied under the lock but called outside it, so it may itself call
            // Requests or SetHandler without a deadlock.
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
                handler = m_handler;
            }
            const Answer answer = handler ? handler(request) : Answer{404, {}, {}};
            std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\n";
            for (const std::string& header : answer.headers)
                out += header + "\r\n";
            out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
            if (request.method != "HEAD" && answer.status != 304)
                out += answer.body;
            std::size_t sent = 0;
            while (sent < out.size()) {
                // A client that has gone gives an error here instead of a SIGPIPE that would end
                // the test process. A short send goes on from where it stopped.
                const ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(client);
    }
}
