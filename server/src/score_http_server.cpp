/*
 * Serves the score script, the boards, replay uploads and downloads, and a health check through an
 * HTTP library router whose own sockets go unused. The server's connection layer hands each whole
 * request to answer(), which feeds it to the router through an in-memory stream and returns the
 * bytes the router wrote. An accepted replay leaves its handler through a thread-local slot, and
 * answer() returns a deferred action that queues it on the verifier, whose verdict becomes the
 * reply later. Boards are rebuilt only when the store's data version moves, and tagged answers let
 * clients get 304 for what they already hold.
 */
#include "score_http_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "leaderboard_page.h"
#include "online/score_protocol.h"
#include "player_name.h"
#include "race/replay_file.h"
#include "record_signature.h"
#include "script_answers.h"

namespace scoreserver {

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";

// Wall-clock seconds since 1970, for what the store records and compares with stored times.
std::int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A steady clock in fractional seconds, for the rate limiters: it cannot step back when the system
// time is set, so a bucket's refill never goes negative from a clock change.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The raw query of the request target, before any decoding.
std::string rawQuery(const httplib::Request& request) {
  // Everything after the first '?', later '?' included, still percent-encoded; a target without
  // '?' gives the empty string.
  const std::size_t mark = request.target.find('?');
  return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

void setNoCache(httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
}

// A strong entity tag of a board: a hash of its bytes, so it stays right
// across restarts and between several servers on one database.
std::string entityTag(std::string_view body) {
  // A 64-bit multiply-and-xor hash fed one byte at a time, so equal bodies always give equal tags
  // and any changed byte almost surely changes it.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : body) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  constexpr char digits[] = "0123456789abcdef";
  // Sixteen lowercase hex digits, highest nibble first (shifts 60, 56, … 0), inside double quotes:
  // an 18-character tag such as "\"00ff…\"".
  std::string tag = "\"";
  for (int shift = 60; shift >= 0; shift -= 4)
    tag.push_back(digits[(hash >> shift) & 0xf]);
  return tag + "\"";
}

// If-None-Match is a comma-separated list: each entry is trimmed of spaces and stripped of a W/
// prefix, so a weak tag matches its strong form. For example `W/"ab", "cd"` matches the tag "cd".
// "*" matches any tag, and an empty or missing header matches nothing.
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

// An answer with its entity tag: one the client already holds is answered
// 304 without its body.
void answerTagged(const httplib::Request& request, httplib::Response& response,
                  const std::string& body, const char* type, const char* cacheControl) {
  // The tag is computed from the whole body on every request, and it and Cache-Control are set
  // before the check, so a 304 carries them too and the client can renew its copy.
  const std::string tag = entityTag(body);
  response.set_header("Cache-Control", cacheControl);
  response.set_header("ETag", tag);
  if (tagMatches(request.get_header_value("If-None-Match"), tag)) {
    response.status = 304;
    return;
  }
  response.set_content(body, type);
}

// The board changes with every better score: a browser or a proxy may keep
// it, but must ask each time whether it is still current.
void answerBoard(const httplib::Request& request, httplib::Response& response,
                 const std::string& body, const char* type) {
  answerTagged(request, response, body, type, "no-cache");
}

// The body repeats the status, e.g. "404 there is no track 7\n", and is never cached, since the
// same URL may be answered differently later.
void answerRefusal(httplib::Response& response, int status, const std::string& reason) {
  response.status = status;
  setNoCache(response);
  response.set_content(std::to_string(status) + " " + reason + "\n", PlainText);
}

// A number in a request's path or query: decimal digits without a leading
// zero, from 1 to `most`; none for anything else.
std::optional<std::int64_t> positiveNumber(std::string_view text, std::int64_t most) {
  // At most 18 digits, so value * 10 + 9 stays under the int64 limit; a leading zero is refused,
  // so "0", "007" and "" give none and each number has one spelling. With most = 255, "255" gives
  // 255 and "256" gives none.
  if (text.empty() || text.size() > 18 || text.front() == '0')
    return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most)
    return std::nullopt;
  return value;
}

// The laps a replay can hold (one byte) bound the laps a board can have.
constexpr std::int64_t MostLaps = 255;
// Verified times' ids are the databases' row ids.
constexpr std::int64_t MostTimeId = 999'999'999'999'999'999;

// The replay a POST /replays handler accepted, for the answer to take out of
// the router and hand to the verifier. Set only while that thread routes.
thread_local std::optional<ReplayUpload>* acceptedReplay = nullptr;

// The replay request's name, key and signature, checked; the body is the
// verifier's to read.
Checked<ReplayUpload> replayUpload(const httplib::Request& request) {
  // params holds each value of a repeated name: an unknown name is refused, and then any name
  // given twice, before any value is read.
  for (const auto& [name, value] : request.params) {
    if (name != ReplayNameParameter && name != PublicKeyParameter && name != SignatureParameter)
      return Rejection{400, "the parameter \"" + name + "\" is not understood"};
    if (request.params.count(name) > 1)
      return Rejection{400, "the parameter \"" + name + "\" is given more than once"};
  }
  // The value of a parameter, or none when it is absent; the loop above has made sure there is at
  // most one.
  const auto parameter = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = request.params.find(std::string(name));
    if (found == request.params.end())
      return std::nullopt;
    return found->second;
  };
  const std::optional<std::string> name = parameter(ReplayNameParameter);
  // The name is checked as sent (present, non-empty, at most MaxNameBytes bytes, valid UTF-8)
  // before its signature, and it is normalized only after.
  if (!name || name->empty())
    return Rejection{400, "the replay comes without the player's name"};
  if (name->size() > MaxNameBytes)
    return Rejection{400, "the name is longer than " + std::to_string(MaxNameBytes) + " bytes"};
  if (!isValidUtf8(*name))
    return Rejection{400, "the name is not UTF-8 text"};
  const std::optional<std::string> publicKey = parameter(PublicKeyParameter);
  const std::optional<std::string> signature = parameter(SignatureParameter);
  // Only an upload with neither key nor signature is refused here; one with just one of them goes
  // on to signingKey, whose Rejection is passed back unchanged.
  if (!publicKey && !signature) {
    return Rejection{403, "a replay is taken only with the installation's key and its signature"};
  }
  // The signature covers the name as sent and the file's bytes as they came.
  const Checked<std::string> owner =
      signingKey(publicKey, signature, *name + "\n" + request.body, ReplaySignatureContext);
  if (const auto* rejection = std::get_if<Rejection>(&owner))
    return *rejection;
  // The stored name is the normalized one, while the signature was checked on the name as the
  // client sent it.
  Checked<std::string> normal = normalizedName(*name);
  if (const auto* rejection = std::get_if<Rejection>(&normal))
    return *rejection;
  return ReplayUpload{std::get<std::string>(std::move(normal)), std::get<std::string>(owner),
                      request.body};
}

