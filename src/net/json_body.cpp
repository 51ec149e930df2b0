// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/json_body.h"

namespace qm::net {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendUnitEscape(QByteArray& out, char16_t unit)
{
    const char escape[6] = {'\\',
                            'u',
                            hexDigits[(unit >> 12) & 0xF],
                            hexDigits[(unit >> 8) & 0xF],
                            hexDigits[(unit >> 4) & 0xF],
                            hexDigits[unit & 0xF]};
    out.append(escape, 6);
}

void appendString(QByteArray& out, const QString& text)
{
    out.append('"');
    // QString holds UTF-16, so a character beyond U+FFFF is already its surrogate pair. A
    // surrogate without its partner is no character: strict readers (ours too) refuse the body
    // that carries it, so it goes as U+FFFD, as the UTF-8 conversion of the text would have it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text[i].unicode();
        if (QChar::isSurrogate(unit)) {
            const bool high = QChar::isHighSurrogate(unit);
            const bool paired = high ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                     : i > 0 && text[i - 1].isHighSurrogate();
            if (!paired) {
                unit = 0xFFFD;
            }
        }
        switch (unit) {
        case u'"':
            out.append("\\\"");
            break;
        case u'\\':
            out.append("\\\\");
            break;
        case u'\b':
            out.append("\\b");
            break;
        case u'\f':
            out.append("\\f");
            break;
        case u'\n':
            out.append("\\n");
            break;
        case u'\r':
            out.append("\\r");
            break;
        case u'\t':
            out.append("\\t");
            break;
        default:
            // DEL is a control character too and goes escaped, as the peers' own writers do.
            if (unit < 0x20 || unit >= 0x7F) {
                appendUnitEscape(out, unit);
            } else {
                out.append(static_cast<char>(unit));
            }
        }
    }
    out.append('"');
}

void appendValue(QByteArray& out, const JsonValue& value)
{
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        out.append("null");
        break;
    case JsonValue::Kind::Bool:
        out.append(value.boolean() ? "true" : "false");
        break;
    case JsonValue::Kind::Number:
        out.append(value.numberText());
        break;
    case JsonValue::Kind::String:
        appendString(out, value.string());
        break;
    case JsonValue::Kind::Array: {
        out.append('[');
        bool first = true;
        for (const JsonValue& item : value.items()) {
            if (!first) {
                out.append(", ");
            }
            first = false;
            appendValue(out, item);
        }
        out.append(']');
        break;
    }
    case JsonValue::Kind::Object: {
        out.append('{');
        bool first = true;
        for (const JsonValue::Member& member : value.members()) {
            if (!first) {
                out.append(", ");
            }
            first = false;
            appendString(out, member.first);
            out.append(": ");
            appendValue(out, member.second);
        }
        out.append('}');
        break;
    }
    }
}

} // namespace

QByteArray writeJsonBody(const JsonValue& value)
{
    QByteArray out;
    appendValue(out, value);
    return out;
}

} // namespace qm::net
