// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/json_body.h"
#include "net/json_value.h"

#include <gtest/gtest.h>
#include <string>

namespace qm::net {
namespace {

using Kind = JsonValue::Kind;

JsonValue obj(std::vector<JsonValue::Member> members)
{
    return JsonValue::object(std::move(members));
}

JsonValue arr(std::vector<JsonValue> items)
{
    return JsonValue::array(std::move(items));
}

struct WriterCase
{
    const char* what;
    JsonValue value;
    QByteArray expected;
};

TEST(JsonBodyWriter, WritesExactBytes)
{
    const WriterCase cases[] = {
        {"chinese text", JsonValue(QStringLiteral("图像美化")), R"("\u56fe\u50cf\u7f8e\u5316")"},
        {"emoji as surrogate pair", JsonValue(QString::fromUtf8("猫\xF0\x9F\x98\x80!")),
         R"("\u732b\ud83d\ude00!")"},
        {"quote and backslash", JsonValue(R"(say "hi" \ bye)"), R"("say \"hi\" \\ bye")"},
        {"named control escapes", JsonValue("a\bb\fc\nd\re\tf"), R"("a\bb\fc\nd\re\tf")"},
        {"other controls as \\u00XX", JsonValue(QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F)),
         R"("\u0001\u001f\u007f")"},
        {"nul inside text", JsonValue(QString(QChar(0)) + "x"), R"("\u0000x")"},
        {"solidus stays plain", JsonValue("https://a.b/c?d=e&f"), R"("https://a.b/c?d=e&f")"},
        {"latin-1 letter", JsonValue(QStringLiteral("café")), R"("caf\u00e9")"},
        {"negative number", JsonValue(-7), "-7"},
        {"64-bit numbers exact",
         arr({JsonValue(std::numeric_limits<qint64>::max()),
              JsonValue(std::numeric_limits<qint64>::min())}),
         "[9223372036854775807, -9223372036854775808]"},
        {"number kept as its text", JsonValue::number("18446744073709551617"),
         "18446744073709551617"},
        {"literals", arr({JsonValue(), JsonValue(true), JsonValue(false)}), "[null, true, false]"},
        {"empty containers", arr({arr({}), obj({})}), "[[], {}]"},
        {"members in order with separators",
         obj({{"text", "猫"}, {"resolution", "1024*1024"}, {"a", 1}}),
         R"({"text": "\u732b", "resolution": "1024*1024", "a": 1})"},
        {"nested arrays and objects",
         obj({{"rect", arr({obj({{"left", 10}, {"top", -2}}), arr({1, arr({2, 3})})})},
              {"名", obj({})}}),
         R"({"rect": [{"left": 10, "top": -2}, [1, [2, 3]]], "\u540d": {}})"},
        {"empty string", JsonValue(""), R"("")"},
    };
    for (const WriterCase& c : cases) {
        const QByteArray written = writeJsonBody(c.value);
        EXPECT_EQ(written.toStdString(), c.expected.toStdString()) << c.what;
        for (const char ch : written) {
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.what << ": not pure ASCII";
        }
        // What we write must read back as the same value.
        const std::optional<JsonValue> back = parseJson(written);
        ASSERT_TRUE(back.has_value()) << c.what;
        EXPECT_TRUE(*back == c.value) << c.what;
    }
}

TEST(JsonReader, AcceptsValidDocuments)
{
    struct Case
    {
        QByteArray text;
        JsonValue expected;
    };
    const Case cases[] = {
        {"null", JsonValue()},
        {" \t\r\n true \n", JsonValue(true)},
        {"0", JsonValue::number("0")},
        {"-0.5e+10", JsonValue::number("-0.5e+10")},
        {"1E-3", JsonValue::number("1E-3")},
        {"123456789012345678901234567890", JsonValue::number("123456789012345678901234567890")},
        {R"("\u00e9\u732B\ud83d\ude00\/\"\\\b\f\n\r\t")",
         JsonValue(QString::fromUtf8("é猫\xF0\x9F\x98\x80/\"\\\b\f\n\r\t"))},
        {"\"\xE7\x8C\xAB\xF0\x9F\x98\x80\"", JsonValue(QString::fromUtf8("猫\xF0\x9F\x98\x80"))},
        {R"({"b": 1, "a": [2, {"c": null}], "b": 3})",
         obj({{"b", JsonValue::number("1")},
              {"a", arr({JsonValue::number("2"), obj({{"c", JsonValue()}})})},
              {"b", JsonValue::number("3")}})},
        {"[]", arr({})},
        {"{ }", obj({})},
    };
    for (const Case& c : cases) {
        const std::optional<JsonValue> value = parseJson(c.text);
        ASSERT_TRUE(value.has_value()) << c.text.toStdString();
        EXPECT_TRUE(*value == c.expected) << c.text.toStdString();
    }
}

TEST(JsonReader, KeepsBigTaskIdentifiersDigitForDigit)
{
    const auto value = parseJson(R"({"data": {"taskId": 18446744073709551617123, "n": -12}})");
    ASSERT_TRUE(value.has_value());
    const JsonValue* data = value->member(u"data");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->member(u"taskId"), nullptr);
    EXPECT_EQ(data->member(u"taskId")->numberText(), "18446744073709551617123");
    EXPECT_EQ(writeJsonBody(*data->member(u"taskId")), "18446744073709551617123");
    EXPECT_EQ(data->member(u"n")->numberText(), "-12");
    EXPECT_EQ(data->member(u"absent"), nullptr);
    EXPECT_EQ(data->at(0), nullptr) << "an object has no items";
    const auto list = parseJson("[1, 2]");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->at(1)->numberText(), "2");
    EXPECT_EQ(list->at(2), nullptr);
    EXPECT_EQ(list->member(u"x"), nullptr) << "an array has no members";
}

