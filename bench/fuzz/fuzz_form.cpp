// SPDX-License-Identifier: GPL-3.0-or-later
// The URL-form encoder: fields of any bytes encode to the form alphabet only, and decoding the
// form gives back every name and value byte for byte.
#include "net/form_encoding.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1; // lower case is not what the encoder writes
}

QByteArray decoded(const QByteArray& part)
{
    QByteArray out;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= part.size()) {
                std::abort();
            }
            const int hi = hexValue(part[i + 1]);
            const int lo = hexValue(part[i + 2]);
            if (hi < 0 || lo < 0) {
                std::abort();
            }
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fields from the input: a zero byte ends each name and each value.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> pieces = bytes.split('\0');
    std::vector<qm::net::FormField> fields;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        fields.emplace_back(pieces[i], pieces[i + 1]);
    }
    const QByteArray form = qm::net::encodeForm(fields);
    for (char c : form) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' ||
                             c == '~' || c == '%' || c == '+' || c == '=' || c == '&';
        if (!allowed) {
            std::abort();
        }
    }
    const QList<QByteArray> pairs = form.isEmpty() ? QList<QByteArray>() : form.split('&');
    if (pairs.size() != qsizetype(fields.size())) {
        std::abort();
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const qsizetype eq = pairs[i].indexOf('=');
        if (eq < 0 || decoded(pairs[i].left(eq)) != fields[size_t(i)].first ||
            decoded(pairs[i].mid(eq + 1)) != fields[size_t(i)].second) {
            std::abort();
        }
    }
    return 0;
}
