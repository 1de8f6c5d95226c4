#pragma once
// The installation key beside a submission: its public key and a signature
// over the record (online/score_protocol.h). The signature is checked over
// the record's bytes as they came, before anything is made of them.
#include <optional>
#include <string>
#include <string_view>

#include "online/score_protocol.h"
#include "submission.h"

namespace scoreserver {

// The public key (lower-case hexadecimal) whose valid signature the record
// carries, or empty when the submission carries neither; a key without a
// signature (or the other way round), a malformed one or a signature that
// does not match the record is refused. The signature is over `context`
// followed by the record.
Checked<std::string> signingKey(std::optional<std::string_view> publicKey,
                                std::optional<std::string_view> signature, std::string_view record,
                                std::string_view context = ScoreSignatureContext);

}  // namespace scoreserver
