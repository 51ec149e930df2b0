// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "app/press.h"
#include "app/style_spin_box.h"
#include "failures/failure.h"
#include "support/fake_platform.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace qm::app {
namespace {

struct Window
{
    test::TestWorkbench t;
    core::Session session{t.desktop, t.settings, t.http, t.console};
    MainWindow window{session};
};

struct Expected
{
    char kind; // b button, e entry, s spin box
    const char* name;
    const char* text;
    int width;
    int row;
    int column;
};

// The panel as a person sees it, in creation order.
const Expected kPanel[] = {
    {'b', "b1xt", "选择图片", 15, 1, 0},
    {'b', "b16jietu", "框选截图", 15, 0, 0},
    {'b', "b0chsmall2", "截图模式", 15, 3, 0},
    {'b', "b0chbig2", "美图模式", 15, 2, 0},
    {'b', "b3warm", "彩糖油画风", 15, 4, 0},
    {'b', "b4wave", "神奈川冲浪里油画", 15, 5, 0},
    {'b', "b1xtss", "黑白图上色", 15, 6, 0},
    {'b', "b5lavender", "薰衣草油画风", 15, 7, 0},
    {'b', "b6mononoke", "奇异油画风格", 15, 8, 0},
    {'b', "b7scream", "呐喊油画风格", 15, 9, 0},
    {'b', "b8gothic", "哥特油画风格", 15, 10, 0},
    {'b', "b10quwu", "图像去雾", 15, 11, 0},
    {'b', "b11Wusunfangda", "无损放大", 15, 12, 0},
    {'b', "b12LashenXiufu", "拉伸图恢复", 15, 13, 0},
    {'b', "b12QinxiduZQ", "清晰度增强", 15, 14, 0},
    {'b', "b13SecaiZQ", "色彩增强", 15, 15, 0},
    {'b', "b15sgkoutu", "傻瓜抠图", 15, 16, 0},
    {'b', "b3pencil_qb", "黑白铅笔风", 15, 17, 0},
    {'e', "sizeofzaost", "填1-8或右边选风格", 22, 18, 3},
    {'e', "txtoftgtget", "这里填 内容标题 如 美少女", 22, 18, 2},
    {'b', "", "BD-AI创作bkp", 15, 23, 0},
    {'b', "b2cartoon3", "参考图+AI创作", 15, 18, 1},
    {'b', "b2shadongwu", "这是啥动物", 15, 22, 5},
    {'b', "b2shazhiwu", "这是啥植物", 15, 22, 6},
    {'b', "b2cartoon2", "BDY-AI创作", 15, 18, 0},
    {'s', "stylespin", "", 10, 18, 4},
    {'b', "b14quzao", "图像去噪", 15, 19, 0},
    {'e', "sizeofzao", "去噪系数50-200", 20, 19, 1},
    {'b', "b11qudiwen", "文档图片去底纹", 15, 19, 2},
    {'b', "b11pinjiezx", "多JPG图纵向拼接", 15, 19, 3},
    {'b', "b11xuduopng2jpg", "批量PNG转JPG", 12, 19, 4},
    {'b', "b15quyub", "区域去除", 15, 22, 0},
    {'e', "varzuoshang_x", "去除区域的左上角x坐标", 20, 22, 1},
    {'e', "varzuoshang_y", "左上角y坐标", 10, 22, 2},
    {'e', "varyuoshang_x", "右上角x坐标", 10, 22, 3},
    {'e', "varzuoxia_y", "左下角y坐标", 10, 22, 4},
    {'e', "entry3", "切后生横排几段(如:3)", 20, 18, 6},
    {'e', "entry4", "切后生纵列几条(如:1)", 20, 19, 6},
    {'b', "bcutimg", "切割图片几段几条？", 15, 20, 6},
    {'b', "b9RXdmh", "人像动漫化", 15, 20, 0},
    {'b', "b2cartoon", "卡通画风格", 15, 20, 1},
    {'b', "bzdyfg", "自定义风格", 15, 20, 2},
    {'b', "bzdyfgbg", "自定义背景", 15, 20, 3},
    {'b', "bd90degree", "顺时针转90度", 20, 18, 5},
    {'b', "bd90degreeni", "逆时针转90度", 20, 19, 5},
    {'b', "bdqushouxie", "文档图去手写", 15, 20, 4},
    {'b', "bdqushouxiemany", "批量文档图去手写", 20, 20, 5},
};

TEST(MainWindow, PanelHoldsTheFortySevenControlsInOrderAndInPlace)
{
    Window w;
    EXPECT_EQ(w.window.objectName(), QStringLiteral("txmh"));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("图像美化 " QM_PROJECT_VERSION " Quillmere"));

