/*
 * Serves HTTP connections from one thread that runs an epoll loop over the listening socket, an
 * eventfd and every accepted socket, while a pool of worker threads runs the handler. Each
 * accepted socket gets an id in a map. readFrom gathers bytes until the head scanner finds a whole
 * request, then examine queues it as a job and parks the connection as Busy. Workers put answers
 * on the done list under the same mutex and write the eventfd, so finish and writeTo run on the
 * serving thread, which alone touches connection state. A periodic sweep re-arms a paused listener
 * and ends connections past their deadline; bind must come before run.
 */
#include "http_connections.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace scoreserver {

namespace {

// Epoll events carry these ids instead of pointers; connection ids start at 2 (nextId_), so the
// three kinds never collide.
constexpr std::uint64_t ListenerId = 0;
constexpr std::uint64_t WakeupId = 1;
// How long a connection closed after its answer keeps reading and dropping input before the sweep
// closes it.
constexpr auto DrainTime = std::chrono::seconds(2);
// Also used as the epoll_wait timeout in milliseconds, so deadlines are checked about four times a
// second even with no traffic.
constexpr auto SweepInterval = std::chrono::milliseconds(250);
constexpr auto TickInterval = std::chrono::seconds(1);
// Descriptors kept back from the connections for the database and the log.
constexpr rlim_t SpareDescriptors = 32;

}  // namespace

// An unlisted status falls back to the generic phrase "Error" rather than failing.
const char* statusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 422:
      return "Unprocessable Content";
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// Content-Length counts body bytes, e.g. a 5-byte body gives "Content-Length: 5"; Retry-After
// appears only for a positive value, so the default 0 leaves it out.
std::string answerBytes(int status, std::string_view contentType, std::string_view body, bool close,
                        int retryAfterSeconds) {
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n";
  answer += "Content-Type: ";
  answer.append(contentType);
  answer += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  answer += "Cache-Control: no-store\r\n";
  answer += "X-Content-Type-Options: nosniff\r\n";
  if (retryAfterSeconds > 0)
    answer += "Retry-After: " + std::to_string(retryAfterSeconds) + "\r\n";
  answer += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  answer.append(body);
  return answer;
}

namespace {

// The answer to a request refused before it was understood: plain text, as
// the other refusals, and the connection ends with it.
std::string refusalAnswer(int status, const std::string& reason) {
  // E.g. status 503 with reason "busy" gives the 9-byte body "503 busy\n".
  const std::string body = std::to_string(status) + " " + reason + "\n";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n";
  answer += "Content-Type: text/plain; charset=utf-8\r\n";
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  answer += "X-Content-Type-Options: nosniff\r\n";
  if (status == 503)
    answer += "Retry-After: 10\r\n";
  answer += "Connection: close\r\n\r\n";
  return answer + body;
}

// For a family other than IPv4 or IPv6 the zeroed buffer leaves ip empty and port 0.
ClientAddress addressOf(const sockaddr_storage& address) {
  ClientAddress client;
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
    client.port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
    client.port = ntohs(v6.sin6_port);
  }
  client.ip = text.data();
  return client;
}

// Reads errno when called, so it must run before anything else can change errno.
std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

// A negative value means nothing is owned, as after default construction or release().
UniqueFd::~UniqueFd() {
  if (fd_ >= 0)
    ::close(fd_);
}

// The self-move check keeps it from closing the descriptor it is about to keep.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

HttpConnections::HttpConnections(const ServingLimits& limits, Handler handler,
                                 RefusalListener onRefusal)
    : limits_(limits), handler_(std::move(handler)), onRefusal_(std::move(onRefusal)) {
  epoll_ = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
  wakeup_ = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (epoll_.get() < 0 || wakeup_.get() < 0)
    throw std::runtime_error(systemError("cannot watch connections"));
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = WakeupId;
  // Watching the eventfd for reads lets a write from stop() or deliver() end epoll_wait early.
  epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wakeup_.get(), &event);
  // A connection over the descriptor limit could not be accepted anyway;
  // refusing it here at least says why.
  rlimit files{};
  // E.g. a soft limit of 1024 gives 992 usable, leaving 512 as it is, while a soft limit of 256
  // lowers the cap to 224; a limit of 32 or less still leaves room for one.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const rlim_t usable = files.rlim_cur > SpareDescriptors ? files.rlim_cur - SpareDescriptors : 1;
    if (limits_.maxConnections > usable)
      limits_.maxConnections = static_cast<std::size_t>(usable);
  }
}

HttpConnections::~HttpConnections() {
  // Setting workersStop_ under the lock before notifying keeps a worker from missing the wakeup
  // between its check and its wait.
  stop();
  {
    const std::lock_guard lock(queueMutex_);
    workersStop_ = true;
  }
  queueReady_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable())
      worker.join();
  }
}

