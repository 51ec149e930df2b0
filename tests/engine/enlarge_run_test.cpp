// SPDX-License-Identifier: GPL-3.0-or-later
// 无损放大's local form as a press runs it: the network the setting and the picture choose, the
// picture's layout kept, a stop that leaves nothing, and a plain way out without the networks.
#include "core/catalogue.h"
#include "core/operation_run.h"
#include "engine/local_engine.h"
#include "support/cutout_model.h"
#include "support/enlarge_model.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::engine {
namespace {

// Points the program at a folder of networks for one test.
struct ModelFolder
{
    explicit ModelFolder(const QString& folder)
    {
        qputenv("QUILLMERE_ENLARGE_MODELS", QDir::toNativeSeparators(folder).toLocal8Bit());
    }
    ~ModelFolder() { qunsetenv("QUILLMERE_ENLARGE_MODELS"); }
    ModelFolder(const ModelFolder&) = delete;
    ModelFolder& operator=(const ModelFolder&) = delete;
};

struct EnlargeRun : ::testing::Test
{
    test::TestWorkbench t;
    QString result = t.path(QStringLiteral("result.png"));

    void choose(const QImage& picture, const char* name, const char* format)
    {
        const QString path = t.path(QString::fromLatin1(name));
        test::writePicture(path, picture, format);
        t.choose(path);
        t.desktop.saveAnswers = {result};
    }
    void run()
    {
        const core::Operation& operation = *core::operationNamed(QStringLiteral("Wusunfangda"));
        core::runForm(*t.wb, operation, Form::Local);
    }
    QStringList files() const { return QDir(t.dir.path()).entryList(QDir::Files); }
};

TEST_F(EnlargeRun, WithoutTheNetworksItSaysHowToGetThemAndPlainStillWorks)
{
    QTemporaryDir empty;
    ModelFolder models(empty.path());
    choose(test::gradientImage(40, 30), "cat.png", "png");
    const QStringList before = files();
    for (const char* choice : {"", "quality", "fast"}) {
        SCOPED_TRACE(choice);
        t.settings.enlarge = QString::fromLatin1(choice);
        try {
            run();
            ADD_FAILURE() << "enlarged without a network";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.reason().contains(QStringLiteral("quillmere-enlarge-model")) ||
                        f.reason().contains(QStringLiteral("放大模型”组件")))
                << f.reason().toStdString();
            EXPECT_TRUE(f.reason().contains(QStringLiteral("plain"))) << f.reason().toStdString();
        }
        EXPECT_TRUE(t.desktop.saveDialogs.empty());
        EXPECT_EQ(files(), before);
    }
    t.settings.enlarge = QStringLiteral("plain");
    run();
    EXPECT_EQ(QImage(result).size(), QSize(80, 60));
    EXPECT_EQ(t.desktop.saveDialogs.at(0).initialName, u"cat-无损放大-本地.png");

    t.settings.enlarge = QStringLiteral("best");
    EXPECT_THROW(run(), Failure);
}

TEST_F(EnlargeRun, TheNetworkKeepsTheLayoutAndSaysWhatItDid)
{
    QM_SKIP_WITHOUT_ENLARGE_MODELS();
    ModelFolder models(test::enlargeModels());
    const struct
    {
        const char* name;
        const char* format;
        QImage picture;
        const char* setting;
        const char* says;
        QImage::Format expected;
    } cases[] = {
        {"photo.jpg", "jpg", test::gradientImage(40, 30), "", "去除 JPEG 压缩痕迹",
         QImage::Format_RGB32},
        {"photo.png", "png", test::gradientImage(40, 30), "quality", "神经网络模型在本机放大两倍）",
         QImage::Format_RGB32},
        {"grey.png", "png", test::gradientImage(41, 29).convertToFormat(QImage::Format_Grayscale8),
         "fast", "快速神经网络", QImage::Format_Grayscale8},
        {"glass.png", "png",
         test::solidImage(40, 30, QColor(20, 200, 90, 100), QImage::Format_ARGB32), "fast",
         "快速神经网络", QImage::Format_ARGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(result);
        t.desktop.saveDialogs.clear();
        t.settings.enlarge = QString::fromLatin1(c.setting);
        choose(c.picture, c.name, c.format);
        run();
        const QImage big(result);
        EXPECT_EQ(big.size(), c.picture.size() * 2);
        EXPECT_EQ(big.format(), c.expected);
        if (c.expected == QImage::Format_ARGB32) {
            EXPECT_EQ(qAlpha(big.pixel(40, 30)), 100);
        }
        EXPECT_TRUE(t.desktop.statuses.last().contains(QString::fromUtf8(c.says)))
            << t.desktop.statuses.last().toStdString();
    }
}

TEST_F(EnlargeRun, AStoppedNetworkWritesNothing)
{
    QM_SKIP_WITHOUT_ENLARGE_MODELS();
    ModelFolder models(test::enlargeModels());
    // Several tiles' work, so the stop button shows and the stop lands between tiles.
    choose(test::gradientImage(700, 500), "cat.png", "png");
    t.settings.enlarge = QStringLiteral("fast");
    const QStringList before = files();
    t.desktop.stopProgressAt = 0;
    // Where to save is asked first; a stopped run writes nothing there.
    EXPECT_THROW(run(), StoppedRun);
    EXPECT_FALSE(t.desktop.progressLabels.isEmpty()) << "the stop button was never shown";
    EXPECT_EQ(t.desktop.saveDialogs.size(), 1u);
    EXPECT_TRUE(t.desktop.openedPaths.isEmpty());
    EXPECT_EQ(files(), before);
}

} // namespace
} // namespace qm::engine