    QList<QWidget*> controls;
    for (QObject* child : w.window.panel()->children()) {
        if (qobject_cast<QPushButton*>(child) || qobject_cast<QLineEdit*>(child) ||
            qobject_cast<StyleSpinBox*>(child)) {
            controls << static_cast<QWidget*>(child);
        }
    }
    ASSERT_EQ(controls.size(), 47);
    const int avg = controls[0]->fontMetrics().averageCharWidth();
    for (int i = 0; i < 47; ++i) {
        const Expected& e = kPanel[i];
        QWidget* c = controls[i];
        SCOPED_TRACE(std::to_string(i + 1) + " " + e.text);
        EXPECT_EQ(c->objectName(), QString::fromUtf8(e.name));
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        w.window.grid()->getItemPosition(w.window.grid()->indexOf(c), &row, &column, &rowSpan,
                                         &columnSpan);
        EXPECT_EQ(row, e.row);
        EXPECT_EQ(column, e.column);
        EXPECT_EQ(c->property("widthChars").toInt(), e.width);
        EXPECT_GE(c->width(), avg * e.width);
        switch (e.kind) {
        case 'b':
            ASSERT_TRUE(qobject_cast<QPushButton*>(c));
            EXPECT_EQ(static_cast<QPushButton*>(c)->text(), QString::fromUtf8(e.text));
            break;
        case 'e':
            ASSERT_TRUE(qobject_cast<QLineEdit*>(c));
            // Real text, not a hint that vanishes.
            EXPECT_EQ(static_cast<QLineEdit*>(c)->text(), QString::fromUtf8(e.text));
            EXPECT_TRUE(static_cast<QLineEdit*>(c)->placeholderText().isEmpty());
            break;
        case 's':
            ASSERT_TRUE(qobject_cast<StyleSpinBox*>(c));
            EXPECT_TRUE(static_cast<StyleSpinBox*>(c)->currentText().isEmpty());
            break;
        }
        // Keyboard focus follows creation order.
        if (i > 0 && c->focusPolicy() != Qt::NoFocus) {
            EXPECT_EQ(controls[i - 1]->nextInFocusChain()->window(), &w.window);
        }
    }
    EXPECT_EQ(w.window.preview(), nullptr); // created by the first choice
    // Row 21 holds nothing and takes no height: row 22 starts where row 20 ends.
    const QRect row20 = w.window.grid()->cellRect(20, 0);
    const QRect row22 = w.window.grid()->cellRect(22, 0);
    EXPECT_EQ(row22.top(), row20.bottom() + 1);
}

TEST(MainWindow, SpinBoxStepsWriteTheStyleNameWithoutWrapping)
{
    Window w;
    StyleSpinBox* spin = w.window.styleSpin();
    QLineEdit* style = w.window.entryField(Entry::Style);
    style->setText(QStringLiteral("5")); // typed, then lost to the step
    spin->stepBy(-1);
    EXPECT_EQ(spin->currentText(), QStringLiteral("写实风格"));
    EXPECT_EQ(style->text(), QStringLiteral("写实风格"));
    spin->stepBy(-1);
    EXPECT_EQ(spin->currentText(), QStringLiteral("写实风格"));
    for (int i = 0; i < 13; ++i) {
        spin->stepBy(1);
    }
    EXPECT_EQ(spin->currentText(), QStringLiteral("超现实主义"));
    style->setText(QStringLiteral("typed"));
    spin->stepBy(1);
    EXPECT_EQ(spin->currentText(), QStringLiteral("超现实主义"));
    EXPECT_EQ(style->text(), QStringLiteral("超现实主义"));
    // What the handlers read is what the field shows.
    EXPECT_EQ(w.window.workbench().entries.text(Entry::Style), QStringLiteral("超现实主义"));
}