TEST(JsonReader, RejectsInvalidDocuments)
{
    const QByteArray cases[] = {
        "",
        "   ",
        "nul",
        "True",
        "[1, 2,]",
        "{\"a\": 1,}",
        "{\"a\" 1}",
        "{a: 1}",
        "{'a': 1}",
        "[1 2]",
        "[1] x",
        "{} {}",
        "01",
        "-",
        "+1",
        "1.",
        ".5",
        "1e",
        "0x10",
        "NaN",
        "Infinity",
        "\"unterminated",
        "\"tab\tinside\"",
        "\"newline\ninside\"",
        "\"bad escape \\x\"",
        "\"short \\u12\"",
        "\"lone high \\ud83d\"",
        "\"lone high then text \\ud83dx\"",
        "\"lone low \\ude00\"",
        "\"high then non-low \\ud83d\\u0041\"",
        "\"\xC3\"",             // truncated UTF-8
        "\"\xC0\xAF\"",         // overlong solidus
        "\"\xED\xA0\x80\"",     // UTF-8 encoded surrogate
        "\"\xF4\x90\x80\x80\"", // beyond U+10FFFF
        "\"\xFF\"",
        "\xEF\xBB\xBF{}", // byte-order mark
        QByteArray("[1]\0", 4),
    };
    for (const QByteArray& text : cases) {
        EXPECT_FALSE(parseJson(text).has_value()) << std::string(text.constData(), text.size());
    }
}

TEST(JsonReader, LimitsDepth)
{
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    EXPECT_TRUE(parseJson(nested(256)).has_value());
    EXPECT_FALSE(parseJson(nested(257)).has_value());
    EXPECT_FALSE(parseJson(nested(100000)).has_value()) << "must fail, not exhaust the stack";
    QByteArray objects;
    for (int i = 0; i < 300; ++i) {
        objects += "{\"a\":";
    }
    objects += "1" + QByteArray(300, '}');
    EXPECT_FALSE(parseJson(objects).has_value());
}

} // namespace
} // namespace qm::net
