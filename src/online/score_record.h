#pragma once
// The pure rules of a score submission: reading the server's version reply,
// building the score record and the two addresses. No network here.
#include <cstdint>
#include <string>
#include <string_view>

struct TScoreRecordFields {
  std::string_view Name;
  std::int32_t Score = 0;
  char Key = '\0';
  std::string_view Token;
  std::string_view Extra;
};

// The server can take a score: its reply begins with "OK".
bool versionReplyAccepted(std::string_view reply);

// The one-time token of the reply: the text between the fourth and the fifth
// "|", or empty when the reply holds fewer than five "|".
std::string versionReplyToken(std::string_view reply);

// "type=0|name=...|score=...|key=...|p=...|add=...|z=" with "0" characters
// appended up to a multiple of 5. Nothing is escaped: a "|" or "=" in the
// name or the extra text goes out as it is, and the server refuses the record.
std::string buildScoreRecord(const TScoreRecordFields& fields);

// "http://", the server ("host" or "host:port"), "/" and the path.
std::string versionRequestUrl(std::string_view server);
std::string scoreSubmissionUrl(std::string_view server, std::string_view inf);
