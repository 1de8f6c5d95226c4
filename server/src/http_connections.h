#pragma once
// The server's own accept and read loop. One thread watches every connection
// (epoll) and reads requests until they are whole; only then does a worker
// take one, so a slow or idle client holds a few bytes of memory instead of
// a thread. It caps the connections per address and in total, gives each
// request one deadline from the moment the connection is ready for it until
// its last byte, refuses oversized heads early and sends each answer in one
// piece.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "request_head.h"

namespace scoreserver {

struct ServingLimits {
  // From accepting a connection (or answering its last request) until the
  // next request has arrived whole, head and body: an idle keep-alive
  // connection and one trickling a request in both end there.
  std::chrono::milliseconds requestTimeout{10000};
  // For a client to take in an answer.
  std::chrono::milliseconds writeTimeout{10000};
  std::size_t maxConnections = 512;
  std::size_t maxConnectionsPerAddress = 32;
  // A keep-alive connection is closed after this many requests, which keeps
  // long-lived connections spread over time without bothering a client.
  std::size_t maxRequestsPerConnection = 1000;
  HeadLimits head;
  int workers = 4;
  int backlog = 511;
};

struct ClientAddress {
  std::string ip;
  int port = 0;
};

// What a worker makes of one whole request: the bytes of the answer, and
// whether the connection ends after it; or, for a request answered by other
// threads, `later`, which the worker calls at once with the means to hand
// the answer back (exactly once, from any thread, while the connections
// object lives).
struct ConnectionAnswer {
  std::string bytes;
  bool close = false;
  std::function<void(std::function<void(ConnectionAnswer)>)> later;
};

// The reason phrase of an HTTP status the server answers with.
const char* statusText(int status);
// A whole answer, for one made outside the HTTP library's router: the
// status, the body and its type, never cached, and whether the connection
// ends with it.
std::string answerBytes(int status, std::string_view contentType, std::string_view body, bool close,
                        int retryAfterSeconds = 0);

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

class HttpConnections {
 public:
  // `request` holds exactly one request, head and body; `lastOnConnection`
  // says the connection closes after this answer whatever the client asked.
  using Handler = std::function<ConnectionAnswer(
      std::string_view request, const ClientAddress& client, bool lastOnConnection)>;
  // Told of every request refused before it reached the handler.
  using RefusalListener =
      std::function<void(const ClientAddress& client, int status, const std::string& reason)>;

  HttpConnections(const ServingLimits& limits, Handler handler, RefusalListener onRefusal);
  ~HttpConnections();
  HttpConnections(const HttpConnections&) = delete;
  HttpConnections& operator=(const HttpConnections&) = delete;

  // Listens on the address and port (0: any free one) and answers the port.
  // Throws std::runtime_error when it cannot.
  int bind(const std::string& address, int port);
  // Serves until stop(), also when stop() came first; answers false when it
  // could not serve at all.
  bool run();
  void stop();
  bool running() const { return running_; }

  // Called about once a second on the serving thread (for periodic work such
  // as flushing a log summary).
  void setTick(std::function<void()> tick) { tick_ = std::move(tick); }

 private:
  using Clock = std::chrono::steady_clock;
  // Reading: waiting for a whole request. Busy: a worker has it. Writing: its
  // answer is going out. Draining: the answer was the last; what the client
  // still sends is read and dropped for a moment so that closing does not
  // reset the connection before the client has read the answer.
  enum class State { Reading, Busy, Writing, Draining };
  struct Connection {
    Connection(std::uint64_t id, UniqueFd fd, ClientAddress client, const HeadLimits& limits)
        : id(id), fd(std::move(fd)), client(std::move(client)), scanner(limits) {}
    std::uint64_t id;
    UniqueFd fd;
    ClientAddress client;
    State state = State::Reading;
    Clock::time_point deadline;
    std::string input;
    RequestHeadScanner scanner;
    std::string output;
    std::size_t written = 0;
    bool closeAfterWrite = false;
    std::size_t requests = 0;
  };
  struct Job {
    std::uint64_t id = 0;
    std::string request;
    ClientAddress client;
    bool last = false;
  };
  struct Done {
    std::uint64_t id = 0;
    ConnectionAnswer answer;
  };
  void acceptAll();
  void readFrom(Connection& connection);
  void examine(Connection& connection);
  void finish(std::uint64_t id, ConnectionAnswer answer);
  void writeTo(Connection& connection);
  void refuse(Connection& connection, int status, const std::string& reason);
  void watch(const Connection& connection, std::uint32_t events, bool add = false);
  void close(std::uint64_t id);
  void sweep(Clock::time_point now);
  void work();
  void deliver(std::uint64_t id, ConnectionAnswer answer);
  void wake();

  ServingLimits limits_;
  Handler handler_;
  RefusalListener onRefusal_;
  std::function<void()> tick_;

  UniqueFd listener_;
  UniqueFd epoll_;
  UniqueFd wakeup_;
  bool listenerPaused_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};

  // Touched by the serving thread only.
  std::unordered_map<std::uint64_t, Connection> connections_;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::uint64_t nextId_ = 2;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  bool workersStop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace scoreserver
