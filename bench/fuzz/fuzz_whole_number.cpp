// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-number text: any entry text is taken or refused without a crash, a taken number
// reads back from its own decimal text, and on texts of ASCII digits, signs, underscores and
// blanks the reader agrees with a plain reference of the rule.
#include "run/whole_number.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<qint64> reference(std::string s)
{
    while (!s.empty() && isBlank(s.front())) {
        s.erase(s.begin());
    }
    while (!s.empty() && isBlank(s.back())) {
        s.pop_back();
    }
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(s.begin());
    }
    if (s.empty() || s.front() == '_' || s.back() == '_' || s.find("__") != std::string::npos) {
        return std::nullopt;
    }
    unsigned __int128 magnitude = 0;
    for (char c : s) {
        if (c == '_') {
            continue;
        }
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + unsigned(c - '0');
        if (magnitude > (unsigned __int128)(std::numeric_limits<qint64>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (!negative && magnitude > (unsigned __int128)std::numeric_limits<qint64>::max()) {
        return std::nullopt;
    }
    return negative ? qint64(-(__int128)magnitude) : qint64(magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const std::optional<qint64> value = qm::wholeNumber(text);
    if (value && qm::wholeNumber(QString::number(*value)) != value) {
        std::abort();
    }
    if (bytes.find_first_not_of("0123456789_+- \t") == std::string::npos &&
        reference(bytes) != value) {
        std::abort();
    }
    // The same bytes as UTF-16 code units, lone surrogates included.
    const QString wide(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    (void)qm::wholeNumber(wide);
    return 0;
}