TEST(MainWindow, ModesSetGeometryAndStayOnTop)
{
    Window w;
    w.window.show();
    EXPECT_EQ(w.window.size(), QSize(160, 100));
    EXPECT_EQ(w.window.pos(), QPoint(250, 100));
    pressAndWait(w.window, QStringLiteral("jietumode"));
    EXPECT_EQ(w.window.size(), QSize(160, 100));
    EXPECT_EQ(w.window.pos(), QPoint(180, 100));
    EXPECT_TRUE(w.window.windowFlags() & Qt::WindowStaysOnTopHint);
    pressAndWait(w.window, QStringLiteral("meitumode"));
    EXPECT_EQ(w.window.size(), QSize(1400, 757));
    EXPECT_EQ(w.window.pos(), QPoint(180, 100));
    EXPECT_FALSE(w.window.windowFlags() & Qt::WindowStaysOnTopHint);
    pressAndWait(w.window, QStringLiteral("jietumode"));
    EXPECT_EQ(w.window.size(), QSize(160, 100));
    EXPECT_TRUE(w.window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.window.isVisible());
}

TEST(MainWindow, ChoosingShowsTheUnscaledCentreAndCancelKeepsTheChoice)
{
    Window w;
    // A 2000 x 1000 picture whose centre pixel is known.
    QImage big = test::gradientImage(2000, 1000);
    const QString bigPath = w.t.path(QStringLiteral("big.photo.png"));
    ASSERT_TRUE(big.save(bigPath));
    w.t.desktop.openAnswers << bigPath;
    pressAndWait(w.window, QStringLiteral("selectpic"));
    ASSERT_NE(w.window.preview(), nullptr);
    EXPECT_EQ(w.window.preview()->size(), QSize(1280, 600));
    const QImage shown = w.window.preview()->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(1280, 600));
    EXPECT_EQ(shown.pixel(0, 0), big.pixel(360, 200));
    EXPECT_EQ(w.window.workbench().picture.stem(), QStringLiteral("big.photo"));

    pressAndWait(w.window, QStringLiteral("selectpic")); // cancelled
    EXPECT_EQ(w.window.workbench().picture.path(), bigPath);
    EXPECT_EQ(w.window.preview()->pixmap().toImage(), shown);

    // Not a picture: still the current picture, and the old preview is gone.
    const QString text = w.t.writeFile(QStringLiteral("notes.txt"), "not a picture");
    w.t.desktop.openAnswers << text;
    pressAndWait(w.window, QStringLiteral("selectpic"));
    EXPECT_EQ(w.window.workbench().picture.path(), text);
    EXPECT_EQ(w.window.workbench().picture.stem(), QStringLiteral("notes"));
    EXPECT_TRUE(w.window.preview()->pixmap().isNull());
    EXPECT_TRUE(w.window.preview()->text().contains(QStringLiteral("notes.txt")));
}

