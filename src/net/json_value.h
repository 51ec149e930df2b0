// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace qm::net {

// A JSON value that keeps what our peers care about: members in the order they were written,
// and numbers as their decimal text, so a task identifier of any size goes back digit for digit.
class JsonValue
{
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<QString, JsonValue>;

    JsonValue() = default; // null
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(qint64 value);
    JsonValue(const QString& text);
    JsonValue(const char* utf8);

    // Number from its JSON text (already validated as a JSON number by the caller or the reader).
    static JsonValue number(const QByteArray& jsonText);
    static JsonValue array(std::vector<JsonValue> items);
    static JsonValue object(std::vector<Member> members);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isString() const { return kind_ == Kind::String; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool boolean() const { return bool_; }
    const QString& string() const { return string_; }
    const QByteArray& numberText() const { return number_; }
    const std::vector<JsonValue>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }

    // The first member of that name, or nullptr when this is no object or has no such member.
    const JsonValue* member(QStringView name) const;
    // The item at index, or nullptr when this is no array or too short.
    const JsonValue* at(std::size_t index) const;

    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    QByteArray number_;
    QString string_;
    std::vector<JsonValue> items_;
    std::vector<Member> members_;
};

// Strict RFC 8259 reader (UTF-8 input, one value, white space around it). nullopt on any error.
// Depth is limited so a hostile reply cannot exhaust the stack.
std::optional<JsonValue> parseJson(const QByteArray& utf8);

} // namespace qm::net
