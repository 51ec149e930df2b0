// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/json_value.h"

namespace qm::net {

JsonValue::JsonValue(bool value) : kind_(Kind::Bool), bool_(value) {}
JsonValue::JsonValue(int value) : kind_(Kind::Number), number_(QByteArray::number(value)) {}
JsonValue::JsonValue(qint64 value) : kind_(Kind::Number), number_(QByteArray::number(value)) {}
JsonValue::JsonValue(const QString& text) : kind_(Kind::String), string_(text) {}
JsonValue::JsonValue(const char* utf8) : kind_(Kind::String), string_(QString::fromUtf8(utf8)) {}

JsonValue JsonValue::number(const QByteArray& jsonText)
{
    JsonValue value;
    value.kind_ = Kind::Number;
    value.number_ = jsonText;
    return value;
}

JsonValue JsonValue::array(std::vector<JsonValue> items)
{
    JsonValue value;
    value.kind_ = Kind::Array;
    value.items_ = std::move(items);
    return value;
}

JsonValue JsonValue::object(std::vector<Member> members)
{
    JsonValue value;
    value.kind_ = Kind::Object;
    value.members_ = std::move(members);
    return value;
}

const JsonValue* JsonValue::member(QStringView name) const
{
    if (kind_ != Kind::Object) {
        return nullptr;
    }
    for (const Member& m : members_) {
        if (m.first == name) {
            return &m.second;
        }
    }
    return nullptr;
}

const JsonValue* JsonValue::at(std::size_t index) const
{
    if (kind_ != Kind::Array || index >= items_.size()) {
        return nullptr;
    }
    return &items_[index];
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
    case JsonValue::Kind::Null:
        return true;
    case JsonValue::Kind::Bool:
        return a.bool_ == b.bool_;
    case JsonValue::Kind::Number:
        return a.number_ == b.number_;
    case JsonValue::Kind::String:
        return a.string_ == b.string_;
    case JsonValue::Kind::Array:
        return a.items_ == b.items_;
    case JsonValue::Kind::Object:
        return a.members_ == b.members_;
    }
    return false;
}

} // namespace qm::net
