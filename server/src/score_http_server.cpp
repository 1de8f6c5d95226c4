#include "score_http_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "leaderboard_page.h"
#include "online/score_protocol.h"
#include "script_answers.h"

namespace scoreserver {

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";

std::int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The raw query of the request target, before any decoding.
std::string rawQuery(const httplib::Request& request) {
  const std::size_t mark = request.target.find('?');
  return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

void setNoCache(httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
}

// A strong entity tag of a board: a hash of its bytes, so it stays right
// across restarts and between several servers on one database.
std::string entityTag(std::string_view body) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : body) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  constexpr char digits[] = "0123456789abcdef";
  std::string tag = "\"";
  for (int shift = 60; shift >= 0; shift -= 4)
    tag.push_back(digits[(hash >> shift) & 0xf]);
  return tag + "\"";
}

bool tagMatches(const std::string& ifNoneMatch, const std::string& tag) {
  std::size_t start = 0;
  while (start < ifNoneMatch.size()) {
    std::size_t end = ifNoneMatch.find(',', start);
    if (end == std::string::npos)
      end = ifNoneMatch.size();
    std::string_view candidate(ifNoneMatch.data() + start, end - start);
    while (!candidate.empty() && candidate.front() == ' ')
      candidate.remove_prefix(1);
    while (!candidate.empty() && candidate.back() == ' ')
      candidate.remove_suffix(1);
    if (candidate.rfind("W/", 0) == 0)
      candidate.remove_prefix(2);
    if (candidate == "*" || candidate == tag)
      return true;
    start = end + 1;
  }
  return false;
}

// The board changes with every better score: a browser or a proxy may keep
// it, but must ask each time whether it is still current, and an unchanged
// board is answered 304 without its body.
void answerBoard(const httplib::Request& request, httplib::Response& response,
                 const std::string& body, const char* type) {
  const std::string tag = entityTag(body);
  response.set_header("Cache-Control", "no-cache");
  response.set_header("ETag", tag);
  if (tagMatches(request.get_header_value("If-None-Match"), tag)) {
    response.status = 304;
    return;
  }
  response.set_content(body, type);
}

// One whole request in, the answer's bytes out, for the HTTP library's
// parser and writer.
class BufferedStream : public httplib::Stream {
 public:
  BufferedStream(std::string_view request, const ClientAddress& client)
      : request_(request), client_(client) {}

