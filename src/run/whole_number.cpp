// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/whole_number.h"

#include "failures/failure.h"

#include <QChar>
#include <QList>
#include <limits>

namespace qm {

// Parses typed whole numbers strictly and turns a refusal into a Failure that carries the entry's
// name and its untrimmed text.
std::optional<qint64> wholeNumber(const QString& text)
{
    // Whole code points, so a digit outside the 16-bit range is one element, not two surrogates.
    const QList<uint> chars = text.trimmed().toUcs4();
    qsizetype i = 0;
    bool negative = false;
    if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) {
        negative = chars[i] == '-';
        ++i;
    }
    // Empty text, blank text or a sign alone.
    if (i == chars.size()) {
        return std::nullopt;
    }
    // Accumulate the magnitude as unsigned so that -2^63 is representable.
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max()) + 1;
    quint64 magnitude = 0;
    bool lastWasDigit = false;
    for (; i < chars.size(); ++i) {
        const uint c = chars[i];
        if (c == '_') {
            // Single underscores between digits only: "1_000" yes, "_1", "1__0", "1_" no.
            if (!lastWasDigit || i + 1 == chars.size()) {
                return std::nullopt;
            }
            lastWasDigit = false;
            continue;
        }
        const int digit = QChar::digitValue(char32_t(c));
        // The category test also refuses digit-like characters such as a superscript two.
        if (QChar::category(char32_t(c)) != QChar::Number_DecimalDigit || digit < 0) {
            return std::nullopt;
        }
        // Tested before multiplying, so the magnitude cannot wrap. After 922337203685477580 an 8
        // passes and gives exactly 2^63; a 9 lowers the bound to 922337203685477579 and is
        // refused.
        if (magnitude > (kLimit - quint64(digit)) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + quint64(digit);
        lastWasDigit = true;
    }
    if (!lastWasDigit) {
        return std::nullopt;
    }
    if (negative) {
        // 2^63 does not fit qint64 as a positive value to negate, so the minimum is returned
        // directly.
        return magnitude == kLimit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    // Without a minus sign, 2^63 is one too many.
    if (magnitude == kLimit) {
        return std::nullopt;
    }
    return qint64(magnitude);
}

qint64 wholeNumberIn(const EntryFields& entries, Entry entry, const QString& what)
{
    const QString text = entries.text(entry);
    const std::optional<qint64> value = wholeNumber(text);
    if (!value) {
        throw Failure::entry(what, text);
    }
    return *value;
}

} // namespace qm
