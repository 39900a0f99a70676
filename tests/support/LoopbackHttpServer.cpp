/*
 * Serves scripted HTTP replies on the loopback interface. One thread accepts connections and hands
 * each to a thread of its own, which reads the request head, records it, copies the matching route
 * and sends the reply in the way the route asks for. Routes, attempt counts and recorded requests
 * are shared under m_mutex, while two atomic flags end the waits. The destructor relies on those
 * waits looking at the stop flag. RefusedPort does the opposite job and holds a port on which
 * nobody listens.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

namespace vp::testing {

namespace {

// send() may take just part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// makes a client that hung up show as false instead of a SIGPIPE that would end the test process.
bool sendAll(int connection, const char* data, size_t size) {
    while (size > 0) {
        ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// A status outside the list still gets a well-formed line, for example "HTTP/1.1 503 Status".
const char* reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// On failure no thread is started and m_port stays 0.
LoopbackHttpServer::LoopbackHttpServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never any other interface
    // Port 0 lets the system choose a free one; getsockname() below then reads back which it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        // Keeps the destructor from closing the same descriptor a second time.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, because serve() uses the listener at once.
    m_thread = std::thread(&LoopbackHttpServer::serve, this);
}

// The order matters. The accepting thread is joined first, so m_connections can no longer grow
// while the loop walks it, and the listener is closed after the last thread that polls it has
// gone.
LoopbackHttpServer::~LoopbackHttpServer() {
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread& connection : m_connections)
        connection.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Resetting the count makes failTimes start afresh for the new route. A reply already under way
// keeps the copy it took.
void LoopbackHttpServer::setRoute(const std::string& path, HttpRoute route) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(route);
    m_attempts[path] = 0;
}

// Returns a copy, since connection threads may append while the caller looks at the result.
std::vector<HttpRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Counts requests that failTimes left unanswered as well. The path must match exactly, including
// any query string.
int LoopbackHttpServer::requestCount(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_requests.begin(), m_requests.end(),
                      [&](const HttpRequest& request) { return request.path == path; }));
}

// The flag is never cleared, so later holds do not wait either.
void LoopbackHttpServer::releaseHolds() {
    m_released.store(true);
}

// The 20 ms poll limit bounds how long the destructor waits for this loop.
void LoopbackHttpServer::serve() {
    while (!m_stop.load()) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue; // look at the stop flag again
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Every connection gets its own thread, so a slow body never holds up another transfer.
        m_connections.emplace_back([this, connection] {
            // answer() returns from many places, so the descriptor is closed here once for all of
            // them.
            answer(connection);
            ::close(connection);
        });
    }
}

void LoopbackHttpServer::answer(int connection) {
    std::string head;
    char buffer[4096];
    // The head may arrive in several pieces; reading goes on until the blank line that ends it.
    while (head.find("\r\n\r\n") == std::string::npos && !m_stop.load()) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, static_cast<size_t>(got));
    }
    if (m_stop.load())
        return;

    HttpRequest request;
    // Always found, because the loop above ended with a blank line in the head.
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // "GET /a?b=1 HTTP/1.1" gives the path "/a?b=1". A line without two spaces leaves the path
    // empty.
    size_t pathStart = requestLine.find(' ');
    size_t pathEnd = requestLine.find(' ', pathStart + 1);
    if (pathStart != std::string::npos && pathEnd != std::string::npos)
        request.path = requestLine.substr(pathStart + 1, pathEnd - pathStart - 1);
    // Each step takes one header line, and the empty line ends the walk. "Range: bytes=5-" is
    // stored as "range" with "bytes=5-"; a repeated name keeps its last value.
    for (size_t start = lineEnd + 2; start < head.size();) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos || end == start)
            break;
        std::string line = head.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        start = end + 2;
    }

    HttpRoute route;
    bool fail = false;
    {
        // The lock covers the record and the route's copy but not the sending, so a slow reply
        // never blocks setRoute() or other connections.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        auto it = m_routes.find(request.path);
        if (it == m_routes.end()) {
            route.status = 404;
            route.body = "<html><body>404 Not Found</body></html>";
        } else {
            route = it->second;
            // With failTimes 2 the counts 0 and 1 fail, and the third request is answered.
            fail = m_attempts[request.path]++ < route.failTimes;
        }
    }
    if (fail)
        return; // closed without an answer: the client sees an empty reply

    std::string reply =
        "HTTP/1.1 " + std::to_string(route.status) + " " + reasonOf(route.status) + "\r\n";
    // Without a length the client can tell the end of the body only by the connection closing.
    if (!route.endless)
        reply += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    reply += "Connection: close\r\n";
    for (const std::string& header : route.headers)
        reply += header + "\r\n";
    reply += "\r\n";
    if (!sendAll(connection, reply.data(), reply.size()))
        return;
    if (route.endless) {
        std::string piece = route.body.empty() ? std::string(1, 'x') : route.body;
        // Doubling gives large sends: a 3-byte body grows to 98304 bytes.
        while (piece.size() < 65536)
            piece += piece;
        // Waits for room without blocking, so a client that stops reading cannot hold the
        // server's shutdown.
        while (!m_stop.load()) {
            pollfd writable{connection, POLLOUT, 0};
            if (::poll(&writable, 1, 20) <= 0)
                continue;
            if ((writable.revents & (POLLERR | POLLHUP)) != 0)
                return;
            if (::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno != EAGAIN && errno != EWOULDBLOCK)
                return;
        }
        return;
    }
    if (route.holdAfterBytes >= 0) {
        // The cap keeps a hold point beyond the end within the body: 10 for a 4-byte body sends
        // all 4, then waits.
        size_t first = std::min(route.body.size(), static_cast<size_t>(route.holdAfterBytes));
        if (!sendAll(connection, route.body.data(), first))
            return;
        while (!m_released.load() && !m_stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!m_stop.load())
            sendAll(connection, route.body.data() + first, route.body.size() - first);
        return;
    }
    // A body of fewer than two bytes cannot be spread, so it goes out at once.
    if (route.slowBodyMs <= 0 || route.body.size() < 2) {
        sendAll(connection, route.body.data(), route.body.size());
        return;
    }
    constexpr size_t kPieces = 10;
    // For 100 bytes and slowBodyMs 500 this gives ten pieces of 10 bytes with 50 ms before each.
    // The minimum of 1 keeps the loop moving when the body is shorter than ten bytes.
    size_t piece = std::max<size_t>(1, route.body.size() / kPieces);
    auto pause = std::chrono::milliseconds(route.slowBodyMs) / kPieces;
    for (size_t offset = 0; offset < route.body.size() && !m_stop.load(); offset += piece) {
        // Pausing before the send lets the headers reach the client ahead of the first body byte.
        std::this_thread::sleep_for(pause);
        if (!sendAll(connection, route.body.data() + offset,
                     std::min(piece, route.body.size() - offset)))
            return;
    }
}

RefusedPort::RefusedPort() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // Reached only when bind() worked, so a port of 0 tells the caller that none is held.
    m_port = ntohs(address.sin_port);
}

RefusedPort::~RefusedPort() {
    if (m_socket >= 0)
        ::close(m_socket);
}

std::string RefusedPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

} // namespace vp::testing