  bool is_readable() const override { return read_ < request_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* data, size_t size) override {
    const std::size_t count = std::min(size, request_.size() - read_);
    std::copy_n(request_.data() + read_, count, data);
    read_ += count;
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* data, size_t size) override {
    output_.append(data, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = client_.ip;
    port = client_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip.clear();
    port = 0;
  }
  // No socket of its own: the library then leaves the descriptor alone.
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string& output() { return output_; }

 private:
  std::string_view request_;
  std::size_t read_ = 0;
  const ClientAddress& client_;
  std::string output_;
};

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, char key, const ServingLimits& limits,
                                 std::int64_t tokensPerMinute)
    : store_(store),
      key_(key),
      tokenRate_(tokensPerMinute),
      connections_(
          limits,
          [this](std::string_view request, const ClientAddress& client, bool last) {
            return answer(request, client, last);
          },
          [this](const ClientAddress& client, int status, const std::string& reason) {
            logRefusal(status, client.ip, reason);
          }) {
  connections_.setTick([this] { log_.flush(); });
  const auto idleSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(limits.requestTimeout).count();
  router_.set_keep_alive_timeout(std::max<std::int64_t>(idleSeconds, 1));
  router_.set_keep_alive_max_count(limits.maxRequestsPerConnection);
  router_.set_payload_max_length(limits.head.maxBodyBytes);
  router_.set_default_headers({{"X-Content-Type-Options", "nosniff"}});

  router_.Get(std::string(ScoreScriptRoute), [this](const httplib::Request& request,
                                                    httplib::Response& response) {
    const Asker asker{request.remote_addr, &tokenRate_, steadySeconds()};
    const ScriptAnswer answer = answerScript(rawQuery(request), store_, key_, secondsNow(), asker);
    response.status = answer.status;
    setNoCache(response);
    if (answer.retryAfterSeconds > 0)
      response.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
    response.set_content(answer.body, PlainText);
    if (answer.status != 200) {
      std::string_view reason = answer.body;
      if (!reason.empty() && reason.back() == '\n')
        reason.remove_suffix(1);
      logRefusal(answer.status, request.remote_addr, reason);
    }
  });
  router_.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
    // The page runs no script and loads nothing: say so to the browser.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'");
    answerBoard(request, response, board(true), "text/html; charset=utf-8");
  });
  router_.Get("/scores.json", [this](const httplib::Request& request, httplib::Response& response) {
    answerBoard(request, response, board(false), "application/json");
  });

  router_.Get("/health", [this](const httplib::Request&, httplib::Response& response) {
    const StoreHealth health = store_.health(secondsNow());
    setNoCache(response);
    response.status = health.writable ? 200 : 503;
    std::string json = "{\"status\":";
    json += health.writable ? "\"ok\"" : "\"unavailable\"";
    json += ",\"storage\":" + jsonString(health.writable ? "writable" : health.problem);
    json += ",\"scores\":" + std::to_string(health.scores);
    json += ",\"players\":" + std::to_string(health.players);
    json += ",\"live_tokens\":" + std::to_string(health.liveTokens) + "}\n";
    response.set_content(json, "application/json");
  });

  router_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty())
      return;
    const std::string reason = response.status == 404   ? "nothing here"
                               : response.status == 414 ? "the request is too long"
                                                        : "the request cannot be answered";
    response.set_content(std::to_string(response.status) + " " + reason + "\n", PlainText);
  });
  router_.set_exception_handler([this](const httplib::Request& request, httplib::Response& response,
                                       std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const StorageProblem& problem) {
      // Nothing wrong with the request: the storage cannot take it now.
      response.status = 503;
      response.set_header("Retry-After", "30");
      response.set_content(std::string("503 ") + problem.what() + ", nothing was stored\n",
                           PlainText);
      logRefusal(503, request.remote_addr, problem.what());
      return;
    } catch (const std::exception& exception) {
      std::fprintf(stderr, "internal error: %s\n", escapeForLog(exception.what()).c_str());
    } catch (...) {
      std::fprintf(stderr, "internal error\n");
    }
    response.status = 500;
    response.set_content("500 the server could not answer, nothing was stored\n", PlainText);
  });
}

std::string ScoreHttpServer::board(bool page) {
  // The version is read before the board, so a board kept under a version
  // is never older than it.
  const std::optional<std::int64_t> version = store_.dataVersion();
  if (version) {
    const std::lock_guard lock(boardMutex_);
    if (boardVersion_ == version)
      return page ? boardPage_ : boardJson_;
  }
  const std::vector<LeaderboardEntry> entries = store_.leaderboard(LeaderboardSize);
  std::string html = leaderboardHtml(entries);
  std::string json = leaderboardJson(entries);
  if (version) {
    const std::lock_guard lock(boardMutex_);
    boardVersion_ = version;
    boardPage_ = html;
    boardJson_ = json;
  }
  return page ? html : json;
}

int ScoreHttpServer::bind(const std::string& address, int port) {
  return connections_.bind(address, port);
}

bool ScoreHttpServer::run() {
  return connections_.run();
}

void ScoreHttpServer::stop() {
  connections_.stop();
}

void ScoreHttpServer::logRefusal(int status, const std::string& address, std::string_view reason) {
  std::string line = "refused " + std::to_string(status) + " from " + address + ": ";
  line.append(reason);
  log_.note(line);
}

ConnectionAnswer ScoreHttpServer::answer(std::string_view request, const ClientAddress& client,
                                         bool last) {
  BufferedStream stream(request, client);
  bool clientCloses = false;
  const bool written = router_.process_request(stream, last, clientCloses, nullptr);
  return {std::move(stream.output()), !written || clientCloses || last};
}

}  // namespace scoreserver
