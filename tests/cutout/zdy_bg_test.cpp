// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/composite.h"
#include "cutout/cutout_faults.h"
#include "cutout/handlers.h"
#include "failures/failure.h"
#include "support/ask_then_run.h"
#include "support/pictures.h"
#include "support/png_bytes.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace qm::cutout {
namespace {

using test::pngBytes;
using test::PngLayout;
using test::TestWorkbench;

const QString kIntroTitle = QStringLiteral("注意");
const QString kIntroText =
    QStringLiteral("已经选择图片（透明），现在选择背景，输出混合图层画面。.");
constexpr QRgb kBackground = 0xff5aa0dc;

// A CMYK JPEG of 2 x 2 pixels: four bands, none of them alpha.
const unsigned char kCmykJpeg[] = {
    0xff, 0xd8, 0xff, 0xee, 0x00, 0x0e, 0x41, 0x64, 0x6f, 0x62, 0x65, 0x00, 0x64, 0x00, 0x00, 0x00,
    0x00, 0x02, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03, 0x03, 0x03,
    0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0a, 0x07, 0x07, 0x06,
    0x08, 0x0c, 0x0a, 0x0c, 0x0c, 0x0b, 0x0a, 0x0b, 0x0b, 0x0d, 0x0e, 0x12, 0x10, 0x0d, 0x0e, 0x11,
    0x0e, 0x0b, 0x0b, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0c, 0x0f, 0x17, 0x18,
    0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x03, 0x04, 0x04, 0x05,
    0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0d, 0x0b, 0x0d, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xff, 0xc0, 0x00, 0x14,
    0x08, 0x00, 0x02, 0x00, 0x02, 0x04, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0x04,
    0x11, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff,
    0xc4, 0x00, 0x14, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0e, 0x04,
    0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x04, 0x00, 0x00, 0x3f, 0x00, 0x7a, 0x0e, 0x18, 0xaa, 0xa6,
    0xff, 0xd9,
};

const QByteArray kRedGreen("\xff\x00\x00\x00\xff\x00", 6);

struct KindRow
{
    const char* name;
    QByteArray foreground;
    bool accepted;
    QRgb opaquePixel; // accepted: what pixel (0, 0) shows; pixel (1, 0) is transparent
};

// Two pixels: the first opaque, the second transparent wherever the kind allows transparency.
std::vector<KindRow> kindRows()
{
    return {
        {"RGBA", pngBytes({2, 1, 6, QByteArray("\xff\x00\x00\xff\x00\xff\x00\x00", 8)}), true,
         qRgb(255, 0, 0)},
        {"grey with alpha", pngBytes({2, 1, 4, QByteArray("\xc8\xff\x32\x00", 4)}), true,
         qRgb(200, 200, 200)},
        {"palette with a transparent entry",
         pngBytes({2, 1, 3, QByteArray("\x00\x01", 2), kRedGreen, QByteArray("\xff\x00", 2)}), true,
         qRgb(255, 0, 0)},
        {"RGB with a transparent key colour",
         pngBytes({2, 1, 2, kRedGreen, {}, QByteArray("\x00\x00\x00\xff\x00\x00", 6)}), true,
         qRgb(255, 0, 0)},
        {"RGB", pngBytes({2, 1, 2, kRedGreen}), false, 0},
        {"grey", pngBytes({2, 1, 0, QByteArray("\x10\x20", 2)}), false, 0},
        {"palette without tRNS", pngBytes({2, 1, 3, QByteArray("\x00\x01", 2), kRedGreen}), false,
         0},
        {"palette whose tRNS is all opaque",
         pngBytes({2, 1, 3, QByteArray("\x00\x01", 2), kRedGreen, QByteArray("\xff\xff", 2)}),
         false, 0},
        {"JPEG", test::encode(test::solidImage(2, 1, Qt::red), "jpeg"), false, 0},
        {"CMYK JPEG", QByteArray(reinterpret_cast<const char*>(kCmykJpeg), sizeof(kCmykJpeg)),
         false, 0},
    };
}

QImage readBack(const QString& path, QByteArray* format = nullptr)
{
    QImageReader reader(path);
    if (format) {
        *format = reader.format();
    }
    return reader.read();
}

TEST(ZdyBg, ForegroundKindsAcceptedByTheirTransparencyRefusedBeforeTheDialogs)
{
    for (const KindRow& row : kindRows()) {
        SCOPED_TRACE(row.name);
        TestWorkbench t;
        t.choose(t.writeFile(QStringLiteral("fg.picture"), row.foreground));
        const QString bg = t.writeFile(QStringLiteral("bg.png"),
                                       test::encode(test::solidImage(2, 1, kBackground), "png"));
        t.desktop.openAnswers << bg;
        t.desktop.saveAnswers << t.path(QStringLiteral("out.png"));

        test::askThenRun(*t.wb, customBackgroundAsks(), customBackground);

        if (!row.accepted) {
            ASSERT_EQ(t.desktop.messages.size(), 2u);
            EXPECT_EQ(t.desktop.messages[1].title, QStringLiteral("注意"));
            EXPECT_EQ(t.desktop.messages[1].text, cutout::needsTransparency().reason());
            EXPECT_TRUE(t.desktop.openTitles.isEmpty());
            EXPECT_TRUE(t.desktop.saveDialogs.empty());
            EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("out.png"))));
            EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
            continue;
        }
        ASSERT_EQ(t.desktop.messages.size(), 1u);
        ASSERT_EQ(t.desktop.openedPaths, QStringList{t.path(QStringLiteral("out.png"))});
        const QImage out = readBack(t.path(QStringLiteral("out.png")));
        ASSERT_EQ(out.size(), QSize(2, 1));
        EXPECT_EQ(out.pixel(0, 0), row.opaquePixel);
        EXPECT_EQ(out.pixel(1, 0), kBackground) << "the mask must come from the file's alpha";
    }
}

