#pragma once
// What the game and the score server agree on: the two addresses of the score
// script, the fields of the score record in the order they are sent, and the
// defaults both sides start from when nothing is configured.
#include <array>
#include <cstddef>
#include <string_view>

// Both addresses are paths and queries on the score server; the game puts
// "http://", the server and "/" in front.
inline constexpr std::string_view VersionRequestPath = "cgi/version.pl?version&prg=Vantorix";
inline constexpr std::string_view ScoreSubmissionPath = "cgi/version.pl?hs&prg=Vantorix&inf=";

inline constexpr std::string_view ScoreScriptRoute = "/cgi/version.pl";
inline constexpr std::string_view ProgramWord = "Vantorix";

// The score record is "type=0|name=...|score=...|key=...|p=...|add=...|z=",
// padded with "0" characters to a multiple of 5 so that it survives the
// symbol encoding exactly.
inline constexpr std::array<std::string_view, 7> ScoreRecordFieldNames{
    "type", "name", "score", "key", "p", "add", "z"};
inline constexpr std::size_t ScoreRecordBlock = 5;

// The version reply is "OK" and "|"-separated pieces; this piece (counted from
// 1, the one that begins with "OK") is the one-time token the game sends back.
inline constexpr int TokenPiece = 5;
// The token goes into the record, and the record eight times over into the
// address: a longer one is no token the server handed out.
inline constexpr std::size_t MaxTokenLength = 64;

// Beside inf, outside the record, a submission may carry the sending
// installation's public key and its signature, both in lower-case
// hexadecimal: "&pub=<64 digits>&sig=<128 digits>". The signature (Ed25519)
// is over this context followed by the record's exact bytes, which hold the
// name, the score and the one-time token: it cannot be moved to another
// name, score or submission, nor be taken for a signature of anything else.
inline constexpr std::string_view PublicKeyParameter = "pub";
inline constexpr std::string_view SignatureParameter = "sig";
inline constexpr std::string_view ScoreSignatureContext = "Vantorix score record\n";

// A replay of a race goes as the body of "POST /replays?name=<name>&pub=...&sig=..."
// (the name percent-encoded UTF-8, the key and signature as for scores). The
// signature is over this context, the name's bytes, a newline and the
// replay file's bytes: it binds the race to the name and the installation.
// A replay always goes signed; the server refuses one without a key.
inline constexpr std::string_view ReplaysRoute = "/replays";
inline constexpr std::string_view ReplayNameParameter = "name";
inline constexpr std::string_view ReplaySignatureContext = "Vantorix replay\n";

// The local score server: where the game sends scores unless told otherwise,
// and where the server listens unless told otherwise. The build reads these
// two lines to write the game folder's link to the leaderboard page.
inline constexpr std::string_view DefaultScoreServerAddress = "127.0.0.1";
inline constexpr int DefaultScoreServerPort = 8470;
// The one-character key every record carries; the server refuses others.
inline constexpr char DefaultRecordKey = '7';
