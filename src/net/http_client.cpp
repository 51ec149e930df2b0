#include "net/http_client.h"

// Placeholder until the client lands.
namespace qm::net {
NetworkError::NetworkError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
struct HttpClient::Private {};
HttpClient::HttpClient(std::chrono::seconds) : d(std::make_unique<Private>()) {}
HttpClient::~HttpClient() = default;
HttpReply HttpClient::send(const HttpRequest&) { throw NetworkError(QStringLiteral("not built yet")); }
void HttpClient::setInactivityLimit(std::chrono::seconds) {}
void HttpClient::addTrustedCertificates(const QList<QSslCertificate>&) {}
void HttpClient::setMaxReplyBytes(qint64) {}
void HttpClient::setProgressListener(ProgressListener) {}
} // namespace qm::net