// The connections' limits, with the one request that carries a file.
ServingLimits withReplayUploads(ServingLimits limits) {
  // The limits arrive by value, so the caller's copy is untouched. Only requests to the replay
  // path are allowed the replay's body size; the others keep head.maxBodyBytes.
  limits.head.uploadPath = std::string(ReplaysRoute);
  limits.head.maxUploadBodyBytes = MostReplayBytes;
  return limits;
}

// One whole request in, the answer's bytes out, for the HTTP library's
// parser and writer.
class BufferedStream : public httplib::Stream {
 public:
  BufferedStream(std::string_view request, const ClientAddress& client)
      : request_(request), client_(client) {}

  // Readable until every byte of the request is consumed; read then returns 0, which the parser
  // sees as the end of input.
  bool is_readable() const override { return read_ < request_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* data, size_t size) override {
    const std::size_t count = std::min(size, request_.size() - read_);
    std::copy_n(request_.data() + read_, count, data);
    read_ += count;
    return static_cast<ssize_t>(count);
  }
  // Every write succeeds in full: the answer's bytes pile up in output_ for answer() to hand to
  // the connection.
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
  // Only a view and a reference: the stream must not outlive the request text and client address
  // it was built from, which answer() keeps alive on its stack.
  std::string_view request_;
  std::size_t read_ = 0;
  const ClientAddress& client_;
  std::string output_;
};

}  // namespace

