#include "script_answers.h"

#include <map>
#include <optional>
#include <set>

#include "online/score_protocol.h"
#include "record_signature.h"

namespace scoreserver {

namespace {

// A query item is "name" or "name=value"; a name without "=" has no value.
struct Parameter {
  std::optional<std::string_view> value;
};

ScriptAnswer refused(int status, std::string reason) {
  return {status, std::move(reason) + "\n"};
}
ScriptAnswer refused(const Rejection& rejection) {
  return refused(rejection.status, rejection.reason);
}

std::variant<std::map<std::string_view, Parameter>, Rejection> splitQuery(std::string_view query) {
  std::map<std::string_view, Parameter> parameters;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    const std::size_t equals = item.find('=');
    const std::string_view name = item.substr(0, equals);
    Parameter parameter;
    if (equals != std::string_view::npos)
      parameter.value = item.substr(equals + 1);
    if (!parameters.emplace(name, parameter).second) {
      return Rejection{400, "the parameter \"" + std::string(name) + "\" is given more than once"};
    }
  }
  return parameters;
}

std::optional<Rejection> onlyThese(const std::map<std::string_view, Parameter>& parameters,
                                   const std::set<std::string_view>& allowed) {
  for (const auto& [name, parameter] : parameters) {
    if (!allowed.contains(name)) {
      return Rejection{400, "the parameter \"" + std::string(name) + "\" is not understood"};
    }
  }
  return std::nullopt;
}

ScriptAnswer answerVersion(ScoreStore& store, std::int64_t now, const Asker& asker) {
  if (asker.tokenRate != nullptr) {
    if (const std::int64_t wait = asker.tokenRate->take(asker.address, asker.steadySeconds)) {
      ScriptAnswer answer =
          refused(429, "this address has had its " + std::to_string(asker.tokenRate->perMinute()) +
                           " tokens a minute; try again in " + std::to_string(wait) + " seconds");
      answer.retryAfterSeconds = wait;
      return answer;
    }
  }
  const std::optional<std::string> token = store.issueToken(now);
  if (!token) {
    ScriptAnswer answer =
        refused(429, "the server has as many unused tokens as it keeps; try again later");
    answer.retryAfterSeconds = 60;
    return answer;
  }
  std::string body = "OK|";
  body.append(ProgramWord).append("|").append(ServerVersion).append("|");
  body.append(std::to_string(now)).append("|").append(*token).append("|");
  return {200, body};
}

// The installation's key and signature of a submission, when it has them.
struct Signed {
  std::optional<std::string_view> publicKey;
  std::optional<std::string_view> signature;
};

ScriptAnswer answerSubmission(std::string_view inf, const Signed& signer, ScoreStore& store,
                              char key, std::int64_t now) {
  const Checked<std::string> record = decodeInf(inf);
  if (const auto* rejection = std::get_if<Rejection>(&record))
    return refused(*rejection);
  const Checked<Submission> parsed = parseRecord(std::get<std::string>(record));
  if (const auto* rejection = std::get_if<Rejection>(&parsed))
    return refused(*rejection);
  Submission submission = std::get<Submission>(parsed);
  if (submission.key != std::string(1, key))
    return refused(403, "the key is wrong");
  const Checked<std::string> owner =
      signingKey(signer.publicKey, signer.signature, std::get<std::string>(record));
  if (const auto* rejection = std::get_if<Rejection>(&owner))
    return refused(*rejection);
  submission.owner = std::get<std::string>(owner);
  switch (store.submit(submission, now)) {
    case SubmitOutcome::Stored:
      return {200, "OK|stored\n"};
    case SubmitOutcome::UsedToken:
      return refused(409, "p has been used already");
    case SubmitOutcome::NameTaken:
      if (submission.owner.empty()) {
        return refused(403,
                       "the name is kept for the installation that first sent it with its "
                       "key, and this score came without one");
      }
      return refused(403,
                     "the name belongs to another installation: its key is not the one "
                     "this score was signed with");
    case SubmitOutcome::UnknownToken:
      break;
  }
  return refused(403, "p was not issued by this server, or has expired");
}

}  // namespace

ScriptAnswer answerScript(std::string_view query, ScoreStore& store, char key, std::int64_t now,
                          const Asker& asker) {
  if (query.size() > MaxQueryLength) {
    return refused(414,
                   "the query is longer than " + std::to_string(MaxQueryLength) + " characters");
  }
  auto split = splitQuery(query);
  if (const auto* rejection = std::get_if<Rejection>(&split))
    return refused(*rejection);
  const auto& parameters = std::get<std::map<std::string_view, Parameter>>(split);

  const auto flag = [&](std::string_view name) {
    const auto found = parameters.find(name);
    return found != parameters.end() && !found->second.value;
  };
  const bool version = flag("version");
  const bool submission = flag("hs");
  if (version == submission) {
    return refused(400, "the query asks for neither \"version\" nor \"hs\", or for both");
  }

  const auto program = parameters.find("prg");
  if (program == parameters.end() || program->second.value != ProgramWord) {
    return refused(400, "prg is not " + std::string(ProgramWord));
  }

  if (version) {
    if (const auto rejection = onlyThese(parameters, {"version", "prg"}))
      return refused(*rejection);
    return answerVersion(store, now, asker);
  }
  if (const auto rejection =
          onlyThese(parameters, {"hs", "prg", "inf", PublicKeyParameter, SignatureParameter}))
    return refused(*rejection);
  const auto inf = parameters.find("inf");
  if (inf == parameters.end() || !inf->second.value)
    return refused(400, "inf is missing");
  // A parameter without "=" has an empty value: never a key.
  const auto valueOf = [&](std::string_view name) -> std::optional<std::string_view> {
    const auto found = parameters.find(name);
    if (found == parameters.end())
      return std::nullopt;
    return found->second.value.value_or(std::string_view());
  };
  return answerSubmission(*inf->second.value,
                          {valueOf(PublicKeyParameter), valueOf(SignatureParameter)}, store, key,
                          now);
}

}  // namespace scoreserver
