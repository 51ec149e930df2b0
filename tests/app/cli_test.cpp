// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/cutout_model.h"
#include "support/fake_platform.h"
#include "support/picture_files.h"
#include "support/pictures.h"
#include "support/this_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

namespace qm::app {
namespace {

// The installed program as a script runs it: no display, no credential store, a settings file
// of its own that starts empty.
struct Cli : ::testing::Test
{
    QTemporaryDir dir;
    QTemporaryDir output; // the program's standard output and error, beside dir, not in it

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& arguments, const QByteArray& settings = {},
            const QHash<QString, QString>& variables = {})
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
                   dir.filePath(QStringLiteral("no-model.onnx")));
        for (auto it = variables.begin(); it != variables.end(); ++it) {
            env.insert(it.key(), it.value());
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        // Into files, not pipes: under Wine a loaded machine sometimes lost what the program
        // wrote just before it ended (the results were there, their lines were not).
        const QString out = output.filePath(QStringLiteral("out.txt"));
        const QString err = output.filePath(QStringLiteral("err.txt"));
        QFile::remove(out);
        QFile::remove(err);
        process.setStandardOutputFile(out);
        process.setStandardErrorFile(err);
        process.start(QStringLiteral(QM_PROGRAM), arguments);
        // A cut-out runs a network of 176 MB per file; the other commands take a moment.
        EXPECT_TRUE(process.waitForFinished(240000));
        // Windows' C runtime ends a line of text with "\r\n", as a Windows console program should.
        const auto text = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(file.readAll())
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                       : QString();
        };
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, text(out),
                text(err)};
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

    // A second run keeps the first results and writes beside them, and its line says so.
    r = run({"apply", "quwu", a, "-o", out});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("本地处理"))) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/a-图像去雾-本地 (2).png")));
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "（本地处理；a-图像去雾-本地.png 已存在，结果存为 a-图像去雾-本地 (2).png）")))
        << r.out.toStdString();

    // Every local effect, beside its source by default (enlarging the plain way: the networks
    // have tests of their own).
    for (const char* effect :
         {"denoise", "colour", "sharpen", "enlarge", "pencil", "cartoon", "docclean"}) {
        SCOPED_TRACE(effect);
        r = run({"apply", effect, a, "--engine", "local", "--enlarge", "plain"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    r = run({"apply", "enlarge", a, "--engine", "local", "--enlarge", "best"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--enlarge 只能是 quality、fast 或 plain")))
        << r.err.toStdString();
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
        {"platform-only effect without keys",
         {"apply", "colourize", good},
         1,
         "“黑白图上色”要用AI开放平台：请在设置里填上“图像特效”应用的 API Key 和 Secret Key"},
        {"cloud asked for without keys",
         {"apply", "dehaze", good, "--engine", "cloud"},
         1,
         "QUILLMERE_SECRET_KEYtx"},
        {"strength out of range", {"apply", "denoise", good, "--strength", "500"}, 1, "50 到 200"},
        {"unknown effect", {"apply", "blur", good}, 2, "blur"},
        {"unknown engine", {"apply", "dehaze", good, "--engine", "gpu"}, 2, "--engine"},
        {"inpaint without a region", {"apply", "inpaint", good}, 2, "--region"},
        {"no file", {"apply", "dehaze"}, 2, "apply --help"},
        {"local cut-out without its model",
         {"apply", "cutout", good, "--engine", "local"},
         1,
#ifdef _WIN32
         "“抠图模型”组件"},
#else
         "quillmere-cutout-model"},
#endif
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

// Keys in the environment and no address anywhere: the request goes to the platform's published
// address. A proxy that is not there stands between, so the run ends the same way with or without
// internet, with the sentence that names the host the request was for.
TEST_F(Cli, KeysFromTheEnvironmentReachThePublishedAddress)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps the system proxy in the user's Internet Settings, not in "
                    "https_proxy";
#endif
    const QString good = picture("good.png");
    const QByteArray closed = test::FakePlatform::closedPortUrl();
    const Run r = run({"apply", "colourize", good}, {},
                      {{QStringLiteral("QUILLMERE_API_KEYtx"), QStringLiteral("envKey")},
                       {QStringLiteral("QUILLMERE_SECRET_KEYtx"), QStringLiteral("envSecret")},
                       {QStringLiteral("https_proxy"), QString::fromLatin1(closed)},
                       {QStringLiteral("HTTPS_PROXY"), QString::fromLatin1(closed)},
                       {QStringLiteral("no_proxy"), QString()},
                       {QStringLiteral("NO_PROXY"), QString()}});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("aip.baidubce.com"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("envSecret")));
}

// Refused before anything runs, naming the setting, where 4294968 s once became 0.7 s.
TEST_F(Cli, ATimeoutOutOfRangeStopsTheRunAtStart)
{
    const QString good = picture("good.png");
    Run r = run({"apply", "dehaze", good}, "[General]\ntimeout_seconds=4294968\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("timeout_seconds"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1 到 3600")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("good-图像去雾-本地.png"))));

    r = run({"apply", "dehaze", good}, {},
            {{QStringLiteral("QUILLMERE_timeout_seconds"), QStringLiteral("3601")}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("QUILLMERE_timeout_seconds"))) << r.err.toStdString();
}

