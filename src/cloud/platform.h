#pragma once

#include "net/form_encoding.h"
#include "net/http_client.h"
#include "net/json_value.h"
#include "workbench/workbench.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The AI platform's requests as every cloud operation makes them: a client-credentials token,
// then one picture sent as a URL-encoded form whose JSON reply holds the result as Base64.
namespace qm::platform {

inline constexpr char kTokenPath[] = "/oauth/2.0/token";
inline constexpr char kRemoveHandwritingPath[] = "/rest/2.0/ocr/v1/remove_handwriting";

// Sends a request; Failure (naming host and path only) when no reply arrives.
net::HttpReply send(Workbench& wb, const net::HttpRequest& request);

// GET form of the token request to the set's token address. Failure when there is no reply, the
// reply is no JSON, or it has no "access_token" (the service's own error is named).
QString accessToken(Workbench& wb, CredentialSet set);

// POST form: bdhost + "/oauth/2.0/token" with the query, empty body. nullopt when the reply has no
// "access_token"; Failure when there is no reply or it is no JSON.
std::optional<QString> accessTokenByPost(Workbench& wb, CredentialSet set);

// bdhost + path + "?access_token=" + token, the token as received.
QByteArray serviceAddress(const Workbench& wb, const QString& path, const QString& token);

// The form request: "image" = Base64 of the picture file's bytes, then the extra fields; the reply
// read whatever its status; the result member decoded from Base64.
QByteArray postPicture(Workbench& wb, const QString& path, const QString& token,
                       const QString& picturePath, const std::vector<net::FormField>& extraFields,
                       const QString& resultMember);

// The same request with the picture's bytes already read (batch steps read their own files).
QByteArray postPictureBytes(Workbench& wb, const QString& path, const QString& token,
                            const QByteArray& pictureBytes,
                            const std::vector<net::FormField>& extraFields,
                            const QString& resultMember);

// Whole file as Base64 text (get_file_content_as_base64). Failure when it cannot be read.
QByteArray fileAsBase64(const QString& path);

// A reply body as JSON; Failure naming the step when it is none.
net::JsonValue replyJson(const net::HttpReply& reply, const QString& step);

// The Base64 text under member, decoded; Failure naming the member and the service's own
// error_code / error_msg when the reply carries them.
QByteArray decodeResultMember(const net::JsonValue& reply, const QString& member);

// "error_code 110: Access token invalid" from a service's error reply, or empty text.
QString serviceError(const net::JsonValue& reply);

} // namespace qm::platform
