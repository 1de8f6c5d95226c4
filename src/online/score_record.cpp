/*
 * The text rules of a score submission: accepting the version reply, taking its token, building
 * the padded score record and the two request addresses.
 */
#include "online/score_record.h"

#include "online/score_protocol.h"

bool versionReplyAccepted(std::string_view reply) {
  return reply.substr(0, 2) == "OK";
}

std::string versionReplyToken(std::string_view reply) {
  // Each round takes the text before the next "|" as the piece; without a
  // further "|" the piece is empty and the rest stays as it was.
  std::string_view rest = reply;
  std::string_view piece;
  // With TokenPiece 5, "OK|a|b|c|T|" gives OK, a, b, c, then T; without the bar after T, the fifth
  // round finds none and the token is empty.
  for (int round = 0; round < TokenPiece; ++round) {
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) {
      piece = {};
      continue;
    }
    piece = rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
  }
  return std::string(piece);
}

std::string buildScoreRecord(const TScoreRecordFields& fields) {
  std::string record = "type=0";
  record.append("|name=").append(fields.Name);
  record.append("|score=").append(std::to_string(fields.Score));
  record.append("|key=").push_back(fields.Key);
  record.append("|p=").append(fields.Token);
  record.append("|add=").append(fields.Extra);
  record.append("|z=");
  // For example, name A, score 5, key 7, token T and no extra text make 39 characters, so one "0"
  // brings the record to 40.
  while (record.size() % ScoreRecordBlock != 0)
    record.push_back('0');
  return record;
}

std::string versionRequestUrl(std::string_view server) {
  std::string url = "http://";
  url.append(server).append("/").append(VersionRequestPath);
  return url;
}

std::string scoreSubmissionUrl(std::string_view server, std::string_view inf) {
  std::string url = "http://";
  url.append(server).append("/").append(ScoreSubmissionPath).append(inf);
  return url;
}
