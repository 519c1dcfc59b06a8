// A small HTTP/1.1 server on 127.0.0.1 for the tests: one connection at a
// time, one request per connection, answered by the test's handler. It
// keeps every request it saw.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct Answer {
    int status = 200;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
};

class LocalHttpServer {
public:
    using Handler = std::function<Answer(const SeenRequest&)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();

    // "http://127.0.0.1:<port>"
    std::string Address() const;
    std::vector<SeenRequest> Requests();
    void SetHandler(Handler handler);

private:
    void Serve();

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Handler m_handler;
    std::vector<SeenRequest> m_requests;
    std::thread m_thread;
};