TEST(MainWindow, FailuresGoToTheStatusLineAndPressesDuringARunWaitTheirTurn)
{
    Window w;
    // No picture chosen yet: colourize ends at its first use of the picture, after the settings
    // check, and says why.
    w.t.settings.bdhost.clear();
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));
    EXPECT_TRUE(w.window.statusLine()->text().startsWith(QStringLiteral("失败：")));
    EXPECT_TRUE(w.window.statusLine()->text().contains(QStringLiteral("AI开放平台的地址")))
        << w.window.statusLine()->text().toStdString();
    ASSERT_FALSE(w.t.console.errLines.isEmpty());
    EXPECT_EQ(w.t.console.errLines.last(), w.window.statusLine()->text());
    EXPECT_FALSE(w.window.isBusy());

    // While a run waits (here: inside the box a stitch of an empty folder ends with), the window
    // answers: its own operations are done at once, and another press, asked at once, waits its
    // turn, shown beside the status line.
    const QString empty = w.t.path(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    w.t.desktop.folderAnswers << empty << empty;
    QStringList shownWaiting;
    int runs = 0;
    w.t.desktop.onMessage = [&](const test::ScriptedDesktop::Message& box) {
        if (!box.text.contains(QStringLiteral("没有 .jpg 图片"))) {
            return; // the box before a run, asked with its folder
        }
        ++runs;
        EXPECT_TRUE(w.window.isBusy());
        if (runs == 1) {
            w.window.run(QStringLiteral("meitumode"));
            EXPECT_EQ(w.window.size(), QSize(1400, 757));
            w.window.run(QStringLiteral("pinjiezx"));
            shownWaiting << w.window.waitingLine()->text();
            EXPECT_FALSE(w.window.waitingLine()->isHidden());
        }
    };
    pressAndWait(w.window, QStringLiteral("pinjiezx"));
    EXPECT_EQ(runs, 2) << "the waiting press ran after the first";
    EXPECT_EQ(shownWaiting, QStringList({QStringLiteral("等待：多JPG图纵向拼接")}));
    EXPECT_TRUE(w.window.waitingLine()->isHidden());
}

TEST(MainWindow, InTheSmallModesAFailureShowsWholeBesideTheWindow)
{
    Window w;
    w.window.show();
    w.window.enterScreenshotMode();
    const QRect geometry = w.window.geometry();
    // The platform out of reach: a sentence far longer than 160 pixels.
    w.t.settings.bdhost = QStringLiteral("http://127.0.0.1:9");
    w.window.workbench().picture.choose(
        w.t.writeFile(QStringLiteral("cat.png"), test::encode(test::gradientImage(32, 32), "PNG")));
    // Where to save is asked before anything is sent.
    w.t.desktop.saveAnswers << w.t.path(QStringLiteral("out.png"))
                            << w.t.path(QStringLiteral("out.png"));
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));

    const QString line = w.window.statusLine()->text();
    ASSERT_TRUE(line.startsWith(QStringLiteral("失败：连不上 127.0.0.1"))) << line.toStdString();
    EXPECT_EQ(w.window.statusLine()->toolTip(), line);
    QLabel* note = w.window.statusNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), line);
    EXPECT_FALSE(note->geometry().intersects(w.window.frameGeometry()))
        << "the note stands beside the window";
    EXPECT_EQ(w.window.geometry(), geometry) << "the mode's geometry stays";
    EXPECT_TRUE(w.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Hidden, it comes back with a click on the status line.
    note->hide();
    QTest::mouseClick(w.window.statusLine(), Qt::LeftButton);
    EXPECT_TRUE(note->isVisible());

    // In the large mode the line fits and no note is needed.
    note->hide();
    w.window.enterBeautifyMode();
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));
    EXPECT_FALSE(note->isVisible());
}

TEST(MainWindow, ARunEndedByACancelledDialogSaysSoAndNeverDone)
{
    const struct
    {
        const char* handler;
        const char* status;
    } rows[] = {
        {"xuduopng2jpg", "已取消：批量PNG转JPG（没有选择放 PNG 图片的文件夹，没有写入任何文件）"},
        {"pinjiezx", "已取消：多JPG图纵向拼接（没有选择放 JPG 图片的文件夹，没有写入任何文件）"},
        {"cutimgla", "已取消：切割图片几段几条？（没有选择输出文件夹，没有写入任何文件）"},
        {"quchushouxiemany",
         "已取消：批量文档图去手写（没有选择原件所在的文件夹，没有写入任何文件）"},
        {"zdy_style", "已取消：自定义风格（没有选择风格图片，没有写入任何文件）"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.handler);
        Window w;
        w.window.workbench().picture.choose(w.t.writeFile(
            QStringLiteral("cat.png"), test::encode(test::gradientImage(128, 128), "PNG")));
        pressAndWait(w.window, QString::fromLatin1(row.handler)); // every dialog is cancelled
        EXPECT_EQ(w.window.statusLine()->text(), QString::fromUtf8(row.status));
    }
}