// Tries each address getaddrinfo returns, in order, keeping the first socket that both binds and
// listens; problem then holds the error of the last failed attempt.
int HttpConnections::bind(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV because the port is always passed as digits.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string portText = std::to_string(port);
  const std::string where = address + " port " + portText;
  if (getaddrinfo(address.c_str(), portText.c_str(), &hints, &found) != 0)
    throw std::runtime_error("cannot listen on " + where + ": unknown address");
  std::string problem = "no usable address";
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    UniqueFd socket(::socket(candidate->ai_family,
                             candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                             candidate->ai_protocol));
    if (socket.get() < 0)
      continue;
    const int one = 1;
    // Lets a restarted server bind a port whose old connections are still in TIME_WAIT.
    setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(socket.get(), candidate->ai_addr, candidate->ai_addrlen) != 0 ||
        listen(socket.get(), limits_.backlog) != 0) {
      problem = std::strerror(errno);
      continue;
    }
    listener_ = std::move(socket);
    break;
  }
  freeaddrinfo(found);
  if (listener_.get() < 0)
    throw std::runtime_error("cannot listen on " + where + ": " + problem);

  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // Reads the bound address back so that a requested port 0 answers the port the kernel chose.
  getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&bound), &length);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = ListenerId;
  epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &event);
  return addressOf(bound).port;
}

bool HttpConnections::run() {
  // Without a successful bind nothing is served and no worker is started.
  if (listener_.get() < 0)
    return false;
  for (int i = 0; i < limits_.workers; ++i)
    workers_.emplace_back([this] { work(); });
  running_ = true;

  std::array<epoll_event, 64> events{};
  auto nextSweep = Clock::now() + SweepInterval;
  auto nextTick = Clock::now() + TickInterval;
  while (!stopping_) {
    const int count = epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()),
                                 static_cast<int>(SweepInterval.count()));
    // On EINTR count is -1, so the event loop is skipped but the timers below still run.
    if (count < 0 && errno != EINTR) {
      running_ = false;
      return false;
    }
    for (int i = 0; i < count; ++i) {
      const std::uint64_t id = events[i].data.u64;
      const std::uint32_t what = events[i].events;
      if (id == ListenerId) {
        acceptAll();
        continue;
      }
      if (id == WakeupId) {
        // Reading resets the eventfd counter, so several deliveries give one event; all their
        // answers are taken at once by swapping done_ out under the lock.
        std::uint64_t ignored = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeup_.get(), &ignored, sizeof ignored);
        std::vector<Done> done;
        {
          const std::lock_guard lock(queueMutex_);
          done.swap(done_);
        }
        // Runs outside the lock; an answer for a connection closed meanwhile is dropped by finish.
        for (Done& answer : done)
          finish(answer.id, std::move(answer.answer));
        continue;
      }
      const auto found = connections_.find(id);
      if (found == connections_.end())
        continue;
      Connection& connection = found->second;
      // Error or hangup closes a Busy or Writing connection at once; a Reading or Draining one
      // goes to readFrom, where recv reports the end and a buffered request is still examined
      // first.
      if ((what & (EPOLLERR | EPOLLHUP)) != 0 && connection.state != State::Reading &&
          connection.state != State::Draining) {
        close(id);
      } else if (connection.state == State::Writing) {
        writeTo(connection);
      } else if (connection.state == State::Reading || connection.state == State::Draining) {
        readFrom(connection);
      }
    }
    const auto now = Clock::now();
    // Each runs at most once per interval, counted from when it last ran.
    if (now >= nextSweep) {
      sweep(now);
      nextSweep = now + SweepInterval;
    }
    if (now >= nextTick) {
      if (tick_)
        tick_();
      nextTick = now + TickInterval;
    }
  }

  {
    // Jobs not yet taken are dropped; clearing the map afterwards closes every socket through its
    // UniqueFd.
    const std::lock_guard lock(queueMutex_);
    workersStop_ = true;
    jobs_.clear();
  }
  queueReady_.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
  workers_.clear();
  connections_.clear();
  perAddress_.clear();
  running_ = false;
  return true;
}

void HttpConnections::stop() {
  // stopping_ is atomic and wake only writes the eventfd, so stop can be called from any thread.
  stopping_ = true;
  wake();
}

void HttpConnections::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeup_.get(), &one, sizeof one);
}