// The window refuses the same timeout at its start: the box that says so waits for a person, so
// the line on standard error is what this test reads before it ends the program.
TEST_F(Cli, TheWindowDoesNotStartWithATimeoutOutOfRange)
{
#ifdef _WIN32
    GTEST_SKIP() << "the Windows package carries no offscreen platform plugin";
#endif
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith(u"QUILLMERE_")) {
            env.remove(name);
        }
    }
    env.insert(QStringLiteral("QUILLMERE_CONFIG"), dir.filePath(QStringLiteral("quillmere.ini")));
    env.insert(QStringLiteral("QUILLMERE_timeout_seconds"), QStringLiteral("4294968"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(QM_PROGRAM), {});
    QString err;
    for (int tries = 0;
         tries < 240 && !err.contains(u"timeout_seconds") && window.state() != QProcess::NotRunning;
         ++tries) {
        window.waitForReadyRead(250);
        err += QString::fromUtf8(window.readAllStandardError());
    }
    err += QString::fromUtf8(window.readAllStandardError());
    window.kill();
    window.waitForFinished();
    EXPECT_TRUE(err.contains(QStringLiteral("timeout_seconds 只能是 1 到 3600")))
        << err.toStdString();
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
    EXPECT_TRUE(r.out.contains(QStringLiteral("[--strength N] [--region X1,Y1,X2,Y2]")));
    r = run({"tools", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* usage : {"stitch FOLDER", "png2jpg FOLDER", "cut ROWS COLS FILE [-o FOLDER]",
                              "turn cw FILE", "turn ccw FILE"}) {
        EXPECT_TRUE(r.out.contains(QStringLiteral("quillmere tools ") + QString::fromLatin1(usage)))
            << usage;
    }

    const QString p = picture("turn.png");
    r = run({"tools", "turn", "cw", p});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(p + QStringLiteral("顺时针90度后.jpg")).size(), QSize(32, 48));
    // A turn already there is kept; the second goes beside it and the line says where.
    QFile earlier(p + QStringLiteral("顺时针90度后.jpg"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write("the user's own");
    earlier.close();
    r = run({"tools", "turn", "cw", p});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(p + QStringLiteral("顺时针90度后 (2).jpg")).size(), QSize(32, 48));
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "另存：turn.png顺时针90度后.jpg 已存在，结果存为 turn.png顺时针90度后 (2).jpg")))
        << r.out.toStdString();
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "the user's own");
    r = run({"tools", "cut", "2", "3", p, "-o", dir.filePath(QStringLiteral("pieces"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("pieces"))).entryList(QDir::Files).size(), 6);
}