TEST(MainWindow, KeysAndSecretsQuotedByThePlatformAreShownNowhere)
{
    test::FakePlatform platform;
    // A token that holds no key, so only its own masking can hide it.
    const QString token = QStringLiteral("24.f3a9c1e07d.2592000.1765843200");
    platform.script(
        "/oauth/2.0/token",
        test::ScriptedReply::json(QStringLiteral(R"({"access_token": "%1", "expires_in": 2592000})")
                                      .arg(token)
                                      .toUtf8()));
    Window w;
    w.t.settings.bdhost = QString::fromLatin1(platform.baseUrl());
    const QString quoted = QStringLiteral("client %1 secret %2 token %3 is not allowed")
                               .arg(w.t.settings.API_KEYtx, w.t.settings.SECRET_KEYtx, token);
    platform.script(
        "/rest/2.0/image-process/v1/colourize",
        test::ScriptedReply::json(
            QStringLiteral(R"({"error_code": 999999, "error_msg": "%1"})").arg(quoted).toUtf8()));
    w.window.workbench().picture.choose(
        w.t.writeFile(QStringLiteral("cat.png"), test::encode(test::gradientImage(32, 32), "PNG")));
    w.t.desktop.saveAnswers << w.t.path(QStringLiteral("out.png"));
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));

    const QString line = w.window.statusLine()->text();
    EXPECT_TRUE(line.contains(QStringLiteral("999999"))) << line.toStdString();
    for (const QString& shown :
         {line, w.window.statusLine()->toolTip(), w.t.console.errLines.join(u'\n')}) {
        EXPECT_FALSE(shown.contains(w.t.settings.API_KEYtx)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(w.t.settings.SECRET_KEYtx)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(token)) << shown.toStdString();
    }
}

TEST(MainWindow, RefusedKeysOfferTheSettingsAtTheKeyToCheck)
{
    test::FakePlatform platform;
    platform.serveTokens();
    Window w;
    w.t.settings.bdhost = QString::fromLatin1(platform.baseUrl());
    platform.refuseClient(w.t.settings.API_KEYtx.toLatin1());
    w.window.workbench().picture.choose(
        w.t.writeFile(QStringLiteral("cat.png"), test::encode(test::gradientImage(32, 32), "PNG")));
    w.t.desktop.saveAnswers << w.t.path(QStringLiteral("out.png"));
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));
    EXPECT_EQ(w.t.desktop.offeredSettings, QStringList({QStringLiteral("API_KEYtx")}));
    EXPECT_TRUE(w.window.statusLine()->text().contains(QStringLiteral("API Key 不对")));
}

TEST(MainWindow, ALongLocalRunLetsAnotherPressWaitAndStopsOnEscapeWithoutWriting)
{
    Window w;
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    w.t.settings.engine = QStringLiteral("local");
    // Large enough that the denoising takes a while on this computer.
    const QString photo = w.t.writeFile(QStringLiteral("photo.png"),
                                        test::encode(test::gradientImage(1600, 1200), "PNG"));
    const QString other = w.t.writeFile(QStringLiteral("other.png"),
                                        test::encode(test::gradientImage(40, 30), "PNG"));
    w.window.workbench().picture.choose(photo);
    const QString denoised = w.t.path(QStringLiteral("denoised.png"));
    const QString coloured = w.t.path(QStringLiteral("coloured.png"));
    w.t.desktop.saveAnswers << denoised << coloured;

    w.window.run(QStringLiteral("quzao"));
    ASSERT_TRUE(w.window.isBusy());
    EXPECT_FALSE(w.window.stopButton()->isHidden());
    w.window.run(QStringLiteral("SecaiZQ"));
    EXPECT_EQ(w.window.waitingLine()->text(), QStringLiteral("等待：色彩增强"));
    // Another picture chosen now is for the next press, not for those already made.
    w.window.workbench().picture.choose(other);
    ASSERT_TRUE(waitUntilIdle(w.window));
    for (const QString& result : {denoised, coloured}) {
        const QImage written(result);
        EXPECT_EQ(written.size(), QSize(1600, 1200)) << result.toStdString();
    }
    EXPECT_TRUE(w.window.stopButton()->isHidden());

    w.window.workbench().picture.choose(w.t.writeFile(
        QStringLiteral("large.png"), test::encode(test::gradientImage(4000, 3000), "PNG")));
    const QString never = w.t.path(QStringLiteral("never.png"));
    w.t.desktop.saveAnswers << never;
    w.window.run(QStringLiteral("quzao"));
    // Once it computes (the progress shows), Escape in the window stops it.
    QTRY_VERIFY_WITH_TIMEOUT(!w.t.desktop.progressLabels.isEmpty(), 10000);
    ASSERT_TRUE(w.window.isBusy());
    QTest::keyClick(&w.window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilIdle(w.window, 10000));
    EXPECT_FALSE(QFileInfo::exists(never)) << "asked for first, never written";
    EXPECT_TRUE(w.window.statusLine()->text().startsWith(QStringLiteral("已停止")))
        << w.window.statusLine()->text().toStdString();
}

