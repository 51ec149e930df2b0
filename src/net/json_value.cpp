#include "net/json_value.h"

// Placeholder until the JSON value lands.
namespace qm::net {
JsonValue::JsonValue(bool value) : kind_(Kind::Bool), bool_(value) {}
JsonValue::JsonValue(int value) : kind_(Kind::Number), number_(QByteArray::number(value)) {}
JsonValue::JsonValue(qint64 value) : kind_(Kind::Number), number_(QByteArray::number(value)) {}
JsonValue::JsonValue(const QString& text) : kind_(Kind::String), string_(text) {}
JsonValue::JsonValue(const char* utf8) : kind_(Kind::String), string_(QString::fromUtf8(utf8)) {}
bool operator==(const JsonValue& a, const JsonValue& b)
{
    return a.kind_ == b.kind_ && a.bool_ == b.bool_ && a.number_ == b.number_ &&
           a.string_ == b.string_ && a.items_ == b.items_ && a.members_ == b.members_;
}
} // namespace qm::net
