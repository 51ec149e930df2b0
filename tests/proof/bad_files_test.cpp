// SPDX-License-Identifier: GPL-3.0-or-later
// Bad files against every local tool and every save step: each gets a clear error (a reason for
// the status line or a message box), and no file of the user's is changed, removed, or joined by
// a half-written result.

#include "cutout/handlers.h"
#include "failures/failure.h"
#include "proof/folder_state.h"
#include "support/catalogue_forms.h"
#include "support/fake_platform.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace qm::test {
namespace {

HandlerTable allHandlers()
{
    return qm::test::catalogueForms();
}

QByteArray transparentPng(int width = 40, int height = 30)
{
    QImage image = gradientImage(width, height, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(10, 20, 30, 0));
    return encode(image, "PNG");
}

// The bad inputs, each made inside the test's folder under a name like a picture's.
struct BadInput
{
    const char* what;
    QString name;
    std::function<void(const QString& path)> make;
};

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const std::vector<BadInput>& badInputs()
{
    static const std::vector<BadInput> inputs = {
        {"zero-byte file", QStringLiteral("empty.png"),
         [](const QString& p) { writeBytes(p, {}); }},
        {"truncated PNG", QStringLiteral("half.png"),
         [](const QString& p) {
             const QByteArray whole = encode(gradientImage(64, 64), "PNG");
             writeBytes(p, whole.left(whole.size() / 2));
         }},
        {"truncated JPEG", QStringLiteral("half.jpg"),
         [](const QString& p) {
             // Cut inside the entropy-coded data, past the headers: the decoder gets far enough
             // to make a picture, grey where the data ended.
             const QByteArray whole = encode(gradientImage(256, 256), "JPG", 90);
             writeBytes(p, whole.left(whole.size() * 3 / 4));
         }},
        {"directory named like a picture", QStringLiteral("folder.png"),
         [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
        {"not a picture", QStringLiteral("notes.png"),
         [](const QString& p) { writeBytes(p, "shopping list: eggs, milk\n"); }},
        {"PNG claiming 100000 x 100000", QStringLiteral("huge.png"),
         [](const QString& p) { writeBytes(p, pngClaiming(100000, 100000)); }},
        {"file removed after it was chosen", QStringLiteral("gone.png"), [](const QString&) {}},
    };
    return inputs;
}

// A file of the user's, and a good picture under an awkward name, beside every bad input.
const QString kKeep = QStringLiteral("keep.png");
const QString kAwkward = QStringLiteral("my cat.v2.final 猫.png");

struct Bench
{
    Bench() : t(QString::fromLatin1(platform.baseUrl()))
    {
        platform.serveTokens();
        const QByteArray result = transparentPng(4, 4);
        platform.handle("/rest/2.0/image-process/v1/dehaze", [result](const RecordedRequest&) {
            return ScriptedReply::json("{\"image\": \"" + result.toBase64() + "\"}");
        });
        platform.handle("/rest/2.0/image-classify/v1/animal", [](const RecordedRequest&) {
            return ScriptedReply::json(R"({"result": [{"name": "cat"}]})");
        });
        platform.handle("/v1.0/removebg", [result](const RecordedRequest&) {
            ScriptedReply r;
            r.contentType = "image/png";
            r.body = result;
            return r;
        });
        writeBytes(t.path(kKeep), transparentPng());
        writeBytes(t.path(kAwkward), transparentPng());
        t.entries.setText(Entry::Rows, QStringLiteral("2"));
        t.entries.setText(Entry::Columns, QStringLiteral("3"));
    }

    // Presses a button as the dispatcher does; the failure's reason, if any.
    std::optional<QString> press(const QString& handler)
    {
        try {
            handlers.value(handler)(*t.wb);
            return std::nullopt;
        } catch (const Failure& f) {
            return f.reason();
        }
    }

    // A reason for the status line, or a message box after the opening one.
    bool toldWhy(const std::optional<QString>& failed, std::size_t openingBoxes) const
    {
        return (failed && !failed->isEmpty()) || t.desktop.messages.size() > openingBoxes;
    }

    // Presses a button that must refuse: it says why, and writes, removes and opens nothing.
    void expectRefusal(const QString& handler, std::size_t openingBoxes)
    {
        const auto before = folderState(t.dir.path());
        const std::optional<QString> failed = press(handler);
        EXPECT_TRUE(toldWhy(failed, openingBoxes));
        EXPECT_EQ(folderState(t.dir.path()), before);
        EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    }

    FakePlatform platform;
    TestWorkbench t;
    HandlerTable handlers = allHandlers();
};

// The entries of the folder that were not there before, once every earlier one is found unchanged.
QMap<QString, QByteArray> writtenSince(const QMap<QString, QByteArray>& before,
                                       const QString& folder)
{
    auto after = folderState(folder);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        after.remove(it.key());
    }
    return after;
}

// What a tool does with the current picture, and how many boxes it opens with.
struct PictureTool
{
    const char* handler;
    std::size_t openingBoxes;
    // Dialog answers for a run (the current picture is already chosen).
    std::function<void(Bench&)> answers;
};

const std::vector<PictureTool>& pictureTools()
{
    static const std::vector<PictureTool> tools = {
        {"zhuan90du", 0, [](Bench&) {}},
        {"zhuan90duni", 0, [](Bench&) {}},
        {"cutimgla", 1,
         [](Bench& b) {
             QDir().mkpath(b.t.path(QStringLiteral("pieces")));
             b.t.desktop.folderAnswers = {b.t.path(QStringLiteral("pieces"))};
         }},
        {"zdy_bg", 1,
         [](Bench& b) {
             b.t.desktop.openAnswers = {b.t.path(kKeep)};
             b.t.desktop.saveAnswers = {b.t.path(QStringLiteral("mixed.jpg"))};
         }},
    };
    return tools;
}

TEST(BadFiles, EveryPictureToolRefusesEveryBadPictureClearlyAndLosesNothing)
{
    int tried = 0;
    for (const PictureTool& tool : pictureTools()) {
        for (const BadInput& input : badInputs()) {
            SCOPED_TRACE(std::string(tool.handler) + " on " + input.what);
            ++tried;
            Bench b;
            const QString path = b.t.path(input.name);
            input.make(path);
            b.t.choose(path);
            tool.answers(b);
            b.expectRefusal(QString::fromLatin1(tool.handler), tool.openingBoxes);
        }
    }
    std::printf("bad pictures: %d tool runs\n", tried);
}

TEST(BadFiles, BadBackgroundsAreRefusedClearly)
{
    for (const BadInput& input : badInputs()) {
        SCOPED_TRACE(input.what);
        Bench b;
        const QString path = b.t.path(input.name);
        input.make(path);
        b.t.choose(b.t.path(kKeep));
        b.t.desktop.openAnswers = {path};
        b.t.desktop.saveAnswers = {b.t.path(QStringLiteral("mixed.jpg"))};
        b.expectRefusal(QStringLiteral("zdy_bg"), 1);
    }
}

TEST(BadFiles, AnAwkwardNameWorksInEveryPictureTool)
{
    for (const PictureTool& tool : pictureTools()) {
        SCOPED_TRACE(tool.handler);
        Bench b;
        b.t.choose(b.t.path(kAwkward));
        tool.answers(b);
        const auto before = folderState(b.t.dir.path());
        const std::optional<QString> failed = b.press(QString::fromLatin1(tool.handler));
        ASSERT_FALSE(failed) << failed->toStdString();
        const auto after = writtenSince(before, b.t.dir.path());
        EXPECT_FALSE(after.isEmpty()) << "no result written";
        for (const QString& name : after.keys()) {
            EXPECT_TRUE(name.contains(QStringLiteral("my cat.v2.final 猫")) ||
                        name.startsWith(QStringLiteral("pieces/")) ||
                        name == QStringLiteral("mixed.jpg"))
                << name.toStdString();
        }
    }
}

TEST(BadFiles, TheFolderToolsConvertTheGoodAndNameTheBad)
{
    Bench b;
    for (const BadInput& input : badInputs()) {
        input.make(b.t.path(input.name));
    }
    // The PNG tool takes *.png only; the truncated JPEG joins as a PNG by name.
    writeBytes(b.t.path(QStringLiteral("half-jpeg.png")),
               encode(gradientImage(64, 64), "JPG", 90).left(300));
    b.t.desktop.folderAnswers = {b.t.dir.path()};
    const auto before = folderState(b.t.dir.path());
    ASSERT_FALSE(b.press(QStringLiteral("xuduopng2jpg")));
    ASSERT_EQ(b.t.desktop.messages.size(), 2u);
    const QString report = b.t.desktop.messages[1].details;
    for (const QString& bad :
         {QStringLiteral("empty.png"), QStringLiteral("half.png"), QStringLiteral("notes.png"),
          QStringLiteral("huge.png"), QStringLiteral("half-jpeg.png")}) {
        EXPECT_TRUE(report.contains(bad)) << bad.toStdString() << " not named in\n"
                                          << report.toStdString();
    }
    const auto after = writtenSince(before, b.t.dir.path());
    // Only the good pictures became JPEGs; no bad one left a partial output.
    EXPECT_EQ(QStringList(after.keys()),
              QStringList({QStringLiteral("keep.jpg"), QStringLiteral("my cat.v2.final 猫.jpg")}));
}

TEST(BadFiles, StitchingRefusesAFolderWithABadJpegAndWritesNothing)
{
    for (const BadInput& input : badInputs()) {
        SCOPED_TRACE(input.what);
        Bench b;
        const QString folder = b.t.path(QStringLiteral("strip"));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeBytes(folder + QStringLiteral("/a.jpg"), encode(gradientImage(20, 10), "JPG", 90));
        // The same bad content under a JPEG name.
        input.make(folder + QStringLiteral("/b ") + input.name + QStringLiteral(".jpg"));
        b.t.desktop.folderAnswers = {folder};
        if (QString(input.what) == QStringLiteral("file removed after it was chosen") ||
            QString(input.what) == QStringLiteral("directory named like a picture")) {
            // No file among the pictures: the one good picture is stitched, which must not fail.
            b.press(QStringLiteral("pinjiezx"));
            continue;
        }
        b.expectRefusal(QStringLiteral("pinjiezx"), 1);
    }
}

// Places a save cannot write to. Tests run as root, where a read-only folder still takes files;
// that row checks itself and is skipped there.
struct BadPlace
{
    const char* what;
    std::function<QString(Bench&)> make; // the path the user "chooses"
};

const std::vector<BadPlace>& badPlaces()
{
    static const std::vector<BadPlace> places = {
        {"a folder that does not exist",
         [](Bench& b) { return b.t.path(QStringLiteral("no such folder/out.png")); }},
        {"a folder that is a regular file",
         [](Bench& b) { return b.t.path(kKeep + QStringLiteral("/out.png")); }},
        {"a name taken by a folder",
         [](Bench& b) {
             QDir().mkpath(b.t.path(QStringLiteral("taken.png")));
             return b.t.path(QStringLiteral("taken.png"));
         }},
        {"a read-only folder",
         [](Bench& b) {
             const QString folder = b.t.path(QStringLiteral("locked"));
             QDir().mkpath(folder);
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
             return folder + QStringLiteral("/out.png");
         }},
    };
    return places;
}

bool readOnlyFoldersHold()
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(dir.filePath(QStringLiteral("probe")));
    const bool written = probe.open(QIODevice::WriteOnly);
    probe.remove();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return !written;
}

TEST(BadFiles, EverySaveStepRefusesAPlaceItCannotWrite)
{
    struct SaveStep
    {
        const char* handler;
        std::size_t openingBoxes;
        bool chosenFolder; // the place is a folder chosen for the output, not a file name
    };
    const SaveStep steps[] = {
        {"quwu", 0, false},   {"sgkoutu", 0, false}, {"shadongwu", 0, false},
        {"zdy_bg", 1, false}, {"cutimgla", 1, true},
    };
    int tried = 0;
    for (const SaveStep& step : steps) {
        for (const BadPlace& place : badPlaces()) {
            SCOPED_TRACE(std::string(step.handler) + " into " + place.what);
            if (QString(place.what) == QStringLiteral("a read-only folder") &&
                !readOnlyFoldersHold()) {
                std::printf("skipped (running as root): %s into %s\n", step.handler, place.what);
                continue;
            }
            if (step.chosenFolder &&
                QString(place.what) == QStringLiteral("a name taken by a folder")) {
                continue; // a chosen folder is a folder by its nature
            }
            ++tried;
            Bench b;
            b.t.choose(b.t.path(kKeep));
            QString target = place.make(b);
            if (step.chosenFolder) {
                target = QFileInfo(target).path();
                b.t.desktop.folderAnswers = {target};
            } else {
                b.t.desktop.saveAnswers = {target};
                b.t.desktop.openAnswers = {b.t.path(kAwkward)};
            }
            b.expectRefusal(QString::fromLatin1(step.handler), step.openingBoxes);
        }
    }
    std::printf("bad places: %d save runs\n", tried);
}

} // namespace
} // namespace qm::test