// The tools run as their buttons do: a line for each file written, a line for each file that
// failed, and an exit status that counts both.
TEST_F(Cli, ToolsSayWhatEachFileBecameAndFailWhereTheWindowRefuses)
{
    const auto folder = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    };
    const QString jpegs = folder("jpegs");
    for (const char* name : {"1.jpg", "2.jpg"}) {
        test::writePicture(jpegs + QLatin1Char('/') + QString::fromLatin1(name),
                           test::gradientImage(48, 32), "jpg");
    }
    const QString noJpegs = folder("none");
    const QString small = picture("small.png");

    const struct
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* stdoutSays; // empty: nothing written
        const char* stderrSays;
        QString mustNotExist;
    } cases[] = {
        {"stitch", {"tools", "stitch", jpegs}, 0, "mylongpic.jpg", "", {}},
        {"stitch without pictures",
         {"tools", "stitch", noJpegs},
         1,
         "",
         "没有 .jpg 图片",
         noJpegs + QStringLiteral("/mylongpic.jpg")},
        {"cut finer than the picture",
         {"tools", "cut", "40", "2", small},
         1,
         "",
         "段数不能多于高",
         dir.filePath(QStringLiteral("0_0.png"))},
        {"cut counts no whole numbers", {"tools", "cut", "x", "2", small}, 2, "", "至少为 1", {}},
        {"turn a missing file",
         {"tools", "turn", "ccw", dir.filePath(QStringLiteral("gone.png"))},
         1,
         "",
         "gone.png",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        if (*c.stdoutSays) {
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("成功：")));
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.stdoutSays))) << r.out.toStdString();
        } else {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrSays))) << r.err.toStdString();
        if (!c.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.mustNotExist));
        }
    }
    EXPECT_EQ(QImage(jpegs + QStringLiteral("/mylongpic.jpg")).size(), QSize(48, 64));
}

// A folder tool goes on past a file it cannot do, names it, and fails the run.
TEST_F(Cli, AFolderToolNamesTheFileItCouldNotDoAndConvertsTheOthers)
{
    const QString pngs = dir.filePath(QStringLiteral("pngs"));
    ASSERT_TRUE(QDir().mkpath(pngs));
    test::writePicture(pngs + QStringLiteral("/a.png"), test::gradientImage(48, 32), "png");
    QFile broken(pngs + QStringLiteral("/b.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    const Run r = run({"tools", "png2jpg", pngs});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("成功：%1\n")
                         .arg(QDir::toNativeSeparators(pngs + QStringLiteral("/a.jpg"))));
    EXPECT_TRUE(r.err.contains(QStringLiteral("失败：b.png："))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pngs + QStringLiteral("/b.jpg")));
}

TEST_F(Cli, CutsOutAListOfFilesLocallyIntoTransparentPictures)
{
    QM_SKIP_WITHOUT_CUTOUT_MODEL();
    const QString model = test::cutoutModel();
    const QString a = picture("a.png");
    const QString b = picture("b.png");
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run r = run({"apply", "cutout", a, b, "--engine", "local", "-o", out}, {},
                      {{QStringLiteral("QUILLMERE_CUTOUT_MODEL"), model}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("本地处理")), 2)
        << r.out.toStdString() << r.err.toStdString();
    for (const char* name : {"a-抠图-本地.png", "b-抠图-本地.png"}) {
        SCOPED_TRACE(name);
        const QImage cut(out + QLatin1Char('/') + QString::fromUtf8(name));
        EXPECT_EQ(cut.size(), QSize(48, 32));
        EXPECT_TRUE(cut.hasAlphaChannel());
    }
}

// The window names a cut-out "未命名抠图.png" whatever the picture; a run of several pictures
// names each result after its own picture, on either engine.
TEST_F(Cli, CutOutsOfSeveralPicturesAreNamedAfterTheirPictures)
{
    test::FakePlatform platform;
    std::mutex mutex;
    int served = 0;
    platform.handle("/v1.0/removebg", [&](const test::RecordedRequest&) {
        std::lock_guard lock(mutex);
        test::ScriptedReply reply;
        reply.contentType = "image/png";
        reply.body = test::encode(test::gradientImage(8, 8 * ++served), "PNG");
        return reply;
    });
    const QString out = dir.filePath(QStringLiteral("out"));
    const Run r = run(
        {"apply", "cutout", picture("a.png"), picture("b.png"), "--engine", "cloud", "-o", out}, {},
        {{QStringLiteral("QUILLMERE_kthost"), QString::fromLatin1(platform.baseUrl())},
         {QStringLiteral("QUILLMERE_API_KEYkt"), QStringLiteral("cliCutoutKey")}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"a-抠图.png", "b-抠图.png"}));
    // In the order the pictures were given: each result is its own picture's.
    EXPECT_EQ(QImage(out + QStringLiteral("/a-抠图.png")).height(), 8);
    EXPECT_EQ(QImage(out + QStringLiteral("/b-抠图.png")).height(), 16);
}

