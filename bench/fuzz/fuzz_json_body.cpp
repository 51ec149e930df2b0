// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON request-body writer: whatever value the reader makes of a reply, and whatever text a
// string holds (lone surrogates included), the body is pure ASCII and reads back as the value.
#include "net/json_body.h"
#include "net/json_value.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

// The body is pure ASCII and reads back; equal to the value when its texts are valid UTF-16
// (a lone surrogate goes as U+FFFD, one character for one).
void checkRoundTrip(const qm::net::JsonValue& value, bool validText)
{
    const QByteArray body = qm::net::writeJsonBody(value);
    for (char c : body) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::abort();
        }
    }
    const auto back = qm::net::parseJson(body);
    if (!back || (validText && !(*back == value))) {
        std::abort();
    }
    if (!validText && qm::net::writeJsonBody(*back).size() != body.size()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto parsed = qm::net::parseJson(bytes)) {
        checkRoundTrip(*parsed, true); // the reader takes no lone surrogate
    }
    const QString wide(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    checkRoundTrip(
        qm::net::JsonValue::object({{wide, qm::net::JsonValue::array({qm::net::JsonValue(wide),
                                                                      qm::net::JsonValue(-7)})}}),
        wide.isValidUtf16());
    return 0;
}
