// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: one process runs many cloud operations against the fake platform (a fifth of them
// against a failing service) and many local-tool runs, through one HTTP client and one
// workbench, as a long session at the desk would. It reports the resident memory after a
// warm-up and at the end, the open file descriptors, and files left in the temporary folders.
//
//   qm_soak [cloud operations, default 1000] [tool runs, default 200]
//
// Exit status 1 when memory grew by 5 % or more, a descriptor stayed open, or a file was left.

#include "core/operation_run.h"
#include "failures/failure.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>

namespace {

using namespace qm;
using qm::test::FakePlatform;
using qm::test::ScriptedReply;

// A person who answers every dialog the same way and keeps no record, so the driver itself
// does not grow.
class SoakDesktop : public Desktop
{
public:
    QString openAnswer;
    QString saveFolder;
    std::deque<QString> folders;

    QString openFile(DialogKind, const QString&) override { return openAnswer; }
    QString saveFile(const SaveDialog& dialog) override
    {
        return saveFolder + QStringLiteral("/result.") +
               (dialog.defaultSuffix.isEmpty() ? QStringLiteral("out") : dialog.defaultSuffix);
    }
    QString chooseFolder(DialogKind, const QString&) override
    {
        if (folders.empty()) {
            return {};
        }
        QString f = folders.front();
        folders.pop_front();
        return f;
    }
    void message(const QString&, const QString&) override { ++messages; }
    void showResult(const QString&) override {}
    bool offerSettings(const QString&, const QString&, const QString&, const QString&) override
    {
        ++messages;
        return false;
    }
    bool openPath(const QString&) override { return true; }
    bool openUrl(const QUrl&) override { return true; }
    bool startProgram(const QString&) override { return true; }
    void pause(std::chrono::milliseconds) override {}
    void status(const QString&) override {}
    void beginProgress(const QString&, int) override {}
    bool stepProgress(int, const QString&) override { return true; }
    void endProgress() override {}
    void minimizeWorkbench() override {}
    void restoreWorkbench() override {}

    long messages = 0;
};

class QuietConsole : public Console
{
public:
    void out(const QString&) override {}
    void err(const QString&) override {}
};

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1; // pages of 4 KiB
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    files.sort();
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cloudRuns = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int toolRuns = argc > 2 ? QByteArray(argv[2]).toInt() : 200;

