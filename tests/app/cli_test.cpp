#include "support/fake_platform.h"
#include "support/picture_files.h"
#include "support/pictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& arguments, const QByteArray& settings = {},
            const QHash<QString, QString>& environment = {})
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
        for (auto it = environment.begin(); it != environment.end(); ++it) {
            env.insert(it.key(), it.value());
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(QM_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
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

    // A second run keeps the first results and writes beside them, and its line says so.
    r = run({"apply", "quwu", a, "-o", out});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/a-图像去雾-本地 (2).png")));
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "（本地处理；a-图像去雾-本地.png 已存在，结果存为 a-图像去雾-本地 (2).png）")))
        << r.out.toStdString();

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
