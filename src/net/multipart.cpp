// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/multipart.h"

#include <QRandomGenerator>

namespace qm::net {

namespace {

QByteArray randomBoundary()
{
    static constexpr char alphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray boundary("----QuillmereFormBoundary");
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 24; ++i) {
        boundary.append(alphabet[random->bounded(62)]);
    }
    return boundary;
}

// A name inside a quoted Content-Disposition parameter, escaped as browsers do it.
QByteArray quotedParameter(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    for (const char c : text) {
        switch (c) {
        case '"':
            out.append("%22");
            break;
        case '\r':
            out.append("%0D");
            break;
        case '\n':
            out.append("%0A");
            break;
        default:
            out.append(c);
        }
    }
    out.append('"');
    return out;
}

bool boundaryOccurs(const std::vector<MultipartPart>& parts, const QByteArray& boundary)
{
    for (const MultipartPart& part : parts) {
        if (part.data.contains(boundary) || part.name.contains(boundary) ||
            part.fileName.contains(boundary) || part.contentType.contains(boundary)) {
            return true;
        }
    }
    return false;
}

} // namespace

MultipartBody encodeMultipart(const std::vector<MultipartPart>& parts, QByteArray boundary)
{
    if (boundary.isEmpty() || boundaryOccurs(parts, boundary)) {
        do {
            boundary = randomBoundary();
        } while (boundaryOccurs(parts, boundary));
    }

    qsizetype total = boundary.size() + 8;
    for (const MultipartPart& part : parts) {
        total += boundary.size() + part.name.size() + part.fileName.size() +
                 part.contentType.size() + part.data.size() + 160;
    }
    QByteArray body;
    body.reserve(total);
    for (const MultipartPart& part : parts) {
        body.append("--").append(boundary).append("\r\n");
        body.append("Content-Disposition: form-data; name=").append(quotedParameter(part.name));
        if (!part.fileName.isEmpty()) {
            body.append("; filename=").append(quotedParameter(part.fileName));
            body.append("\r\nContent-Type: ")
                .append(part.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                   : part.contentType);
        }
        body.append("\r\n\r\n");
        body.append(part.data);
        body.append("\r\n");
    }
    body.append("--").append(boundary).append("--\r\n");
    return {"multipart/form-data; boundary=" + boundary, body};
}

} // namespace qm::net
