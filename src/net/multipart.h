// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <vector>

namespace qm::net {

struct MultipartPart
{
    QByteArray name;
    QByteArray data;
    QByteArray fileName;    // empty: a plain text field
    QByteArray contentType; // for file parts; empty gives application/octet-stream
};

struct MultipartBody
{
    QByteArray contentType; // multipart/form-data; boundary=...
    QByteArray body;
};

// multipart/form-data (RFC 7578). The boundary is random unless given (tests pass a fixed one);
// a boundary that occurs in any part's data is replaced by a fresh one.
MultipartBody encodeMultipart(const std::vector<MultipartPart>& parts, QByteArray boundary = {});

} // namespace qm::net