TEST(ZdyBg, AFileThatIsNoPictureEndsBeforeTheDialogs)
{
    TestWorkbench t;
    t.choose(t.writeFile(QStringLiteral("notes.png"), "just some text"));
    t.desktop.openAnswers << t.path(QStringLiteral("bg.png"));
    EXPECT_THROW(test::askThenRun(*t.wb, customBackgroundAsks(), customBackground), Failure);
    EXPECT_TRUE(t.desktop.openTitles.isEmpty());
    EXPECT_TRUE(t.desktop.saveDialogs.empty());
}

TEST(ZdyBg, AsksForTheBackgroundThenTheNameAndOpensTheJpegAtOnce)
{
    TestWorkbench t;
    t.choose(t.writeFile(
        QStringLiteral("cat.png"),
        test::encode(test::solidImage(4, 2, QColor(0, 0, 0, 0), QImage::Format_ARGB32), "png")));
    const QString bg = t.writeFile(QStringLiteral("bg.png"),
                                   test::encode(test::solidImage(8, 4, kBackground), "png"));
    t.desktop.openAnswers << bg;
    t.desktop.saveAnswers << t.path(QStringLiteral("result")); // typed without an extension

    test::askThenRun(*t.wb, customBackgroundAsks(), customBackground);

    const QString written = t.path(QStringLiteral("result.jpg"));
    EXPECT_EQ(t.desktop.log(), (QStringList{
                                   QStringLiteral("message %1: %2").arg(kIntroTitle, kIntroText),
                                   QStringLiteral("open-dialog %1").arg(bg),
                                   QStringLiteral("save-dialog cat-混合后.jpg"),
                                   QStringLiteral("open %1").arg(written),
                               }));
    ASSERT_EQ(t.desktop.saveDialogs.size(), 1u);
    EXPECT_EQ(t.desktop.saveDialogs[0].title, QString());
    EXPECT_EQ(t.desktop.saveDialogs[0].defaultSuffix, QStringLiteral("jpg"));
    EXPECT_EQ(t.desktop.saveDialogs[0].kind, DialogKind::Composite);
    EXPECT_EQ(t.desktop.openTitles, QStringList{QString()});
    EXPECT_EQ(t.desktop.openKinds, std::vector<DialogKind>{DialogKind::Background});
    EXPECT_TRUE(t.desktop.pauses.empty());
    QByteArray format;
    const QImage out = readBack(written, &format);
    EXPECT_EQ(format, "jpeg");
    EXPECT_EQ(out.size(), QSize(4, 2));
}

TEST(ZdyBg, CancellingEitherDialogEndsWithNothingWritten)
{
    for (const bool chooseBackground : {false, true}) {
        SCOPED_TRACE(chooseBackground ? "save dialog cancelled" : "open dialog cancelled");
        TestWorkbench t;
        t.choose(t.writeFile(
            QStringLiteral("cat.png"),
            test::encode(test::solidImage(2, 2, QColor(0, 0, 0, 0), QImage::Format_ARGB32),
                         "png")));
        if (chooseBackground) {
            // A background that cannot be read: only reading it would fail, so a Failure
            // naming it would show that work went on after the cancel.
            t.desktop.openAnswers << t.writeFile(QStringLiteral("bg.png"), "not a picture");
        }
        const QStringList before = QDir(t.dir.path()).entryList(QDir::Files);
        // A cancel is how the run ends, not a failure of it.
        EXPECT_NO_THROW(test::askThenRun(*t.wb, customBackgroundAsks(), customBackground));
        EXPECT_EQ(t.wb->outcome.cancelled,
                  chooseBackground ? DialogKind::Composite : DialogKind::Background);
        EXPECT_EQ(t.desktop.saveDialogs.size(), chooseBackground ? 1u : 0u);
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), before);
        EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    }
}

TEST(ZdyBg, AnUnreadableBackgroundLeavesTheChosenFileUntouched)
{
    TestWorkbench t;
    t.choose(t.writeFile(
        QStringLiteral("cat.png"),
        test::encode(test::solidImage(2, 2, QColor(0, 0, 0, 0), QImage::Format_ARGB32), "png")));
    t.desktop.openAnswers << t.writeFile(QStringLiteral("bg.jpg"), "not a picture");
    const QString existing = t.writeFile(QStringLiteral("keep.jpg"), "the user's own file");
    t.desktop.saveAnswers << existing;

    EXPECT_THROW(test::askThenRun(*t.wb, customBackgroundAsks(), customBackground), Failure);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own file"));
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
}

TEST(ZdyBg, WithoutACurrentPictureEndsAfterTheNoticeBeforeAnyDialog)
{
    TestWorkbench t;
    EXPECT_THROW(test::askThenRun(*t.wb, customBackgroundAsks(), customBackground), Failure);
    EXPECT_EQ(t.desktop.log(),
              QStringList{QStringLiteral("message %1: %2").arg(kIntroTitle, kIntroText)});
}

} // namespace
} // namespace qm::cutout
