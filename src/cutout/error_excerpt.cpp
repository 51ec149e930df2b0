// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/error_excerpt.h"

#include "net/json_value.h"

#include <QStringDecoder>

namespace qm::cutout {

namespace {

constexpr qsizetype kShownChars = 200;

// Text only when every byte is valid UTF-8 and nothing but line breaks and tabs is a control
// character: a picture or a binary body would print as rows of garbage.
std::optional<QString> asText(const QByteArray& body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    for (const QChar c : std::as_const(text)) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r') {
            return std::nullopt;
        }
    }
    return text;
}

QString stringMember(const net::JsonValue* object, QStringView name)
{
    const net::JsonValue* value = object ? object->member(name) : nullptr;
    return value && value->isString() ? value->string().trimmed() : QString();
}

// The message of the error shapes web services answer with: {"errors": [{"title", "detail"}]},
// {"error": {"message"}}, {"error": "..."}, {"error_msg"}, {"message"}, {"detail"}.
QString jsonMessage(const net::JsonValue& reply)
{
    const net::JsonValue* errors = reply.member(u"errors");
    if (const net::JsonValue* first = errors ? errors->at(0) : nullptr) {
        const QString title = stringMember(first, u"title");
        const QString detail = stringMember(first, u"detail");
        if (!title.isEmpty() && !detail.isEmpty() && title != detail) {
            return title + QStringLiteral("：") + detail;
        }
        if (!(title + detail).isEmpty()) {
            return title.isEmpty() ? detail : title;
        }
    }
    if (const net::JsonValue* error = reply.member(u"error"); error && error->isObject()) {
        for (const QStringView name : {u"message", u"title", u"detail"}) {
            if (QString text = stringMember(error, name); !text.isEmpty()) {
                return text;
            }
        }
    }
    for (const QStringView name : {u"error", u"error_msg", u"message", u"detail"}) {
        if (QString text = stringMember(&reply, name); !text.isEmpty()) {
            return text;
        }
    }
    return {};
}

} // namespace

std::optional<QString> readableExcerpt(const QByteArray& body, const QString& secret)
{
    const std::optional<QString> text = asText(body);
    if (!text) {
        return std::nullopt;
    }
    QString shown;
    if (const std::optional<net::JsonValue> json = net::parseJson(body)) {
        shown = jsonMessage(*json);
    }
    if (shown.isEmpty()) {
        shown = *text;
    }
    if (!secret.isEmpty()) {
        shown.replace(secret, QStringLiteral("***"));
    }
    // A JSON message may carry escaped control characters the raw body did not show.
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    shown = shown.simplified();
    if (shown.size() > kShownChars) {
        shown = shown.left(kShownChars) + QStringLiteral("…");
    }
    return shown;
}

} // namespace qm::cutout
