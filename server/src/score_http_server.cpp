#include "score_http_server.h"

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

// The raw query of the request target, before any decoding.
std::string rawQuery(const httplib::Request& request) {
  const std::size_t mark = request.target.find('?');
  return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

void setNoCache(httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, char key) : store_(store), key_(key) {
  // A client that stalls holds one worker for a few seconds at most.
  server_.set_read_timeout(5, 0);
  server_.set_write_timeout(5, 0);
  server_.set_keep_alive_timeout(5);
  server_.set_payload_max_length(4096);
  server_.set_default_headers({{"X-Content-Type-Options", "nosniff"}});

  server_.Get(std::string(ScoreScriptRoute), [this](const httplib::Request& request,
                                                    httplib::Response& response) {
    const ScriptAnswer answer = answerScript(rawQuery(request), store_, key_, secondsNow());
    response.status = answer.status;
    setNoCache(response);
    response.set_content(answer.body, PlainText);
    if (answer.status != 200) {
      std::fprintf(stderr, "refused %d from %s: %s", answer.status, request.remote_addr.c_str(),
                   answer.body.c_str());
    }
  });
  server_.Get("/", [this](const httplib::Request&, httplib::Response& response) {
    setNoCache(response);
    // The page runs no script and loads nothing: say so to the browser.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'");
    response.set_content(leaderboardHtml(store_.leaderboard(LeaderboardSize)),
                         "text/html; charset=utf-8");
  });
  server_.Get("/scores.json", [this](const httplib::Request&, httplib::Response& response) {
    setNoCache(response);
    response.set_content(leaderboardJson(store_.leaderboard(LeaderboardSize)), "application/json");
  });

  server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty())
      return;
    const std::string reason = response.status == 404   ? "nothing here"
                               : response.status == 414 ? "the request is too long"
                                                        : "the request cannot be answered";
    response.set_content(std::to_string(response.status) + " " + reason + "\n", PlainText);
  });
  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& exception) {
          what = exception.what();
        } catch (...) {
        }
        std::fprintf(stderr, "internal error: %s\n", what.c_str());
        response.status = 500;
        response.set_content("500 the server could not answer, nothing was stored\n", PlainText);
      });
}

int ScoreHttpServer::bind(const std::string& address, int port) {
  const int bound = port == 0 ? server_.bind_to_any_port(address)
                              : (server_.bind_to_port(address, port) ? port : -1);
  if (bound <= 0) {
    throw std::runtime_error("cannot listen on " + address + " port " + std::to_string(port));
  }
  return bound;
}

bool ScoreHttpServer::run() {
  return server_.listen_after_bind();
}

void ScoreHttpServer::stop() {
  server_.stop();
}

}  // namespace scoreserver
