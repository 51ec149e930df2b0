// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the fuzzers of bench/fuzz found faults with, kept so the faults stay mended.

#include "net/json_body.h"
#include "net/json_value.h"

#include <QString>
#include <gtest/gtest.h>

namespace qm {
namespace {

// A title holding half of a surrogate pair (the fuzzer's "[\xd9[" as UTF-16) was written as a
// lone "\ud95b" escape, which strict readers, ours included, refuse as a request body.
TEST(FuzzFindings, ALoneSurrogateGoesAsTheReplacementCharacter)
{
    struct Row
    {
        const char* what;
        QString text;
        QByteArray body;
    };
    const Row rows[] = {
        {"lone high", QString(QChar(0xD95B)), R"("\ufffd")"},
        {"lone low", QString(QChar(0xDC00)), R"("\ufffd")"},
        {"high before a non-surrogate", QString(QChar(0xD83D)) + u'a', R"("\ufffda")"},
        {"two highs then a low", QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00),
         R"("\ufffd\ud83d\ude00")"},
        {"a pair stays a pair", QString(QChar(0xD83D)) + QChar(0xDE00), R"("\ud83d\ude00")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray body = net::writeJsonBody(net::JsonValue(row.text));
        EXPECT_EQ(body, row.body);
        EXPECT_TRUE(net::parseJson(body).has_value());
    }
}

} // namespace
} // namespace qm
