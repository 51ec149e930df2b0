// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/form_encoding.h"
#include "net/multipart.h"

#include <gtest/gtest.h>

namespace qm::net {
namespace {

TEST(FormEncoding, EscapesEveryByteButTheUnreservedOnes)
{
    struct Case
    {
        QByteArray value;
        QByteArray expected;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09_.-~", "AZaz09_.-~"},
        {"iVBOR+w0/KGgo=", "iVBOR%2Bw0%2FKGgo%3D"},
        {"a b  c", "a+b++c"},
        {"图像", "%E5%9B%BE%E5%83%8F"},
        {"&=%+?#!*'()", "%26%3D%25%2B%3F%23%21%2A%27%28%29"},
        {QByteArray("\0\x01\x7F\x80\xFF", 5), "%00%01%7F%80%FF"},
    };
    for (const Case& c : cases) {
        QByteArray out = "prefix:";
        appendFormEncoded(out, c.value);
        EXPECT_EQ(out.toStdString(), ("prefix:" + c.expected).toStdString());
    }
}

TEST(FormEncoding, CoversAllByteValues)
{
    QByteArray all;
    for (int c = 0; c < 256; ++c) {
        all.append(static_cast<char>(c));
    }
    QByteArray out;
    appendFormEncoded(out, all);
    // Decoding back gives every byte again, and the hex is upper case.
    EXPECT_EQ(QByteArray::fromPercentEncoding(QByteArray(out).replace('+', "%20")), all);
    for (qsizetype i = out.indexOf('%'); i >= 0; i = out.indexOf('%', i + 1)) {
        ASSERT_LE(i + 2, out.size() - 1);
        EXPECT_TRUE(QByteArrayView("0123456789ABCDEF").contains(out[i + 1]) &&
                    QByteArrayView("0123456789ABCDEF").contains(out[i + 2]))
            << out.mid(i, 3).toStdString();
    }
    EXPECT_EQ(out.size(), 66 + 1 + (256 - 66 - 1) * 3);
}

TEST(FormEncoding, JoinsFieldsInOrder)
{
    EXPECT_EQ(encodeForm({}), "");
    EXPECT_EQ(encodeForm({{"image", "ab+/="}}), "image=ab%2B%2F%3D");
    EXPECT_EQ(encodeForm({{"image", "x y"}, {"option", "图"}, {"a b", ""}}),
              "image=x+y&option=%E5%9B%BE&a+b=");
}

TEST(Multipart, WritesTextAndFileParts)
{
    const MultipartBody body =
        encodeMultipart({{"size", "auto", {}, {}},
                         {"image_file", QByteArray("\x89PNG\r\n\0", 7), "cat.png", "image/png"}},
                        "XyZ");
    EXPECT_EQ(body.contentType, "multipart/form-data; boundary=XyZ");
    const QByteArray expected = "--XyZ\r\n"
                                "Content-Disposition: form-data; name=\"size\"\r\n"
                                "\r\n"
                                "auto\r\n"
                                "--XyZ\r\n"
                                "Content-Disposition: form-data; name=\"image_file\"; "
                                "filename=\"cat.png\"\r\n"
                                "Content-Type: image/png\r\n"
                                "\r\n" +
                                QByteArray("\x89PNG\r\n\0", 7) +
                                "\r\n"
                                "--XyZ--\r\n";
    EXPECT_EQ(body.body, expected);
}

TEST(Multipart, EscapesFileNamesAndAvoidsBoundaryClashes)
{
    const MultipartBody escaped = encodeMultipart({{"f", "data", "a\"b\r\nc.png", {}}}, "B");
    EXPECT_TRUE(escaped.body.contains("filename=\"a%22b%0D%0Ac.png\"\r\n"
                                      "Content-Type: application/octet-stream\r\n"));

    const MultipartBody clash = encodeMultipart({{"f", "--XyZ inside", {}, {}}}, "XyZ");
    EXPECT_NE(clash.contentType, "multipart/form-data; boundary=XyZ");
    const QByteArray boundary = clash.contentType.mid(clash.contentType.indexOf('=') + 1);
    EXPECT_FALSE(QByteArray("--XyZ inside").contains(boundary));
    EXPECT_TRUE(clash.body.startsWith("--" + boundary + "\r\n"));

    const MultipartBody a = encodeMultipart({{"f", "x", {}, {}}});
    const MultipartBody b = encodeMultipart({{"f", "x", {}, {}}});
    EXPECT_NE(a.contentType, b.contentType) << "boundaries are random";
    EXPECT_GE(a.contentType.size(), QByteArray("multipart/form-data; boundary=").size() + 30);
}

} // namespace
} // namespace qm::net