// Accepts until accept4 fails, normally with EAGAIN once the backlog is empty, since one readiness
// event may stand for several waiting connections.
void HttpConnections::acceptAll() {
  while (true) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    UniqueFd socket(accept4(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length,
                            SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (socket.get() < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EMFILE || errno == ENFILE) {
        // The waiting connection stays in the backlog; without a pause the
        // listener would wake this loop again at once.
        epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listener_.get(), nullptr);
        listenerPaused_ = true;
      }
      return;
    }
    ClientAddress client = addressOf(address);
    // Counted by IP text alone, so every connection from one host shares the count whatever its
    // port.
    const auto counted = perAddress_.find(client.ip);
    const std::size_t fromThere = counted == perAddress_.end() ? 0 : counted->second;
    std::string refusal;
    // E.g. with the cap at 512 and 512 open, the next one is told "the server has 512 connections
    // open".
    if (connections_.size() >= limits_.maxConnections) {
      refusal = "the server has " + std::to_string(limits_.maxConnections) +
                " connections open, the most it takes";
    } else if (fromThere >= limits_.maxConnectionsPerAddress) {
      refusal = "your address has " + std::to_string(limits_.maxConnectionsPerAddress) +
                " connections open, the most it may";
    }
    if (!refusal.empty()) {
      const std::string answer = refusalAnswer(503, refusal);
      // Sent once without waiting; the socket closes as it leaves scope at continue, and
      // MSG_NOSIGNAL avoids SIGPIPE on a client already gone.
      [[maybe_unused]] const ssize_t sent =
          send(socket.get(), answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (onRefusal_)
        onRefusal_(client, 503, refusal);
      continue;
    }
    // Answers go out whole in one write: nothing is gained by waiting to
    // merge them, and a keep-alive client would wait for the delayed ACK.
    const int one = 1;
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Counted only once accepted; close() takes it off again.
    ++perAddress_[client.ip];
    const std::uint64_t id = nextId_++;
    Connection& connection =
        connections_.try_emplace(id, id, std::move(socket), std::move(client), limits_.head)
            .first->second;
    connection.deadline = Clock::now() + limits_.requestTimeout;
    // add registers the new descriptor; every later watch call modifies that registration.
    watch(connection, EPOLLIN, true);
  }
}

void HttpConnections::readFrom(Connection& connection) {
  // While reading a request no more than its limits (and one buffer) is
  // held; the rest waits in the kernel.
  const std::size_t enough = limits_.head.maxHeadBytes +
                             std::max(limits_.head.maxBodyBytes, limits_.head.maxUploadBodyBytes);
  std::array<char, 8192> buffer{};
  // A draining connection reads without bound since its bytes are dropped; a reading one stops
  // once input passes enough, and examine then judges what is held.
  while (connection.state == State::Draining || connection.input.size() <= enough) {
    const ssize_t got = recv(connection.fd.get(), buffer.data(), buffer.size(), 0);
    if (got > 0) {
      if (connection.state == State::Reading)
        connection.input.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    // The client has gone (or ended its side, which a draining or idle
    // connection takes as the end).
    if (got == 0 && connection.state == State::Reading && !connection.input.empty()) {
      examine(connection);
      if (connection.state != State::Reading)
        return;
    }
    // Also reached on recv errors and on end of stream for draining or empty connections.
    close(connection.id);
    return;
  }
  if (connection.state == State::Reading)
    examine(connection);
}

void HttpConnections::examine(Connection& connection) {
  // A complete result takes exactly requestBytes from the front; any bytes behind them stay in
  // input as the start of the next request.
  const HeadScan scan = connection.scanner.scan(connection.input);
  if (scan.state == HeadState::Incomplete)
    return;
  if (scan.state == HeadState::Refused) {
    refuse(connection, scan.status, scan.reason);
    return;
  }
  Job job;
  job.id = connection.id;
  job.request = connection.input.substr(0, scan.requestBytes);
  job.client = connection.client;
  // E.g. with the limit at 1000, the thousandth request on a connection is marked last.
  job.last = ++connection.requests >= limits_.maxRequestsPerConnection;
  connection.input.erase(0, scan.requestBytes);
  connection.scanner.reset();
  connection.state = State::Busy;
  // Events 0 stops read wakeups while busy, so pipelined bytes wait in the kernel instead of
  // waking the loop again.
  watch(connection, 0);
  {
    const std::lock_guard lock(queueMutex_);
    jobs_.push_back(std::move(job));
  }
  queueReady_.notify_one();
}

void HttpConnections::finish(std::uint64_t id, ConnectionAnswer answer) {
  const auto found = connections_.find(id);
  if (found == connections_.end())
    return;
  Connection& connection = found->second;
  connection.output = std::move(answer.bytes);
  connection.written = 0;
  // Repeats the request limit so the last request closes the connection even when the handler
  // answered keep-alive.
  connection.closeAfterWrite =
      answer.close || connection.requests >= limits_.maxRequestsPerConnection;
  connection.state = State::Writing;
  connection.deadline = Clock::now() + limits_.writeTimeout;
  writeTo(connection);
}

void HttpConnections::refuse(Connection& connection, int status, const std::string& reason) {
  if (onRefusal_)
    onRefusal_(connection.client, status, reason);
  // Buffered input is discarded since the connection ends after this answer.
  connection.input.clear();
  connection.output = refusalAnswer(status, reason);
  connection.written = 0;
  connection.closeAfterWrite = true;
  connection.state = State::Writing;
  connection.deadline = Clock::now() + limits_.writeTimeout;
  writeTo(connection);
}

void HttpConnections::writeTo(Connection& connection) {
  // Resumes from written, so a partial send continues where it stopped after the next EPOLLOUT;
  // any result other than progress, EINTR or would-block closes the connection.
  while (connection.written < connection.output.size()) {
    const ssize_t sent = send(connection.fd.get(), connection.output.data() + connection.written,
                              connection.output.size() - connection.written, MSG_NOSIGNAL);
    if (sent > 0) {
      connection.written += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      watch(connection, EPOLLOUT);
      return;
    }
    close(connection.id);
    return;
  }
  connection.output.clear();
  connection.written = 0;
  if (connection.closeAfterWrite) {
    // The socket stays readable after this so the client's further bytes are drained, until the
    // sweep closes it once DrainTime passes.
    shutdown(connection.fd.get(), SHUT_WR);
    connection.input.clear();
    connection.state = State::Draining;
    connection.deadline = Clock::now() + DrainTime;
    watch(connection, EPOLLIN);
    return;
  }
  connection.state = State::Reading;
  connection.deadline = Clock::now() + limits_.requestTimeout;
  watch(connection, EPOLLIN);
  // A request sent right behind the last one is there already.
  if (!connection.input.empty())
    examine(connection);
}

// Because the data is an id, an event for a connection already erased finds nothing in the map and
// is skipped.
void HttpConnections::watch(const Connection& connection, std::uint32_t events, bool add) {
  epoll_event event{};
  event.events = events;
  event.data.u64 = connection.id;
  epoll_ctl(epoll_.get(), add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.fd.get(), &event);
}

void HttpConnections::close(std::uint64_t id) {
  const auto found = connections_.find(id);
  if (found == connections_.end())
    return;
  // Erasing the Connection closes its descriptor through UniqueFd; the per-address entry is
  // removed at zero so the map keeps only addresses with open connections.
  epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, found->second.fd.get(), nullptr);
  const auto counted = perAddress_.find(found->second.client.ip);
  if (counted != perAddress_.end() && --counted->second == 0)
    perAddress_.erase(counted);
  connections_.erase(found);
}

