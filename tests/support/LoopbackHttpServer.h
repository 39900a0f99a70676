// A small HTTP/1.1 server for the network tests: listens on 127.0.0.1 at a port the system
// picks, answers each GET from a per-path script and records what it was asked. Owned by one
// test; the script may be changed from the test's thread while the server thread answers.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vp::testing {

struct HttpRoute {
    int status = 200;
    std::string body;
    std::vector<std::string> headers{}; // extra header lines, e.g. "Location: /elsewhere"
    int failTimes = 0;  // the first failTimes requests get the connection closed unanswered
    int slowBodyMs = 0; // the body is sent in pieces spread over this many ms
};

struct HttpRequest {
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer(); // listening when constructed; port() is 0 when that failed
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const; // "http://127.0.0.1:<port>" + path

    void setRoute(const std::string& path, HttpRoute route); // other paths answer 404
    std::vector<HttpRequest> requests() const;
    int requestCount(const std::string& path) const;

private:
    void serve();
    void answer(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, HttpRoute> m_routes;
    std::map<std::string, int> m_attempts;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

} // namespace vp::testing