    FakePlatform platform;
    const QByteArray b64 = test::encode(test::gradientImage(64, 48), "PNG").toBase64();
    // A fixed token: the fake's own token service keeps every token it issued, which would
    // count against the workbench here.
    platform.handle("/oauth/2.0/token", [](const test::RecordedRequest&) {
        return ScriptedReply::json(R"({"access_token": "24.soak.token", "expires_in": 2592000})");
    });
    platform.setDefaultReply(
        ScriptedReply::json("{\"image\": \"" + b64 + "\", \"image_processed\": \"" + b64 + "\"}"));
    platform.handle("/rest/2.0/image-classify/v1/animal", [](const test::RecordedRequest&) {
        return ScriptedReply::json(R"({"result": [{"score": "0.9", "name": "猫"}]})");
    });
    platform.handle("/rpc/2.0/ernievilg/v1/txt2img", [](const test::RecordedRequest&) {
        return ScriptedReply::json(R"({"data": {"taskId": 4242}})");
    });
    platform.handle("/rpc/2.0/ernievilg/v1/getImg", [](const test::RecordedRequest&) {
        return ScriptedReply::json(
            R"({"data": {"img": "http://127.0.0.1/p.png", )"
            R"("imgUrls": ["http://127.0.0.1/1.png", "http://127.0.0.1/2.png"]}})");
    });
    platform.handle("/rpc/2.0/ernievilg/v1/txt2imgv2", [](const test::RecordedRequest&) {
        return ScriptedReply::json(R"({"data": {"task_id": 77}})");
    });
    platform.handle("/rpc/2.0/ernievilg/v1/getImgv2", [](const test::RecordedRequest&) {
        return ScriptedReply::json(R"({"data": {"sub_task_result_list": [{"final_image_list": )"
                                   R"([{"img_url": "http://127.0.0.1/q.png"}]}]}})");
    });
    platform.handle("/v1.0/removebg", [b64](const test::RecordedRequest&) {
        ScriptedReply r;
        r.contentType = "image/png";
        r.body = QByteArray::fromBase64(b64);
        return r;
    });

    QTemporaryDir work;
    const QString picture = work.filePath(QStringLiteral("cat.png"));
    QImage transparent = test::gradientImage(320, 240, QImage::Format_ARGB32);
    transparent.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    test::save(transparent, picture, "PNG");
    test::save(test::gradientImage(300, 200), work.filePath(QStringLiteral("background.jpg")),
               "JPG");
    for (const char* sub : {"out", "pieces", "pngs", "jpgs", "pages", "pages-out"}) {
        QDir(work.path()).mkpath(QString::fromLatin1(sub));
    }
    for (int i = 0; i < 3; ++i) {
        test::save(test::gradientImage(200, 150),
                   work.filePath(QStringLiteral("pngs/p%1.png").arg(i)), "PNG");
        test::save(test::gradientImage(200, 100),
                   work.filePath(QStringLiteral("jpgs/j%1.jpg").arg(i)), "JPG");
        test::save(test::gradientImage(50, 40),
                   work.filePath(QStringLiteral("pages/d%1.png").arg(i)), "PNG");
    }

    Settings settings = test::testSettings(QString::fromLatin1(platform.baseUrl()));
    settings.timeout_seconds = 2;
    net::HttpClient http(std::chrono::seconds(settings.timeout_seconds));
    SoakDesktop desktop;
    desktop.openAnswer = work.filePath(QStringLiteral("background.jpg"));
    desktop.saveFolder = work.filePath(QStringLiteral("out"));
    StoredEntries entries;
    entries.setText(Entry::Left, QStringLiteral("10"));
    entries.setText(Entry::Top, QStringLiteral("10"));
    entries.setText(Entry::Right, QStringLiteral("60"));
    entries.setText(Entry::Bottom, QStringLiteral("50"));
    entries.setText(Entry::Style, QStringLiteral("5"));
    entries.setText(Entry::Denoise, QStringLiteral("50"));
    entries.setText(Entry::Rows, QStringLiteral("3"));
    entries.setText(Entry::Columns, QStringLiteral("4"));
    QuietConsole console;
    Workbench wb{desktop, settings, http, entries, console, {}, {}, {}};
    wb.picture.choose(picture);

    HandlerTable handlers;
    core::addHandlers(handlers);

    struct Operation
    {
        const char* handler;
        QByteArray failingPath; // a fifth of the runs meet a 502 page here
        QStringList folders;
    };
    const QList<Operation> cloud = {
        {"HeibaiTXShangse", "/rest/2.0/image-process/v1/colourize", {}},
        {"quwu", "/rest/2.0/image-process/v1/dehaze", {}},
        {"Tx2cartoon", "/rest/2.0/image-process/v1/style_trans", {}},
        {"quyubetter", "/rest/2.0/image-process/v1/inpainting", {}},
        {"shadongwu", "/oauth/2.0/token", {}},
        {"AIgetImage2", "/rpc/2.0/ernievilg/v1/txt2img", {}},
        {"AIgetImage2advv", "/rpc/2.0/ernievilg/v1/getImgv2", {}},
        {"AIgetImage", "/rpc/2.0/ernievilg/v1/getImg", {}},
        {"sgkoutu", "/v1.0/removebg", {}},
        {"quchushouxiemany",
         "/rest/2.0/ocr/v1/remove_handwriting",
         {work.filePath(QStringLiteral("pages")), work.filePath(QStringLiteral("pages-out"))}},
    };
    const QList<Operation> local = {
        {"zhuan90du", {}, {}},
        {"zhuan90duni", {}, {}},
        {"cutimgla", {}, {work.filePath(QStringLiteral("pieces"))}},
        {"zdy_bg", {}, {}},
        {"xuduopng2jpg", {}, {work.filePath(QStringLiteral("pngs"))}},
        {"pinjiezx", {}, {work.filePath(QStringLiteral("jpgs"))}},
    };

    ScriptedReply badGateway = ScriptedReply::json("<html><h1>502 Bad Gateway</h1></html>", 502);
    badGateway.contentType = "text/html";
    long failures = 0;
    long unexpected = 0;
    const auto run = [&](const Operation& op, bool failing) {
        if (failing && !op.failingPath.isEmpty()) {
            platform.script(op.failingPath, badGateway);
        }
        desktop.folders.assign(op.folders.begin(), op.folders.end());
        try {
            handlers.value(QString::fromLatin1(op.handler))(wb);
        } catch (const Failure& f) {
            ++failures;
            // A healthy run must not fail: the soak would measure error paths only.
            if (!failing && unexpected++ < 5) {
                std::printf("unexpected failure of %s: %s\n", op.handler, qPrintable(f.reason()));
            }
        }
        platform.clearRequests(); // the platform's record of requests is the test's, not ours
    };

    const QStringList tempBefore = filesUnder(QDir::tempPath());
    const int warmCloud = cloudRuns / 10;
    const int warmTools = toolRuns / 10;
    QElapsedTimer clock;
    clock.start();
    long rssWarm = 0;
    int fdsWarm = 0;
    int c = 0;
    int t = 0;
    // Interleaved, as a person would press the buttons: five cloud operations per tool run.
    while (c < cloudRuns || t < toolRuns) {
        for (int k = 0; k < 5 && c < cloudRuns; ++k, ++c) {
            run(cloud[c % cloud.size()], (c / cloud.size()) % 5 == 4);
        }
        if (t < toolRuns) {
            run(local[t % local.size()], false);
            ++t;
        }
        if (rssWarm == 0 && c >= warmCloud && t >= warmTools) {
            rssWarm = residentKilobytes();
            fdsWarm = openDescriptors();
        }
    }
    const long rssEnd = residentKilobytes();
    const int fdsEnd = openDescriptors();
    const qint64 elapsed = clock.elapsed();

    // Files in the work folder that no step means to leave (a save's temporary file).
    QStringList stray;
    for (const QString& f : filesUnder(work.path())) {
        const QString name = QFileInfo(f).fileName();
        if (name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral(".XXXXXX")) ||
            name.endsWith(QStringLiteral(".tmp"))) {
            stray << f;
        }
    }
    QStringList tempLeft;
    for (const QString& f : filesUnder(QDir::tempPath())) {
        if (!tempBefore.contains(f) && !f.startsWith(work.path())) {
            tempLeft << f;
        }
    }

    const double growth = rssWarm > 0 ? 100.0 * double(rssEnd - rssWarm) / double(rssWarm) : 0;
    std::printf("cloud operations: %d (%ld ended in a failure), tool runs: %d, message boxes: %ld, "
                "%.1f s\n",
                cloudRuns, failures, toolRuns, desktop.messages, double(elapsed) / 1000.0);
    std::printf("resident memory: %ld KiB after warm-up, %ld KiB at the end: %+.2f %%\n", rssWarm,
                rssEnd, growth);
    std::printf("open descriptors: %d after warm-up, %d at the end\n", fdsWarm, fdsEnd);
    std::printf("stray files in the work folder: %lld, new files in %s: %lld\n",
                qlonglong(stray.size()), qPrintable(QDir::tempPath()), qlonglong(tempLeft.size()));
    for (const QString& f : stray + tempLeft) {
        std::printf("  left: %s\n", qPrintable(f));
    }
    const bool ok = growth < 5.0 && fdsEnd <= fdsWarm && stray.isEmpty() && tempLeft.isEmpty() &&
                    unexpected == 0;
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
