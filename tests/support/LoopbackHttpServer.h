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
    // When 0 or more: the headers and this many body bytes are sent, then the reply waits until
    // releaseHolds() or the server stops, so a test sees a transfer running on any machine.
    int holdAfterBytes = -1;
    // The headers without a length, then body repeated without end until the client hangs up
    // or the server stops: a server that never stops sending.
    bool endless = false;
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
    void releaseHolds(); // every held reply, now and later, sends the rest of its body

private:
    void serve();
    void answer(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    mutable std::mutex m_mutex;
    std::map<std::string, HttpRoute> m_routes;
    std::map<std::string, int> m_attempts;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

// A port on 127.0.0.1 that refuses connections for this object's lifetime: a socket is bound
// to it but never listens, so no other server can take the port in the meantime.
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int port() const { return m_port; } // 0 when no socket could be bound
    std::string url(const std::string& path) const;

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace vp::testing