TEST(MainWindow, AStopDuringTheWaitsAfterTooManyRequestsSendsNothingMore)
{
    test::FakePlatform platform;
    platform.serveTokens();
    const QByteArray path = "/rest/2.0/image-process/v1/colourize";
    platform.handle(path, [](const test::RecordedRequest&) {
        return test::ScriptedReply::json(
            R"({"error_code": 18, "error_msg": "Open api qps request limit reached"})");
    });
    Window w;
    w.t.settings.bdhost = QString::fromLatin1(platform.baseUrl());
    w.window.workbench().picture.choose(
        w.t.writeFile(QStringLiteral("cat.png"), test::encode(test::gradientImage(32, 32), "PNG")));
    w.t.desktop.saveAnswers << w.t.path(QStringLiteral("never.png"));
    // The first wait before a retry: the person presses 停止.
    w.t.desktop.onPause = [&](std::chrono::milliseconds) { w.window.stopButton()->click(); };
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));
    EXPECT_EQ(platform.requestsTo(path).size(), 1u);
    EXPECT_TRUE(w.window.statusLine()->text().startsWith(QStringLiteral("已停止")))
        << w.window.statusLine()->text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(w.t.path(QStringLiteral("never.png"))));
}

TEST(MainWindow, ClosingDuringARunAbandonsTheRequestAndClosesWithoutAFile)
{
    test::FakePlatform platform;
    platform.serveTokens();
    const QByteArray path = "/rest/2.0/image-process/v1/colourize";
    test::ScriptedReply slow = test::ScriptedReply::json("{\"image\": \"AAAA\"}");
    slow.delay = std::chrono::seconds(20);
    platform.script(path, slow);
    Window w;
    bool endedByForce = false;
    w.window.setProgramEnd([&] { endedByForce = true; });
    w.window.show();
    w.t.settings.bdhost = QString::fromLatin1(platform.baseUrl());
    w.window.workbench().picture.choose(
        w.t.writeFile(QStringLiteral("cat.png"), test::encode(test::gradientImage(32, 32), "PNG")));
    const QString out = w.t.path(QStringLiteral("out.png"));
    const QString waitingOut = w.t.path(QStringLiteral("waiting.png"));
    w.t.desktop.saveAnswers << out << waitingOut;
    w.window.run(QStringLiteral("HeibaiTXShangse"));
    w.window.run(QStringLiteral("SecaiZQ")); // asked now, waits, and is forgotten with the close
    QTRY_COMPARE_WITH_TIMEOUT(platform.requestsTo(path).size(), 1u, 10000);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(w.window.close() || !w.window.isVisible());
    ASSERT_TRUE(waitUntilIdle(w.window, 2000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(w.window.isVisible());
    QTest::qWait(1600); // past the moment the program would be ended without the run
    EXPECT_FALSE(endedByForce) << "the run stopped by itself";
    EXPECT_EQ(platform.requestsTo(path).size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(waitingOut));
    EXPECT_TRUE(platform.requestsTo("/rest/2.0/image-process/v1/color_enhance").empty())
        << "the waiting press never ran";
}

} // namespace
} // namespace qm::app
