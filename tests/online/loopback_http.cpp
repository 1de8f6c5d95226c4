/*
 * Runs a one-thread HTTP server on the loopback for tests. The constructor binds a listener on a
 * port the system picks, then starts serve on its own thread. serve takes connections one at a
 * time, reads each request up to its blank line, stores the request line under the mutex, and
 * answers with the reply whose index is the connection's place in line. The reply may first wait
 * (later), be held open (Stall), be poured as a generated body (flood), or be sent as it stands.
 * Every wait polls stop_ in 20 ms slices, so the destructor's stop is noticed quickly and the
 * thread can be joined.
 */
#include "online/loopback_http.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace online_testing {

namespace {

int listenOnFreePort(int& port) {
  // The address's port stays 0 from the zero initialisation, so bind takes any free port;
  // getsockname then reads back the port that was chosen.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0)
    throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0) {
    close(listener);
    throw std::runtime_error("cannot listen on the loopback");
  }
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// Waits until the socket is readable or the server stops; answers readable.
bool waitReadable(int socket, const std::atomic<bool>& stop) {
  // Polls in 20 ms slices so a stop is seen within about 20 ms; a hangup also counts as readable,
  // and the recv that follows then ends the read.
  while (!stop) {
    pollfd entry{socket, POLLIN, 0};
    if (poll(&entry, 1, 20) > 0)
      return true;
  }
  return false;
}

bool waitWritable(int socket, const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd entry{socket, POLLOUT, 0};
    // A socket counts as writable only without an error or hangup, so pour stops once the client
    // has gone.
    if (poll(&entry, 1, 20) > 0)
      return (entry.revents & (POLLERR | POLLHUP)) == 0;
  }
  return false;
}

constexpr std::string_view FloodMark = "<flood ";
constexpr std::string_view LaterMark = "<later ";

// Waits `milliseconds` or until the server stops; answers whether the time
// went by.
bool pause(long milliseconds, const std::atomic<bool>& stop) {
  // Sleeps in 20 ms steps rather than all at once, so a stopping server answers false without
  // waiting out the full time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!stop) {
    if (std::chrono::steady_clock::now() >= until)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

ScriptedHttpServer::ScriptedHttpServer(std::vector<std::string> replies)
    : replies_(std::move(replies)) {
  // The listener exists before the thread starts, so address() is valid as soon as the constructor
  // returns.
  listener_ = listenOnFreePort(port_);
  thread_ = std::thread([this] { serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // The order matters: serve must leave its loops and be joined before the listener it polls is
  // closed.
  stop_ = true;
  thread_.join();
  close(listener_);
}

std::string ScriptedHttpServer::address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ScriptedHttpServer::requestLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestLines_;
}

std::string ScriptedHttpServer::reply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string ScriptedHttpServer::later(double seconds, const std::string& reply) {
  // Rounds to milliseconds: later(1.5, r) gives the later mark, then 1500, then '>' and r. serve
  // reads the number with stol and takes the reply from after the first '>'.
  return std::string(LaterMark) + std::to_string(std::lround(seconds * 1000)) + ">" + reply;
}

std::string ScriptedHttpServer::flood(std::size_t bodyBytes, bool announced) {
  // flood(100, true) gives the flood mark followed by "100 announced>"; serve reads the size with
  // stoull and checks for the word announced.
  return std::string(FloodMark) + std::to_string(bodyBytes) + (announced ? " announced>" : ">");
}

void ScriptedHttpServer::pour(int client, std::size_t bodyBytes, bool announced) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
  if (announced)
    head += "Content-Length: " + std::to_string(bodyBytes) + "\r\n";
  head += "Connection: close\r\n\r\n";
  // The head goes out in one blocking send. The body goes in 16 KiB pieces without blocking, each
  // after waiting until the socket can take more.
  send(client, head.data(), head.size(), MSG_NOSIGNAL);
  const std::vector<char> piece(16384, 'x');
  std::size_t left = bodyBytes;
  while (left > 0 && waitWritable(client, stop_)) {
    const ssize_t sent =
        send(client, piece.data(), std::min(left, piece.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A full send buffer only means waiting again; any other failure, or nothing sent, ends the
    // body early.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      continue;
    if (sent <= 0)
      break;
    // Counts only the bytes the system accepted, so floodedBytes shows how far the client read
    // before it hung up.
    floodedBytes_ += static_cast<std::size_t>(sent);
    left -= static_cast<std::size_t>(sent);
  }
}

void ScriptedHttpServer::serve() {
  std::vector<int> held;
  // next counts the loop's turns and picks the reply. Past the end of the list the reply is empty,
  // so the client sees the connection closed with nothing sent.
  for (std::size_t next = 0; waitReadable(listener_, stop_); ++next) {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0)
      continue;
    ++connections_;
    std::string request;
    char buffer[4096];
    // Reads only up to the end of the headers; any request body is left unread.
    while (request.find("\r\n\r\n") == std::string::npos && waitReadable(client, stop_)) {
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0)
        break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requestLines_.push_back(request.substr(0, request.find("\r\n")));
    }
    std::string reply = next < replies_.size() ? replies_[next] : std::string();
    if (reply.rfind(LaterMark, 0) == 0) {
      const std::size_t end = reply.find('>');
      // The pause blocks the single serving thread, so connections that come meanwhile wait too.
      // If the server stops during the pause, the client is closed without an answer.
      const bool waited = pause(std::stol(reply.substr(LaterMark.size())), stop_);
      reply = reply.substr(end + 1);
      if (!waited) {
        close(client);
        continue;
      }
    }
    if (reply == Stall) {
      // Held sockets stay open, unanswered, until serve ends and closes them.
      held.push_back(client);
      continue;
    }
    if (reply.rfind(FloodMark, 0) == 0) {
      const std::size_t bodyBytes = std::stoull(reply.substr(FloodMark.size()));
      pour(client, bodyBytes, reply.find("announced") != std::string::npos);
      close(client);
      continue;
    }
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(client);
  }
  for (const int client : held)
    close(client);
}

int closedPort() {
  int port = 0;
  // Binds a free port and closes it at once, so right afterwards nothing listens there.
  close(listenOnFreePort(port));
  return port;
}

}  // namespace online_testing
