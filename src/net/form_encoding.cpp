// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/form_encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qm::net {

namespace {

// For every byte value: what it becomes in a form (one or three characters). A picture's
// Base64 text runs to tens of megabytes, so the encoding is one table look-up per byte into a
// buffer sized beforehand.
struct FormTable
{
    std::array<std::array<char, 4>, 256> text{};
    std::array<std::uint8_t, 256> length{};
};

constexpr bool isUnreserved(unsigned c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '~';
}

constexpr FormTable makeTable()
{
    constexpr char hex[] = "0123456789ABCDEF";
    FormTable table;
    for (unsigned c = 0; c < 256; ++c) {
        if (isUnreserved(c)) {
            table.text[c] = {static_cast<char>(c), 0, 0, 0};
            table.length[c] = 1;
        } else if (c == ' ') {
            table.text[c] = {'+', 0, 0, 0};
            table.length[c] = 1;
        } else {
            table.text[c] = {'%', hex[c >> 4], hex[c & 0xF], 0};
            table.length[c] = 3;
        }
    }
    return table;
}

constexpr FormTable formTable = makeTable();

// Writes the encoding of bytes at out, which has room for three characters per byte plus one:
// every table entry is copied whole as four bytes, then the cursor moves by its true length.
// Sizing for the worst case spares a counting pass (a vectorised scan for runs of plain
// characters measured slower on Base64 text, whose runs are short).
char* writeEncoded(char* out, QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    for (; p != end; ++p) {
        std::memcpy(out, formTable.text[*p].data(), 4);
        out += formTable.length[*p];
    }
    return out;
}

constexpr qsizetype worstCase(qsizetype size)
{
    return size * 3;
}

constexpr qsizetype slack = 1;

} // namespace

void appendFormEncoded(QByteArray& out, QByteArrayView bytes)
{
    const qsizetype start = out.size();
    out.resize(start + worstCase(bytes.size()) + slack);
    char* end = writeEncoded(out.data() + start, bytes);
    out.resize(end - out.constData());
    out.squeeze(); // hand back the worst-case room
}

QByteArray encodeForm(const std::vector<FormField>& fields)
{
    qsizetype total = 0;
    for (const FormField& field : fields) {
        total += worstCase(field.first.size()) + 1 + worstCase(field.second.size()) + 1;
    }
    QByteArray out;
    out.resize(total + slack);
    char* cursor = out.data();
    bool first = true;
    for (const FormField& field : fields) {
        if (!first) {
            *cursor++ = '&';
        }
        first = false;
        cursor = writeEncoded(cursor, field.first);
        *cursor++ = '=';
        cursor = writeEncoded(cursor, field.second);
    }
    out.resize(cursor - out.constData());
    out.squeeze(); // hand back the worst-case room
    return out;
}

} // namespace qm::net
