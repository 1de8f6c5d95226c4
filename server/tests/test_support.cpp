#include "test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "online/score_record.h"
#include "players/text_encoding.h"

// Passed to posix_spawnp so the child gets this process's environment.
extern char** environ;

namespace scoreserver::testing {

namespace {

using Clock = std::chrono::steady_clock;

// duration_cast truncates toward zero when the double does not fit the clock's tick exactly.
Clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

TempFolder::TempFolder() {
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder, so `pattern`
  // is the path afterwards.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vantorix-server-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

// The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
// left behind silently.
TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened yields an empty string.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::filesystem::path& outputFile,
                           const std::filesystem::path& errorFile)
    : outputFile_(outputFile) {
  // The file actions run in the child before exec; O_TRUNC starts each run with empty output
  // files.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number rather than setting errno.
  if (error != 0)
    throw std::runtime_error("cannot start " + arguments.front());
  pid_ = pid;
}

// Still running at destruction: killed outright and reaped.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Rereads the whole file every 20 ms. The search comes before the exit check, so a line written
// just before the program ended is still found.
std::string ChildProcess::waitForOutputLine(const std::string& text, double seconds) const {
  const auto deadline = Clock::now() + toDuration(seconds);
  while (true) {
    std::istringstream lines(readFile(outputFile_));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find(text) != std::string::npos)
        return line;
    }
    if (pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) == pid_ || Clock::now() > deadline)
      return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void ChildProcess::signal(int number) const {
  if (pid_ > 0)
    kill(pid_, number);
}

// pid_ becomes -1 on every path that ends the program, so the destructor does not kill or wait
// again.
int ChildProcess::wait(double seconds) {
  if (pid_ <= 0)
    return -1;
  const auto deadline = Clock::now() + toDuration(seconds);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

ServerProcess::ServerProcess(const std::string& database, const std::vector<std::string>& extra) {
  // Port 0 lets the server take a free port, which it reports in its "listening on" line.
  std::vector<std::string> arguments{VANTORIX_SCORE_SERVER, "--port", "0", "--database", database};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  process_ =
      std::make_unique<ChildProcess>(arguments, logs_.path() / "out.txt", logs_.path() / "err.txt");
  const std::string line = process_->waitForOutputLine("listening on http://", 20);
  const std::size_t start = line.find("http://");
  const std::size_t end = line.find('/', start + 7);
  if (start == std::string::npos || end == std::string::npos) {
    throw std::runtime_error("the score server did not start: " +
                             readFile(logs_.path() / "err.txt"));
  }
  address_ = line.substr(start + 7, end - start - 7);
}

InProcessServer::InProcessServer(const std::string& database, char key, const ServingLimits& limits,
                                 std::int64_t tokensPerMinute, const StoreLimits& storeLimits)
    : store_(openScoreStore(database, 3600, storeLimits)),
      server_(*store_, key, limits, tokensPerMinute) {
  // Bound before the thread starts, so port_ is known when the constructor returns.
  port_ = server_.bind("127.0.0.1", 0);
  thread_ = std::thread([this] {
    server_.run();
    // Set when run() returns, so the destructor does not wait forever for a server that ended
    // without ever running.
    finished_ = true;
  });
}

InProcessServer::~InProcessServer() {
  // stop() only ends a server that has begun to serve.
  while (!server_.running() && !finished_)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server_.stop();
  thread_.join();
}

RawConnection::RawConnection(const std::string& fromAddress, int port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, fromAddress.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd_ >= 0)
      close(fd_);
    throw std::runtime_error("cannot connect from " + fromAddress);
  }
}

RawConnection::~RawConnection() {
  close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
    // test program.
    const ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0)
      return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

bool RawConnection::readAvailable() {
  char buffer[8192];
  while (true) {
    // Drains until recv would block, which answers true. A zero return (closed) or another error
    // answers false.
    const ssize_t count = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count > 0) {
      received_.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

std::string RawConnection::readAnswer(double seconds) {
  const auto deadline = Clock::now() + toDuration(seconds);
  while (true) {
    // A whole answer is the head plus Content-Length bytes: a head ending at 100 with length 5
    // needs 109 bytes. Bytes past it stay for the next call.
    const std::size_t headEnd = received_.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      std::size_t length = 0;
      const std::size_t field = received_.find("Content-Length: ");
      if (field != std::string::npos && field < headEnd)
        length = std::stoul(received_.substr(field + 16));
      if (received_.size() >= headEnd + 4 + length) {
        std::string answer = received_.substr(0, headEnd + 4 + length);
        received_.erase(0, answer.size());
        return answer;
      }
    }
    const bool open = readAvailable();
    if (Clock::now() > deadline)
      return {};
    if (!open && received_.find("\r\n\r\n") == std::string::npos)
      return {};
    // Waits up to 20 ms for more bytes before looking again.
    pollfd wait{fd_, POLLIN, 0};
    poll(&wait, 1, 20);
  }
}

// In "HTTP/1.1 431 Request..." the code starts at index 9, so atoi reads 431. Anything not
// starting "HTTP/1." or shorter than 12 characters gives 0.
int statusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12)
    return 0;
  return std::atoi(answer.c_str() + 9);
}

// VmRSS is in kB: "VmRSS:   10240 kB" gives 10485760; stoul skips the spaces and stops at " kB". 0
// when no such line is found.
std::size_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::string gameInf(const std::string& name, std::int32_t score, const std::string& token, char key,
                    const std::string& extra) {
  return EncodeText(buildScoreRecord({name, score, key, token, extra}));
}

std::string tokenOf(const std::string& versionAnswer) {
  return versionReplyToken(versionAnswer);
}

}  // namespace scoreserver::testing
