#include "support/picture_files.h"
#include "support/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

// The installed program as a script runs it: no display, no credential store, a settings file
// of its own that starts empty.
struct Cli : ::testing::Test
{
    QTemporaryDir dir;

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& arguments, const QByteArray& settings = {},
            const QString& cutoutModel = {})
    {
        const QString config = dir.filePath(QStringLiteral("quillmere.ini"));
        if (!settings.isEmpty()) {
            QFile file(config);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys()) {
            if (name.startsWith(u"QUILLMERE_") || name == u"DISPLAY" ||
                name == u"WAYLAND_DISPLAY" || name == u"QT_QPA_PLATFORM") {
                env.remove(name);
            }
        }
        env.insert(QStringLiteral("QUILLMERE_CONFIG"), config);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        // Always named, so a model installed on the machine never decides a test.
        env.insert(QStringLiteral("QUILLMERE_CUTOUT_MODEL"),
                   cutoutModel.isEmpty() ? dir.filePath(QStringLiteral("no-model.onnx"))
                                         : cutoutModel);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(QM_PROGRAM), arguments);
        // A cut-out runs a network of 176 MB per file; the other commands take a moment.
        EXPECT_TRUE(process.waitForFinished(240000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QString picture(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::writePicture(path, test::gradientImage(48, 32), "png");
        return path;
    }
};

TEST_F(Cli, AppliesLocalEffectsWithoutKeysOneLinePerFile)
{
    const QString a = picture("a.png");
    const QString b = picture("b.png");
    const QString out = dir.filePath(QStringLiteral("out"));
    Run r = run({"apply", "dehaze", a, b, "-o", out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("成功：")), 2) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("本地处理")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/a-图像去雾-本地.png")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/b-图像去雾-本地.png")));

    // A second run keeps the first results and writes beside them, still saying which engine.
    r = run({"apply", "quwu", a, "-o", out});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("本地处理"))) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/a-图像去雾-本地 (2).png")));

    // Every local effect, beside its source by default.
    for (const char* effect :
         {"denoise", "colour", "sharpen", "enlarge", "pencil", "cartoon", "docclean"}) {
        SCOPED_TRACE(effect);
        r = run({"apply", effect, a, "--engine", "local"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    r = run({"apply", "inpaint", a, "--region", "4,4,20,20"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("a-区域去除-本地.png"))));
}

TEST_F(Cli, ExitStatusTellsWhetherEveryFileSucceeded)
{
    const QString good = picture("good.png");
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const struct
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* stderrSays;
    } cases[] = {
        {"one file missing", {"apply", "sharpen", good, missing}, 1, "missing.png"},
        {"platform-only effect without keys", {"apply", "colourize", good}, 1, "bdhost"},
        {"cloud asked for without keys",
         {"apply", "dehaze", good, "--engine", "cloud"},
         1,
         "bdhost"},
        {"strength out of range", {"apply", "denoise", good, "--strength", "500"}, 1, "50 到 200"},
        {"unknown effect", {"apply", "blur", good}, 2, "blur"},
        {"unknown engine", {"apply", "dehaze", good, "--engine", "gpu"}, 2, "--engine"},
        {"inpaint without a region", {"apply", "inpaint", good}, 2, "--region"},
        {"no file", {"apply", "dehaze"}, 2, "apply --help"},
        {"local cut-out without its model",
         {"apply", "cutout", good, "--engine", "local"},
         1,
         "quillmere-cutout-model"},
        {"unknown tool", {"tools", "spin", good}, 2, "tools --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrSays))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("good-黑白图上色后.png"))));
}

TEST_F(Cli, HelpListsEveryEffectWithItsEnginesAndToolsRun)
{
    Run r = run({"apply", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* line : {"dehaze", "denoise", "colour", "sharpen", "enlarge", "pencil",
                             "cartoon", "inpaint", "docclean"}) {
        const QRegularExpression row(QStringLiteral("\\n  %1 +\\S+ +local, cloud ").arg(line));
        EXPECT_TRUE(row.match(r.out).hasMatch()) << line;
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n  colourize +HeibaiTXShangse +cloud "))
                    .match(r.out)
                    .hasMatch())
        << r.out.toStdString();

    const QString p = picture("turn.png");
    r = run({"tools", "turn", "cw", p});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(p + QStringLiteral("顺时针90度后.jpg")).size(), QSize(32, 48));
    r = run({"tools", "cut", "2", "3", p, "-o", dir.filePath(QStringLiteral("pieces"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("pieces"))).entryList(QDir::Files).size(), 6);
}

TEST_F(Cli, CutsOutAListOfFilesLocallyIntoTransparentPictures)
{
    const QString model = QStringLiteral(QM_CUTOUT_MODEL);
    if (!QFileInfo(model).isFile()) {
        GTEST_SKIP() << "no cut-out model at " QM_CUTOUT_MODEL
                        " (scripts/fetch-cutout-model makes it); the local cut-out is not run";
    }
    const QString a = picture("a.png");
    const QString b = picture("b.png");
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run r = run({"apply", "cutout", a, b, "--engine", "local", "-o", out}, {}, model);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("本地处理")), 2) << r.out.toStdString();
    for (const char* name : {"未命名抠图-本地.png", "未命名抠图-本地 (2).png"}) {
        SCOPED_TRACE(name);
        const QImage cut(out + QLatin1Char('/') + QString::fromUtf8(name));
        EXPECT_EQ(cut.size(), QSize(48, 32));
        EXPECT_TRUE(cut.hasAlphaChannel());
    }
}

} // namespace
} // namespace qm::app