void HttpConnections::sweep(Clock::time_point now) {
  // Re-registers the listener paused for lack of descriptors, so accepting is retried about once
  // per sweep.
  if (listenerPaused_) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = ListenerId;
    epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &event);
    listenerPaused_ = false;
  }
  // Ids are collected first because refuse and close change the map, and erasing while iterating
  // would break the loop.
  std::vector<std::uint64_t> late;
  for (const auto& [id, connection] : connections_) {
    // A Busy connection has no deadline here: the handler's time is not limited by this loop.
    if (connection.state != State::Busy && connection.deadline <= now)
      late.push_back(id);
  }
  for (const std::uint64_t id : late) {
    Connection& connection = connections_.at(id);
    // Only a half-arrived request gets a 408, with a fresh write deadline for it; idle, writing or
    // draining connections past their deadline are closed silently. E.g. a requestTimeout of 10000
    // ms reads "within 10 seconds".
    if (connection.state == State::Reading && !connection.input.empty()) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(limits_.requestTimeout).count();
      refuse(connection, 408,
             "the request did not arrive whole within " + std::to_string(seconds) + " seconds");
    } else {
      close(id);
    }
  }
}

void HttpConnections::work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(queueMutex_);
      // workersStop_ is checked before the queue, so stopping abandons jobs still waiting.
      queueReady_.wait(lock, [this] { return workersStop_ || !jobs_.empty(); });
      if (workersStop_)
        return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    ConnectionAnswer answer;
    try {
      // The handler runs outside the lock; only std::exception is turned into a closing 500
      // answer.
      answer = handler_(job.request, job.client, job.last);
    } catch (const std::exception&) {
      answer = {refusalAnswer(500, "the server could not answer"), true, {}};
    }
    if (answer.later) {
      // The connection stays busy until the answer is handed back, from
      // whichever thread makes it; this worker is free again at once.
      const std::uint64_t id = job.id;
      answer.later([this, id](ConnectionAnswer later) { deliver(id, std::move(later)); });
      continue;
    }
    deliver(job.id, std::move(answer));
  }
}

// Callable from any thread; the serving thread picks the answer up after the eventfd wakes it.
void HttpConnections::deliver(std::uint64_t id, ConnectionAnswer answer) {
  {
    const std::lock_guard lock(queueMutex_);
    done_.push_back({id, std::move(answer)});
  }
  wake();
}

}  // namespace scoreserver
