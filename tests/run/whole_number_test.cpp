// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/entry_fields.h"
#include "run/whole_number.h"

#include <gtest/gtest.h>
#include <limits>

namespace qm {
namespace {

// Checks that wholeNumber turns typed text into a 64-bit integer, or into nullopt when the text as
// a whole is not one number in range. A table pairs texts with results, and a second test feeds in
// the placeholder of each entry field, which must not pass for a typed value.
struct Case
{
    const char* text; // UTF-8
    std::optional<qint64> expected;
};

TEST(WholeNumber, ReadsEntryTextsLikeAPersonTypesThem)
{
    const Case cases[] = {
        {" 30 ", 30},
        {"+30", 30},
        {"-7", -7},
        {"\t42\n", 42},
        {"３０", 30}, // full-width digits
        {"١٢", 12},   // Arabic-Indic digits
        {"1_000", 1000},
        {"0", 0},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt}, // 2^63
        {"99999999999999999999999", std::nullopt},
        {"1__0", std::nullopt},
        {"_1", std::nullopt},
        {"1_", std::nullopt},
        {"30.5", std::nullopt},
        {"0x1e", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"+-3", std::nullopt},
        {"3 0", std::nullopt},
        {"５.0", std::nullopt},
        {"½", std::nullopt}, // a number, but not a decimal digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals keeps "no number" apart from zero: "0" must give 0, while "" must
        // give nullopt, and "1__0" fails its row if it comes back as 10.
        EXPECT_EQ(wholeNumber(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(WholeNumber, NoPlaceholderIsANumber)
{
    for (Entry e : kAllEntries) {
        SCOPED_TRACE(placeholderOf(e).toStdString());
        EXPECT_FALSE(wholeNumber(placeholderOf(e)).has_value());
    }
}

} // namespace
} // namespace qm