// A missing key: the sentence that says what is wrong and which keys to get comes first, then
// where they go and the settings' own names.
TEST_F(Cli, AMissingKeySaysWhatIsWrongBeforeItsDetails)
{
    const Run r = run({"apply", "colourize", picture("x.png"), "--engine", "cloud"});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("失败："))) << r.err.toStdString();
    EXPECT_TRUE(
        lines[0].contains(QStringLiteral("请在设置里填上“图像特效”应用的 API Key 和 Secret Key")))
        << r.err.toStdString();
    qsizetype at = 0;
    for (const char* detail : {"  （在窗口里按 Ctrl+, 打开设置", "  API_KEYtx 没有填写",
                               "  SECRET_KEYtx 没有填写", "  设置文件："}) {
        SCOPED_TRACE(detail);
        const qsizetype next = r.err.indexOf(QString::fromUtf8(detail));
        EXPECT_GT(next, at) << r.err.toStdString();
        at = next;
    }
}

// The platform's keys for the effects, as a script's environment gives them.
QHash<QString, QString> platformAt(const test::FakePlatform& platform)
{
    return {{QStringLiteral("QUILLMERE_bdhost"), QString::fromLatin1(platform.baseUrl())},
            {QStringLiteral("QUILLMERE_API_KEYtx"), QStringLiteral("cliApiKey000000000000000")},
            {QStringLiteral("QUILLMERE_SECRET_KEYtx"),
             QStringLiteral("cliSecretKey00000000000000000000")}};
}

const QByteArray kColourize = "/rest/2.0/image-process/v1/colourize";

TEST_F(Cli, TooManyRequestsWaitsOneThenTwoSecondsCountingDownOnStandardError)
{
    test::FakePlatform platform;
    platform.serveTokens();
    std::mutex mutex;
    std::vector<qint64> sentAt;
    QElapsedTimer clock;
    clock.start();
    platform.handle(kColourize, [&](const test::RecordedRequest&) {
        std::lock_guard lock(mutex);
        sentAt.push_back(clock.elapsed());
        if (sentAt.size() <= 2) {
            return test::ScriptedReply::json(
                R"({"error_code": 18, "error_msg": "Open api qps request limit reached"})");
        }
        return test::ScriptedReply::json(
            "{\"log_id\": 7, \"image\": \"" +
            test::encode(test::gradientImage(16, 16), "PNG").toBase64() + "\"}");
    });
    const Run r = run({"apply", "colourize", picture("a.png")}, {}, platformAt(platform));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::lock_guard lock(mutex);
    ASSERT_EQ(sentAt.size(), 3u);
    // Lower bounds only: a loaded machine may wait longer, never shorter.
    EXPECT_GE(sentAt[1] - sentAt[0], 950);
    EXPECT_GE(sentAt[2] - sentAt[1], 1950);
    for (const char* countdown :
         {"第 1 次重试，1 秒后再试", "第 2 次重试，2 秒后再试", "第 2 次重试，1 秒后再试"}) {
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(countdown))) << r.err.toStdString();
    }
}

TEST_F(Cli, KeysQuotedByThePlatformNeverReachTheTerminal)
{
    test::FakePlatform platform;
    platform.serveTokens();
    const QHash<QString, QString> environment = platformAt(platform);
    const QString key = environment.value(QStringLiteral("QUILLMERE_API_KEYtx"));
    const QString secret = environment.value(QStringLiteral("QUILLMERE_SECRET_KEYtx"));
    platform.script(
        kColourize,
        test::ScriptedReply::json(
            QStringLiteral(
                R"({"error_code": 999999, "error_msg": "client %1 secret %2 is not allowed"})")
                .arg(key, secret)
                .toUtf8()));
    const Run r = run({"apply", "colourize", picture("a.png")}, {}, environment);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("999999"))) << r.err.toStdString();
    for (const QString& printed : {r.out, r.err}) {
        EXPECT_FALSE(printed.contains(key)) << printed.toStdString();
        EXPECT_FALSE(printed.contains(secret)) << printed.toStdString();
    }
}

} // namespace
} // namespace qm::app
