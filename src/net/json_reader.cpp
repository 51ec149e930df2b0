// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/json_value.h"

#include <cstdint>

namespace qm::net {

namespace {

constexpr int maxDepth = 256;

class Reader
{
public:
    explicit Reader(const QByteArray& text)
        : p_(reinterpret_cast<const unsigned char*>(text.constData())), end_(p_ + text.size())
    {
    }

    std::optional<JsonValue> document()
    {
        skipSpace();
        std::optional<JsonValue> value = readValue(0);
        if (!value) {
            return std::nullopt;
        }
        skipSpace();
        if (p_ != end_) {
            return std::nullopt; // trailing garbage
        }
        return value;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) {
            ++p_;
        }
    }

    bool literal(const char* word)
    {
        const unsigned char* q = p_;
        for (; *word; ++word, ++q) {
            if (q == end_ || *q != static_cast<unsigned char>(*word)) {
                return false;
            }
        }
        p_ = q;
        return true;
    }

    std::optional<JsonValue> readValue(int depth)
    {
        if (p_ == end_) {
            return std::nullopt;
        }
        switch (*p_) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"': {
            std::optional<QString> text = readString();
            if (!text) {
                return std::nullopt;
            }
            return JsonValue(*text);
        }
        case 't':
            return literal("true") ? std::optional<JsonValue>(JsonValue(true)) : std::nullopt;
        case 'f':
            return literal("false") ? std::optional<JsonValue>(JsonValue(false)) : std::nullopt;
        case 'n':
            return literal("null") ? std::optional<JsonValue>(JsonValue()) : std::nullopt;
        default:
            return readNumber();
        }
    }

    std::optional<JsonValue> readObject(int depth)
    {
        if (depth > maxDepth) {
            return std::nullopt;
        }
        ++p_; // '{'
        std::vector<JsonValue::Member> members;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return JsonValue::object(std::move(members));
        }
        for (;;) {
            skipSpace();
            if (p_ == end_ || *p_ != '"') {
                return std::nullopt;
            }
            std::optional<QString> name = readString();
            if (!name) {
                return std::nullopt;
            }
            skipSpace();
            if (p_ == end_ || *p_ != ':') {
                return std::nullopt;
            }
            ++p_;
            skipSpace();
            std::optional<JsonValue> value = readValue(depth);
            if (!value) {
                return std::nullopt;
            }
            members.emplace_back(std::move(*name), std::move(*value));
            skipSpace();
            if (p_ == end_) {
                return std::nullopt;
            }
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == '}') {
                ++p_;
                return JsonValue::object(std::move(members));
            }
            return std::nullopt;
        }
    }

    std::optional<JsonValue> readArray(int depth)
    {
        if (depth > maxDepth) {
            return std::nullopt;
        }
        ++p_; // '['
        std::vector<JsonValue> items;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return JsonValue::array(std::move(items));
        }
        for (;;) {
            skipSpace();
            std::optional<JsonValue> value = readValue(depth);
            if (!value) {
                return std::nullopt;
            }
            items.push_back(std::move(*value));
            skipSpace();
            if (p_ == end_) {
                return std::nullopt;
            }
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ == ']') {
                ++p_;
                return JsonValue::array(std::move(items));
            }
            return std::nullopt;
        }
    }

    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    std::optional<JsonValue> readNumber()
    {
        const unsigned char* start = p_;
        if (p_ != end_ && *p_ == '-') {
            ++p_;
        }
        if (p_ == end_ || !isDigit(*p_)) {
            return std::nullopt;
        }
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) {
                return std::nullopt;
            }
            while (p_ != end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            if (p_ == end_ || !isDigit(*p_)) {
                return std::nullopt;
            }
            while (p_ != end_ && isDigit(*p_)) {
                ++p_;
            }
        }
        return JsonValue::number(
            QByteArray(reinterpret_cast<const char*>(start), static_cast<qsizetype>(p_ - start)));
    }

    static int hexValue(unsigned char c)
    {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Four hex digits after "\u"; -1 when malformed.
    int readHex4()
    {
        if (end_ - p_ < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(p_[i]);
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        p_ += 4;
        return value;
    }

    // One UTF-8 sequence starting at p_, strictly: no overlong forms, no surrogates, at most
    // U+10FFFF. Returns the code point or -1.
    std::int32_t readUtf8()
    {
        const unsigned char lead = *p_;
        int length = 0;
        std::int32_t cp = 0;
        std::int32_t minimum = 0;
        if (lead < 0x80) {
            ++p_;
            return lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            return -1;
        }
        if (end_ - p_ < length) {
            return -1;
        }
        for (int i = 1; i < length; ++i) {
            if ((p_[i] & 0xC0) != 0x80) {
                return -1;
            }
            cp = (cp << 6) | (p_[i] & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return -1;
        }
        p_ += length;
        return cp;
    }

    std::optional<QString> readString()
    {
        ++p_; // opening quote
        QString out;
        for (;;) {
            if (p_ == end_) {
                return std::nullopt;
            }
            const unsigned char c = *p_;
            if (c == '"') {
                ++p_;
                return out;
            }
            if (c < 0x20) {
                return std::nullopt; // control characters must be escaped
            }
            if (c == '\\') {
                ++p_;
                if (p_ == end_) {
                    return std::nullopt;
                }
                const unsigned char e = *p_++;
                switch (e) {
                case '"':
                    out.append(QLatin1Char('"'));
                    break;
                case '\\':
                    out.append(QLatin1Char('\\'));
                    break;
                case '/':
                    out.append(QLatin1Char('/'));
                    break;
                case 'b':
                    out.append(QLatin1Char('\b'));
                    break;
                case 'f':
                    out.append(QLatin1Char('\f'));
                    break;
                case 'n':
                    out.append(QLatin1Char('\n'));
                    break;
                case 'r':
                    out.append(QLatin1Char('\r'));
                    break;
                case 't':
                    out.append(QLatin1Char('\t'));
                    break;
                case 'u': {
                    const int unit = readHex4();
                    if (unit < 0) {
                        return std::nullopt;
                    }
                    if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        return std::nullopt; // a low surrogate with no high one before it
                    }
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                            return std::nullopt;
                        }
                        p_ += 2;
                        const int low = readHex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            return std::nullopt;
                        }
                        out.append(QChar(static_cast<char16_t>(unit)));
                        out.append(QChar(static_cast<char16_t>(low)));
                    } else {
                        out.append(QChar(static_cast<char16_t>(unit)));
                    }
                    break;
                }
                default:
                    return std::nullopt;
                }
                continue;
            }
            if (c < 0x80) {
                // A run of plain ASCII is appended in one go.
                const unsigned char* run = p_;
                while (p_ != end_ && *p_ >= 0x20 && *p_ < 0x80 && *p_ != '"' && *p_ != '\\') {
                    ++p_;
                }
                out.append(QLatin1StringView(reinterpret_cast<const char*>(run),
                                             static_cast<qsizetype>(p_ - run)));
                continue;
            }
            const std::int32_t cp = readUtf8();
            if (cp < 0) {
                return std::nullopt;
            }
            const char32_t code = static_cast<char32_t>(cp);
            out.append(QString::fromUcs4(&code, 1));
        }
    }
};

} // namespace

std::optional<JsonValue> parseJson(const QByteArray& utf8)
{
    return Reader(utf8).document();
}

} // namespace qm::net