// Members are built in declaration order, so log_, tokenRate_ and router_ already exist when
// connections_ is given callbacks that reach them through this.
ScoreHttpServer::ScoreHttpServer(ScoreStore& store, char key, const ServingLimits& limits,
                                 std::int64_t tokensPerMinute)
    : store_(store),
      key_(key),
      tokenRate_(tokensPerMinute),
      connections_(
          withReplayUploads(limits),
          [this](std::string_view request, const ClientAddress& client, bool last) {
            return answer(request, client, last);
          },
          [this](const ClientAddress& client, int status, const std::string& reason) {
            logRefusal(status, client.ip, reason);
          }) {
  // Flushing on each connection tick reports the count of suppressed refusal lines once their
  // interval is over, even when no new refusal arrives to trigger it.
  connections_.setTick([this] { log_.flush(); });
  // The router's keep-alive wait is whole seconds, at least one: a requestTimeout of 500 ms
  // truncates to 0 and is raised to 1.
  const auto idleSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(limits.requestTimeout).count();
  router_.set_keep_alive_timeout(std::max<std::int64_t>(idleSeconds, 1));
  router_.set_keep_alive_max_count(limits.maxRequestsPerConnection);
  // The router sees every request, replay uploads included, so its cap is the larger of the two;
  // the per-path limit comes from the connections' limits set in withReplayUploads.
  router_.set_payload_max_length(std::max(limits.head.maxBodyBytes, MostReplayBytes));
  router_.set_default_headers({{"X-Content-Type-Options", "nosniff"}});

  router_.Get(std::string(ScoreScriptRoute), [this](const httplib::Request& request,
                                                    httplib::Response& response) {
    // The asker carries the client's address, the token limiter and the steady time, so
    // answerScript can limit tokens per address.
    const Asker asker{request.remote_addr, &tokenRate_, steadySeconds()};
    const ScriptAnswer answer = answerScript(rawQuery(request), store_, key_, secondsNow(), asker);
    response.status = answer.status;
    setNoCache(response);
    if (answer.retryAfterSeconds > 0)
      response.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
    response.set_content(answer.body, PlainText);
    // Only refusals are logged; the body's trailing newline is dropped so the escaped log line
    // does not end in \x0a.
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
    answerBoard(request, response, board(BoardKind::Page), "text/html; charset=utf-8");
  });
  // Like the page, the JSON boards are served from board()'s cache and tagged for revalidation.
  router_.Get("/scores.json", [this](const httplib::Request& request, httplib::Response& response) {
    answerBoard(request, response, board(BoardKind::ScoresJson), "application/json");
  });
  router_.Get("/tracks.json", [this](const httplib::Request& request, httplib::Response& response) {
    answerBoard(request, response, board(BoardKind::TracksJson), "application/json");
  });
  // One track's verified times with their replays and laps.
  router_.Get(R"(/tracks/([^/]*)/replays)", [this](const httplib::Request& request,
                                                   httplib::Response& response) {
    // Unknown parameters are refused before the track is read, then the track number (1 to 1000)
    // and a single laps value; only then is the catalogue consulted, so a malformed request is 400
    // and a well-formed one for a missing track is 404.
    for (const auto& [name, value] : request.params) {
      if (name != "laps")
        return answerRefusal(response, 400, "the parameter \"" + name + "\" is not understood");
    }
    const std::optional<std::int64_t> track = positiveNumber(request.matches[1].str(), 1'000);
    if (!track)
      return answerRefusal(response, 400, "the track is a number from 1");
    if (request.params.count("laps") != 1)
      return answerRefusal(response, 400, "the board is named by laps=L, given once");
    const std::optional<std::int64_t> laps =
        positiveNumber(request.params.find("laps")->second, MostLaps);
    if (!laps) {
      return answerRefusal(response, 400, "laps is a number from 1 to " + std::to_string(MostLaps));
    }
    if (!isCatalogueTrack(static_cast<std::int32_t>(*track)))
      return answerRefusal(response, 404, "there is no track " + std::to_string(*track));
    // Both numbers fit in 32 bits by the bounds checked above. This board is not cached by
    // board(): each request reads the store, and only the tag spares the body.
    const TrackBoard board = store_.trackBoard(static_cast<std::int32_t>(*track),
                                               static_cast<std::int32_t>(*laps), LeaderboardSize);
    answerBoard(request, response, trackReplaysJson(board), "application/json");
  });
  // A kept replay, its bytes exactly as they were verified. They never
  // change under their id, so caches may keep them; a replay goes when its
  // time is beaten or removed, hence a day and not for ever.
  router_.Get(std::string(ReplaysRoute) + "/([^/]*)", [this](const httplib::Request& request,
                                                             httplib::Response& response) {
    // The id is the verified time's id, at most 18 digits, matching MostTimeId.
    if (!request.params.empty())
      return answerRefusal(response, 400, "a replay is fetched without parameters");
    const std::optional<std::int64_t> id = positiveNumber(request.matches[1].str(), MostTimeId);
    if (!id)
      return answerRefusal(response, 400, "a replay's id is a number from 1");
    const std::optional<std::string> bytes = store_.replay(*id);
    if (!bytes)
      return answerRefusal(response, 404, "no replay " + std::to_string(*id) + " is kept");
    response.set_header("Content-Disposition",
                        "attachment; filename=\"vantorix-replay-" + std::to_string(*id) + ".vxr\"");
    // 86400 seconds is one day.
    answerTagged(request, response, *bytes, "application/octet-stream", "public, max-age=86400");
  });
  router_.Post(std::string(ReplaysRoute), [this](const httplib::Request& request,
                                                 httplib::Response& response) {
    setNoCache(response);
    // Counted before anything is checked: checking costs too.
    if (replayRate_) {
      // Without verifyReplays there is no limiter, and an upload goes straight to checking and
      // then to the 501 below.
      const std::int64_t wait = replayRate_->take(request.remote_addr, steadySeconds());
      if (wait > 0) {
        const std::string reason =
            "too many replays from this address, try again in " + std::to_string(wait) + " seconds";
        response.status = 429;
        response.set_header("Retry-After", std::to_string(wait));
        response.set_content(reason + "\n", PlainText);
        logRefusal(429, request.remote_addr, reason);
        return;
      }
    }
    // Each rejection is logged through the rate-limited log, and its reason is also the body.
    Checked<ReplayUpload> upload = replayUpload(request);
    if (const auto* rejection = std::get_if<Rejection>(&upload)) {
      response.status = rejection->status;
      response.set_content(rejection->reason + "\n", PlainText);
      logRefusal(rejection->status, request.remote_addr, rejection->reason);
      return;
    }
    // The upload is handed on only when a verifier exists and answer() has set the slot for this
    // thread; otherwise the answer is 501 and nothing is logged.
    if (!verifier_ || acceptedReplay == nullptr) {
      response.status = 501;
      response.set_content("this server does not verify replays\n", PlainText);
      return;
    }
    // Answered by the verifier: what the router writes here is dropped.
    *acceptedReplay = std::get<ReplayUpload>(std::move(upload));
  });

  router_.Get("/health", [this](const httplib::Request&, httplib::Response& response) {
    // Status 503 when a write cannot go through now; "storage" is then the store's reason rather
    // than "writable", and the counts are sent either way.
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

  // Fills in a body only when the handler left none, e.g. an unmatched path gets "404 nothing
  // here\n"; refusals made by answerRefusal keep their own text.
  router_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty())
      return;
    const std::string reason = response.status == 404   ? "nothing here"
                               : response.status == 414 ? "the request is too long"
                                                        : "the request cannot be answered";
    response.set_content(std::to_string(response.status) + " " + reason + "\n", PlainText);
  });
  // A StorageProblem is a temporary 503 with Retry-After: 30, logged as a refusal. Any other
  // exception is written straight to the error output, escaped so a message stays on one line, and
  // answered 500.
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

// All three boards are built together from one read of the store, so the page and both JSON
// documents always show the same data; pick returns the one asked for.
std::string ScoreHttpServer::board(BoardKind kind) {
  const auto pick = [kind](const std::string& page, const std::string& scores,
                           const std::string& tracks) {
    return kind == BoardKind::Page ? page : kind == BoardKind::ScoresJson ? scores : tracks;
  };
  // The version is read before the board, so a board kept under a version
  // is never older than it.
  const std::optional<std::int64_t> version = store_.dataVersion();
  // With no version, nothing is cached and every request rebuilds. boardVersion_ starts empty, so
  // the first call always builds.
  if (version) {
    const std::lock_guard lock(boardMutex_);
    if (boardVersion_ == version)
      return pick(boardPage_, boardJson_, tracksJson_);
  }
  // The lock is not held while building, so several threads may build at once; each stores its
  // result under the version it read first.
  const std::vector<LeaderboardEntry> entries = store_.leaderboard(LeaderboardSize);
  const std::vector<TrackBoard> tracks = store_.trackBoards(LeaderboardSize);
  std::string html = leaderboardHtml(entries, tracks);
  std::string json = leaderboardJson(entries);
  std::string tracksJson = trackBoardsJson(tracks);
  if (version) {
    const std::lock_guard lock(boardMutex_);
    boardVersion_ = version;
    boardPage_ = html;
    boardJson_ = json;
    tracksJson_ = tracksJson;
  }
  return pick(html, json, tracksJson);
}

// The limiter is made together with the verifier; before this call replayRate_ and verifier_ are
// both null.
void ScoreHttpServer::verifyReplays(const std::filesystem::path& gameFolder,
                                    const VerifierLimits& limits) {
  verifier_ = std::make_unique<ReplayVerifier>(gameFolder, store_, limits);
  replayRate_ = std::make_unique<AddressRateLimiter>(limits.perAddressPerMinute);
}

void ScoreHttpServer::queueReplay(ReplayUpload upload, const std::string& address, bool close,
                                  const std::function<void(ConnectionAnswer)>& reply) {
  // A 200 verdict is sent as JSON, anything else as plain text, each with the connection's close
  // decision.
  const auto send = [reply, close](const ReplayVerdict& verdict) {
    const bool ok = verdict.status == 200;
    reply({answerBytes(verdict.status, ok ? "application/json" : PlainText, verdict.body, close,
                       verdict.retryAfterSeconds),
           close,
           {}});
  };
  // The callback logs refused verdicts, trimming the trailing newline as the script route does,
  // before replying. It captures this, so it relies on the server outliving the verifier, which
  // the member order in the header arranges.
  const bool queued =
      verifier_->offer(std::move(upload), [this, address, send](ReplayVerdict verdict) {
        if (verdict.status != 200) {
          std::string_view reason = verdict.body;
          if (!reason.empty() && reason.back() == '\n')
            reason.remove_suffix(1);
          logRefusal(verdict.status, address, reason);
        }
        send(verdict);
      });
  // When the verifier takes no more, the client is told at once with a 503 and the refusal is
  // logged.
  if (!queued) {
    logRefusal(503, address, "the replay queue is full");
    send({503, "the server is verifying as many replays as it can, try again later\n", 10});
  }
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

// Runs one request through the router. The thread-local slot points at this call's replay only
// while the router runs and is cleared before returning, so no later routing on this thread can
// write into a finished call's local.
ConnectionAnswer ScoreHttpServer::answer(std::string_view request, const ClientAddress& client,
                                         bool last) {
  BufferedStream stream(request, client);
  bool clientCloses = false;
  std::optional<ReplayUpload> replay;
  acceptedReplay = &replay;
  const bool written = router_.process_request(stream, last, clientCloses, nullptr);
  acceptedReplay = nullptr;
  // The connection closes when the router could not write an answer, when the client asked to
  // close, or when this was the last request the connection allows.
  const bool close = !written || clientCloses || last;
  if (!replay)
    return {std::move(stream.output()), close, {}};
  // For a replay the router's output is dropped: the connection gets no bytes now and an action
  // that queues the upload, and the verdict supplies the reply later.
  return {{},
          close,
          [this, upload = std::move(*replay), address = client.ip,
           close](const std::function<void(ConnectionAnswer)>& reply) {
            queueReplay(upload, address, close, reply);
          }};
}

}  // namespace scoreserver
