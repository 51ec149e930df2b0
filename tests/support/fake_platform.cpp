// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_platform.h"

#include <QTcpServer>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <thread>

namespace qm::test {

namespace {

// Where the pre-routing step parks the request's Content-Type, so the server hands every body
// over raw (it would otherwise parse multipart bodies itself and refuse forms over 8 KiB).
constexpr char parkedContentType[] = "X-Fake-Platform-Parked-Content-Type";

// ---- Certificates made at test time --------------------------------------------------------

struct KeyAndCert
{
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) {
        throw std::runtime_error("fake platform: certificate extension refused");
    }
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for key, signed by issuer (self-signed when issuer is null).
KeyAndCert makeCertificate(const char* commonName, const KeyAndCert* issuer, bool isCa)
{
    KeyAndCert made;
#ifdef _WIN32
    // RSA where the client is Windows' own TLS stack: Wine's chain engine reports the ECDSA
    // signatures of these certificates as invalid.
    made.key = EVP_RSA_gen(2048);
#else
    made.key = EVP_EC_gen("P-256");
#endif
    made.cert = X509_new();
    if (!made.key || !made.cert) {
        throw std::runtime_error("fake platform: cannot make a key");
    }
    static std::atomic<long> serial{1000};
    X509_set_version(made.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(made.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made.cert), 7 * 24 * 3600);
    X509_set_pubkey(made.cert, made.key);
    X509_NAME* name = X509_get_subject_name(made.cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quillmere tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->cert : made.cert;
    X509_set_issuer_name(made.cert, X509_get_subject_name(issuerCert));
    addExtension(made.cert, issuerCert, NID_subject_key_identifier, "hash");
    if (isCa) {
        addExtension(made.cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(made.cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(made.cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(made.cert, issuerCert, NID_key_usage, "critical,digitalSignature");
        addExtension(made.cert, issuerCert, NID_ext_key_usage, "serverAuth");
        addExtension(made.cert, issuerCert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(made.cert, issuerCert, NID_authority_key_identifier, "keyid:always");
    }
    if (X509_sign(made.cert, issuer ? issuer->key : made.key, EVP_sha256()) == 0) {
        throw std::runtime_error("fake platform: cannot sign a certificate");
    }
    return made;
}

QByteArray toPem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, size);
    BIO_free(bio);
    return pem;
}

// Made once per process and kept for its lifetime.
struct TestPki
{
    KeyAndCert ca;
    KeyAndCert server;
    KeyAndCert strangerCa;
    KeyAndCert strangerServer;

    TestPki()
    {
        ca = makeCertificate("Quillmere test CA", nullptr, true);
        server = makeCertificate("127.0.0.1", &ca, false);
        strangerCa = makeCertificate("Untrusted test CA", nullptr, true);
        strangerServer = makeCertificate("127.0.0.1", &strangerCa, false);
    }
};

TestPki& pki()
{
    static TestPki instance;
    return instance;
}

// ---- Multipart bodies, parsed independently of our encoder ---------------------------------

QByteArray parameter(const QByteArray& headerValue, const QByteArray& key, bool* found)
{
    // key="value" (quoted; the encoder escapes quotes as %22, so none occur inside).
    const QByteArray needle = key + "=\"";
    qsizetype at = 0;
    while ((at = headerValue.indexOf(needle, at)) >= 0) {
        const bool atStart = at == 0 || headerValue[at - 1] == ' ' || headerValue[at - 1] == ';';
        if (atStart) {
            const qsizetype start = at + needle.size();
            const qsizetype end = headerValue.indexOf('"', start);
            if (end < 0) {
                break;
            }
            *found = true;
            return headerValue.mid(start, end - start);
        }
        at += needle.size();
    }
    *found = false;
    return {};
}

bool parseMultipart(const QByteArray& contentType, const QByteArray& body,
                    std::vector<RecordedPart>& parts)
{
    const qsizetype b = contentType.indexOf("boundary=");
    if (b < 0) {
        return false;
    }
    QByteArray boundary = contentType.mid(b + 9);
    if (const qsizetype semicolon = boundary.indexOf(';'); semicolon >= 0) {
        boundary.truncate(semicolon);
    }
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2) {
        boundary = boundary.mid(1, boundary.size() - 2);
    }
    const QByteArray first = "--" + boundary + "\r\n";
    const QByteArray delimiter = "\r\n--" + boundary;
    if (!body.startsWith(first)) {
        return false;
    }
    qsizetype at = first.size();
    for (;;) {
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0) {
            return false;
        }
        RecordedPart part;
        bool named = false;
        for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0) {
                return false;
            }
            const QByteArray key = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                if (!value.startsWith("form-data")) {
                    return false;
                }
                part.name = parameter(value, "name", &named);
                part.fileName = parameter(value, "filename", &part.hasFileName);
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        if (!named) {
            return false;
        }
        const qsizetype dataStart = headersEnd + 4;
        const qsizetype dataEnd = body.indexOf(delimiter, dataStart);
        if (dataEnd < 0) {
            return false;
        }
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.push_back(std::move(part));
        at = dataEnd + delimiter.size();
        if (body.mid(at) == "--\r\n" || body.mid(at) == "--") {
            return true;
        }
        if (body.mid(at, 2) != "\r\n") {
            return false;
        }
        at += 2;
    }
}

std::optional<QByteArray> itemOf(const QByteArray& text, QByteArrayView name)
{
    for (const QByteArray& item : text.split('&')) {
        const qsizetype equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        if (key == name) {
            return equals < 0 ? QByteArray() : item.mid(equals + 1);
        }
    }
    return std::nullopt;
}

// The server offers no handle on a connection, so the socket is found by its two ports and shut
// down under the server's feet: the client sees the connection close with nothing sent back.
// httplib.h brings the socket interface of each system; only the handles' range and the name of
// a two-way shutdown differ.
#ifdef _WIN32
constexpr std::uintptr_t kFirstSocket = 4, kSocketStep = 4, kLastSocket = 1 << 16;
constexpr int kShutBoth = SD_BOTH;
#else
constexpr std::uintptr_t kFirstSocket = 3, kSocketStep = 1, kLastSocket = 4096;
constexpr int kShutBoth = SHUT_RDWR;
#endif

void dropConnection(int localPort, int remotePort)
{
    const auto portOf = [](const sockaddr_storage& address) {
        return address.ss_family == AF_INET
                   ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port)
                   : -1;
    };
    for (std::uintptr_t handle = kFirstSocket; handle < kLastSocket; handle += kSocketStep) {
        const auto fd = static_cast<socket_t>(handle);
        sockaddr_storage mine{};
        sockaddr_storage peer{};
        socklen_t mineSize = sizeof mine;
        socklen_t peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mineSize) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            portOf(mine) == localPort && portOf(peer) == remotePort) {
            shutdown(fd, kShutBoth);
            return;
        }
    }
}

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string text(const QByteArray& b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

// ---- RecordedRequest and ScriptedReply -------------------------------------------------------

std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    for (const FakeHeader& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> RecordedRequest::headerSpelling(QByteArrayView name) const
{
    for (const FakeHeader& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.first;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> RecordedRequest::queryItem(QByteArrayView name) const
{
    return itemOf(query, name);
}

std::optional<QByteArray> RecordedRequest::formField(QByteArrayView name) const
{
    return itemOf(body, name);
}

const RecordedPart* RecordedRequest::part(QByteArrayView name) const
{
    for (const RecordedPart& p : parts) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

ScriptedReply ScriptedReply::json(QByteArray body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::redirect(QByteArray location, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

// ---- The server ------------------------------------------------------------------------------

struct FakePlatform::Private
{
    Transport transport = Transport::Http;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::vector<RecordedRequest> log;
    std::map<QByteArray, std::deque<ScriptedReply>> scripts;
    std::map<QByteArray, Handler> handlers;
    ScriptedReply fallback =
        ScriptedReply::json(R"({"error_code": 3, "error_msg": "no script"})", 404);
    std::vector<IssuedToken> issued;
    std::vector<QByteArray> refused;
    std::map<QByteArray, QByteArray> secrets;
    int tokenSerial = 0;

    RecordedRequest record(const httplib::Request& req) const
    {
        RecordedRequest r;
        r.method = bytes(req.method);
        const QByteArray target = bytes(req.target);
        const qsizetype question = target.indexOf('?');
        r.path = question < 0 ? target : target.left(question);
        r.hasQuery = question >= 0;
        r.query = question < 0 ? QByteArray() : target.mid(question + 1);
        // The server keeps headers sorted by name (spelled as sent) and adds its own
        // connection details among them, which the client never sent.
        for (const auto& [name, value] : req.headers) {
            if (name == parkedContentType || name == "LOCAL_ADDR" || name == "LOCAL_PORT" ||
                name == "REMOTE_ADDR" || name == "REMOTE_PORT") {
                continue;
            }
            r.headers.emplace_back(bytes(name), bytes(value));
        }
        const auto parked = req.headers.find(parkedContentType);
        if (parked != req.headers.end()) {
            const std::string& original = parked->second;
            const auto separator = original.find('\n');
            r.headers.emplace_back(bytes(original.substr(0, separator)),
                                   bytes(original.substr(separator + 1)));
        }
        r.body = bytes(req.body);
        if (const auto type = r.header("content-type");
            type && type->startsWith("multipart/form-data")) {
            r.multipartValid = parseMultipart(*type, r.body, r.parts);
        }
        return r;
    }

    ScriptedReply choose(const RecordedRequest& request)
    {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            log.push_back(request);
            auto queue = scripts.find(request.path);
            if (queue != scripts.end() && !queue->second.empty()) {
                ScriptedReply reply = std::move(queue->second.front());
                queue->second.pop_front();
                return reply;
            }
            auto found = handlers.find(request.path);
            if (found == handlers.end()) {
                return fallback;
            }
            handler = found->second;
        }
        return handler(request);
    }

    // Waits out a scripted silence; returns false when the server is stopping meanwhile.
    bool waitFor(std::chrono::milliseconds delay)
    {
        std::unique_lock lock(mutex);
        return !stopSignal.wait_for(lock, delay, [this] { return stopping; });
    }

    void answer(const httplib::Request& req, httplib::Response& res)
    {
        const ScriptedReply reply = choose(record(req));
        if (reply.delay.count() > 0 && !waitFor(reply.delay)) {
            res.status = 503;
            return;
        }
        if (reply.fault == ScriptedReply::Fault::DropBeforeReply) {
            dropConnection(req.local_port, req.remote_port);
            res.status = 500; // written into a closed socket; nobody reads it
            return;
        }
        res.status = reply.status;
        for (const FakeHeader& h : reply.headers) {
            res.set_header(text(h.first), text(h.second));
        }
        const std::string contentType = text(reply.contentType);
        switch (reply.fault) {
        case ScriptedReply::Fault::None:
        case ScriptedReply::Fault::DropBeforeReply:
            res.set_content(text(reply.body), contentType);
            break;
        case ScriptedReply::Fault::CloseAfterHeaders:
            res.set_content_provider(
                static_cast<std::size_t>(std::max<qsizetype>(reply.body.size(), 64)), contentType,
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            break;
        case ScriptedReply::Fault::CloseMidBody: {
            const std::string whole =
                text(reply.body.isEmpty() ? QByteArray(4096, 'x') : reply.body);
            res.set_content_provider(
                whole.size(), contentType,
                [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0) {
                        return false;
                    }
                    sink.write(whole.data(), whole.size() / 2);
                    return true;
                });
            break;
        }
        case ScriptedReply::Fault::HugeBody: {
            const auto total = static_cast<std::size_t>(reply.hugeBodyBytes);
            auto filler = std::make_shared<std::string>(std::size_t(64) * 1024, 'A');
            const auto provide = [filler, total](std::size_t offset, httplib::DataSink& sink) {
                const std::size_t n = std::min(filler->size(), total - offset);
                return sink.write(filler->data(), n);
            };
            if (reply.announceLength) {
                res.set_content_provider(
                    total, contentType,
                    [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        return provide(offset, sink);
                    });
            } else {
                auto sent = std::make_shared<std::size_t>(0);
                res.set_chunked_content_provider(
                    contentType, [filler, total, sent](std::size_t, httplib::DataSink& sink) {
                        if (*sent >= total) {
                            sink.done();
                            return true;
                        }
                        const std::size_t n = std::min(filler->size(), total - *sent);
                        *sent += n;
                        return sink.write(filler->data(), n);
                    });
            }
            break;
        }
        }
    }

    ScriptedReply issueToken(const RecordedRequest& request)
    {
        const QByteArray clientId = request.queryItem("client_id").value_or(QByteArray());
        const QByteArray secret = request.queryItem("client_secret").value_or(QByteArray());
        std::lock_guard lock(mutex);
        const bool refusedClient =
            std::find(refused.begin(), refused.end(), clientId) != refused.end();
        if (clientId.isEmpty() || secret.isEmpty() || refusedClient ||
            request.queryItem("grant_type") != QByteArray("client_credentials")) {
            return ScriptedReply::json(
                R"({"error": "invalid_client", "error_description": "unknown client id"})", 401);
        }
        const auto known = secrets.find(clientId);
        if (known != secrets.end() && known->second != secret) {
            return ScriptedReply::json(R"({"error": "invalid_client", )"
                                       R"("error_description": "Client authentication failed"})",
                                       401);
        }
        const QByteArray token = "24." + clientId + "." + QByteArray::number(++tokenSerial);
        issued.push_back({clientId, secret, token});
        return ScriptedReply::json(R"({"refresh_token": "25.not-used", "expires_in": 2592000, )"
                                   R"("scope": "public", "access_token": ")" +
                                   token + R"("})");
    }
};

FakePlatform::FakePlatform(Transport transport) : d(std::make_unique<Private>())
{
    d->transport = transport;
    // Writing into a connection that a fault closed must not end the test process.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    switch (transport) {
    case Transport::Http:
        d->server = std::make_unique<httplib::Server>();
        break;
    case Transport::Https:
    case Transport::HttpsUntrusted: {
        const bool trusted = transport == Transport::Https;
        const KeyAndCert& leaf = trusted ? pki().server : pki().strangerServer;
        auto server = std::make_unique<httplib::SSLServer>(leaf.cert, leaf.key);
        // The CA goes out with the certificate, as many servers send theirs. A client that
        // can take an extra trusted CA only as a root met in the handshake still builds the
        // chain: Qt's Schannel backend under Wine, whose PKCS#12 import refuses the key-less
        // bundle Qt hands it the CA in. Trust is still the client's CA list's to decide.
        if (server->is_valid()) {
            SSL_CTX_add1_chain_cert(server->ssl_context(),
                                    trusted ? pki().ca.cert : pki().strangerCa.cert);
        }
        d->server = std::move(server);
        break;
    }
    }
    if (!d->server->is_valid()) {
        throw std::runtime_error("fake platform: server could not be set up");
    }
    // Headers and body go out as separate writes; without this, each reply waits on a
    // delayed acknowledgement.
    d->server->set_tcp_nodelay(true);
    d->server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The request object is the server's own mutable one; this step runs before the body
        // is read, which is the only moment the header can still change how it is read.
        auto& req = const_cast<httplib::Request&>(request);
        const auto type = req.headers.find("Content-Type");
        if (type != req.headers.end()) {
            std::string parked = type->first + "\n" + type->second;
            req.headers.erase(type);
            req.headers.emplace(parkedContentType, std::move(parked));
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        d->answer(req, res);
    };
    d->server->Get(".*", answer);
    d->server->Post(".*", answer);
    d->server->Put(".*", answer);
    d->server->Patch(".*", answer);
    d->server->Delete(".*", answer);
    d->server->Options(".*", answer);

    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0) {
        throw std::runtime_error("fake platform: cannot bind a loopback port");
    }
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
    while (!d->server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakePlatform::~FakePlatform()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->stopSignal.notify_all();
    d->server->stop();
    d->thread.join();
}

int FakePlatform::port() const
{
    return d->port;
}

QByteArray FakePlatform::baseUrl() const
{
    const char* scheme = d->transport == Transport::Http ? "http" : "https";
    return QByteArray(scheme) + "://127.0.0.1:" + QByteArray::number(d->port);
}

void FakePlatform::script(const QByteArray& path, ScriptedReply reply)
{
    std::lock_guard lock(d->mutex);
    d->scripts[path].push_back(std::move(reply));
}

void FakePlatform::handle(const QByteArray& path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->handlers[path] = std::move(handler);
}

void FakePlatform::setDefaultReply(ScriptedReply reply)
{
    std::lock_guard lock(d->mutex);
    d->fallback = std::move(reply);
}

void FakePlatform::serveTokens(const QByteArray& path)
{
    handle(path, [this](const RecordedRequest& request) { return d->issueToken(request); });
}

void FakePlatform::refuseClient(const QByteArray& clientId)
{
    std::lock_guard lock(d->mutex);
    d->refused.push_back(clientId);
}

void FakePlatform::requireSecret(const QByteArray& clientId, const QByteArray& secret)
{
    std::lock_guard lock(d->mutex);
    d->secrets[clientId] = secret;
}

std::vector<FakePlatform::IssuedToken> FakePlatform::issuedTokens() const
{
    std::lock_guard lock(d->mutex);
    return d->issued;
}

std::vector<RecordedRequest> FakePlatform::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

std::vector<RecordedRequest> FakePlatform::requestsTo(const QByteArrayView path) const
{
    std::lock_guard lock(d->mutex);
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& r : d->log) {
        if (r.path == path) {
            matching.push_back(r);
        }
    }
    return matching;
}

void FakePlatform::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

QList<QSslCertificate> FakePlatform::testCaCertificates()
{
    return QSslCertificate::fromData(toPem(pki().ca.cert), QSsl::Pem);
}

QByteArray FakePlatform::closedPortUrl()
{
    // A port the system just handed out and took back: nothing listens there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + QByteArray::number(port);
}

} // namespace qm::test
