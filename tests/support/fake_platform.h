// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm::test {

using FakeHeader = std::pair<QByteArray, QByteArray>;

// One part of a multipart/form-data request as the server parsed it.
struct RecordedPart
{
    QByteArray name;
    QByteArray fileName; // as written between the quotes, escapes left as sent
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
};

// A request exactly as it arrived at the fake platform.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;  // raw, as on the request line, without the query
    QByteArray query; // raw text after "?", byte for byte; empty when there was none
    bool hasQuery = false;
    std::vector<FakeHeader> headers; // names as the client wrote them, in order
    QByteArray body;
    std::vector<RecordedPart> parts; // filled for multipart/form-data bodies
    bool multipartValid = false;

    // Case-insensitive header lookup; nullopt when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // The header's name as the client spelled it; nullopt when absent.
    std::optional<QByteArray> headerSpelling(QByteArrayView name) const;
    // The raw (still percent-encoded) value of the first query item of that name.
    std::optional<QByteArray> queryItem(QByteArrayView name) const;
    // The raw value of the first field of an application/x-www-form-urlencoded body.
    std::optional<QByteArray> formField(QByteArrayView name) const;
    const RecordedPart* part(QByteArrayView name) const;
};

// What the fake platform answers. Faults let a test break the exchange on purpose.
struct ScriptedReply
{
    enum class Fault {
        None,
        CloseAfterHeaders, // headers (with a Content-Length) sent, then the connection closes
        CloseMidBody,      // headers and half of the body sent, then the connection closes
        HugeBody,          // hugeBodyBytes of filler instead of body
        DropBeforeReply,   // the whole request read, then the connection closes with no reply
    };

    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    std::vector<FakeHeader> headers;
    // Silence before anything is sent (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    Fault fault = Fault::None;
    qint64 hugeBodyBytes = 0;
    bool announceLength = true; // HugeBody: send Content-Length (else chunked)

    static ScriptedReply json(QByteArray body, int status = 200);
    static ScriptedReply redirect(QByteArray location, int status = 302);
};

// An AI platform on loopback for tests: a real HTTP or HTTPS server in its own thread that records
// every request and answers as the test scripts. Per path, scripted replies are used first in
// order, then the path's handler, then the default reply.
class FakePlatform
{
public:
    enum class Transport {
        Http,
        Https,          // certificate from the test CA (trust it with testCaCertificates())
        HttpsUntrusted, // certificate for 127.0.0.1 from a CA nobody trusts
    };

    explicit FakePlatform(Transport transport = Transport::Http);
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>", no trailing "/".
    QByteArray baseUrl() const;

    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;
    void script(const QByteArray& path, ScriptedReply reply);
    void handle(const QByteArray& path, Handler handler);
    // Answer for paths with nothing scripted; a 404 JSON error reply unless set.
    void setDefaultReply(ScriptedReply reply);

    // The token endpoint of the OAuth client-credentials grant (GET or POST, fields in the
    // query). Each request gets a new token "24.<client_id>.<n>"; a client_id refused by
    // refuseClient() gets the platform's 401 "unknown client id" without "access_token".
    void serveTokens(const QByteArray& path = "/oauth/2.0/token");
    void refuseClient(const QByteArray& clientId);
    // From then on that client gets a token only with this secret; any other gets the platform's
    // 401 "Client authentication failed".
    void requireSecret(const QByteArray& clientId, const QByteArray& secret);
    struct IssuedToken
    {
        QByteArray clientId;
        QByteArray clientSecret;
        QByteArray token;
    };
    std::vector<IssuedToken> issuedTokens() const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const QByteArrayView path) const;
    void clearRequests();

    // The test CA's certificate, made once per process.
    static QList<QSslCertificate> testCaCertificates();
    // An address on loopback where nothing listens (connection refused).
    static QByteArray closedPortUrl();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qm::test
