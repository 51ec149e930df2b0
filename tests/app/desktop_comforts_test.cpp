// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/comparison_view.h"
#include "app/main_window.h"
#include "app/press.h"
#include "app/qt_desktop.h"
#include "app/translations.h"
#include "core/catalogue.h"
#include "run/save_and_open.h"
#include "support/modal_answer.h"
#include "support/pictures.h"
#include "support/test_workbench.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace qm::app {
namespace {

struct Window
{
    test::TestWorkbench t;
    core::Session session{t.desktop, t.settings, t.http, t.console};
    MainWindow window{session};
};

QString savePicture(test::TestWorkbench& t, const QString& name, const QImage& image)
{
    const QString path = t.path(name);
    EXPECT_TRUE(test::save(image, path));
    return path;
}

// A person dragging files from a file manager onto the window and letting go.
bool dropOn(QWidget& target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

TEST(DropAndPaste, ADroppedPictureBecomesTheCurrentPictureAsIfChosen)
{
    Window w;
    const QImage red = test::solidImage(40, 30, Qt::red);
    const QString picture = savePicture(w.t, QStringLiteral("holiday.png"), red);
    const QString notes = w.t.writeFile(QStringLiteral("notes.txt"), "not a picture");

    // A folder, or an address that is no local file, is not taken.
    EXPECT_FALSE(dropOn(w.window, {QUrl::fromLocalFile(w.t.dir.path())}));
    EXPECT_FALSE(dropOn(w.window, {QUrl(QStringLiteral("https://example.com/cat.png"))}));
    EXPECT_FALSE(w.window.workbench().picture.isSet());

    // Of several files the first one counts.
    ASSERT_TRUE(dropOn(w.window, {QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(w.window.workbench().picture.path(), picture);
    EXPECT_EQ(w.window.workbench().picture.stem(), QStringLiteral("holiday"));
    ASSERT_NE(w.window.preview(), nullptr);
    EXPECT_EQ(w.window.preview()->pixmap().toImage().convertToFormat(QImage::Format_RGB32), red);
    EXPECT_TRUE(w.t.desktop.openTitles.isEmpty()); // no dialog

    // Not a picture: the same answer as the dialog gives.
    ASSERT_TRUE(dropOn(w.window, {QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(w.window.workbench().picture.path(), notes);
    EXPECT_TRUE(w.window.preview()->pixmap().isNull());
    EXPECT_TRUE(w.window.preview()->text().contains(QStringLiteral("notes.txt")));
    EXPECT_TRUE(w.window.statusLine()->text().contains(QStringLiteral("无法预览")));

    // During a run a drop is taken too: it is for the next press, the run keeps its own picture.
    w.t.desktop.onMessage = [&](const test::ScriptedDesktop::Message&) {
        EXPECT_TRUE(dropOn(w.window, {QUrl::fromLocalFile(picture)}));
    };
    w.t.settings.API_KEYtx.clear();
    pressAndWait(w.window, QStringLiteral("HeibaiTXShangse"));
    EXPECT_EQ(w.window.workbench().picture.path(), picture);
    EXPECT_EQ(w.t.desktop.saveDialogs.size(), 0u);
}

TEST(StartPicture, APictureNamedAtStartIsChosenAsByTheDialogAndAnythingElseStillOpensTheWindow)
{
    const QImage red = test::solidImage(40, 30, Qt::red);
    struct Case
    {
        const char* name;
        QString file; // in the test's folder; empty: nothing named
        bool picture;
    };
    const Case cases[] = {
        {"a picture in a Chinese folder", QStringLiteral("相册/holiday.png"), true},
        {"a text file", QStringLiteral("notes.txt"), false},
        {"a file that is not there", QStringLiteral("gone.jpg"), false},
        {"nothing named", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.window.show();
        QString path;
        if (!c.file.isEmpty()) {
            path = w.t.path(c.file);
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (c.picture) {
                ASSERT_TRUE(test::save(red, path));
            } else if (!c.file.startsWith(QStringLiteral("gone"))) {
                w.t.writeFile(c.file, "not a picture");
            }
        }
        // As a file manager hands it over: native separators, after an option of Qt's own.
        w.window.chooseAtStart(
            startPicture({QStringLiteral("--reverse"), QDir::toNativeSeparators(path)}));

        EXPECT_TRUE(w.window.isVisible());
        EXPECT_FALSE(w.window.isBusy());
        EXPECT_TRUE(w.t.desktop.openTitles.isEmpty()); // no dialog
        EXPECT_TRUE(w.t.desktop.messages.empty());     // and no box in the way
        if (path.isEmpty()) {
            EXPECT_FALSE(w.window.workbench().picture.isSet());
            EXPECT_EQ(w.window.preview(), nullptr);
            continue;
        }
        // The path as the open dialog gives it, and its stem, whatever the file holds.
        EXPECT_EQ(w.window.workbench().picture.path(), QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(w.window.workbench().picture.stem(), QFileInfo(path).completeBaseName());
        ASSERT_NE(w.window.preview(), nullptr);
        if (c.picture) {
            EXPECT_EQ(w.window.preview()->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                      red);
            EXPECT_EQ(w.window.statusLine()->text(),
                      QStringLiteral("已选择：") + QDir::toNativeSeparators(path));
        } else {
            EXPECT_TRUE(w.window.preview()->pixmap().isNull());
            EXPECT_TRUE(w.window.preview()->text().contains(QFileInfo(path).fileName()));
            EXPECT_TRUE(w.window.statusLine()->text().contains(QStringLiteral("无法预览")))
                << w.window.statusLine()->text().toStdString();
        }
    }
}

class Paste : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef Q_OS_WIN
        // Windows keeps caches under the user's local application data, which no variable
        // moves; Qt's test mode gives tests a folder of their own there, emptied around each.
        QStandardPaths::setTestModeEnabled(true);
        cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir(cacheFolder()).removeRecursively();
#else
        oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        cacheRoot = cache.path();
#endif
    }
    void TearDown() override
    {
#ifdef Q_OS_WIN
        QDir(cacheFolder()).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
#else
        qputenv("XDG_CACHE_HOME", oldCache);
#endif
    }
    QString cacheFolder() const
    {
        return cacheRoot + QStringLiteral("/quillmere");
    }

    QTemporaryDir cache;
    QString cacheRoot;
    QByteArray oldCache;
    Window w;
};

TEST_F(Paste, APictureOnTheClipboardIsKeptAsANamedPngInTheCacheFolder)
{
    const QImage picture = test::gradientImage(64, 48);
    QGuiApplication::clipboard()->setImage(picture);
    pressAndWait(w.window, QStringLiteral("pastePicture"));
    pressAndWait(w.window,
                 QStringLiteral("pastePicture")); // again within the same second: a new name

    const QDir folder(cacheFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << w.window.statusLine()->text().toStdString();
    const QRegularExpression named(QStringLiteral("^剪贴板-\\d{8}-\\d{6}( \\(2\\))?\\.png$"));
    for (const QString& file : files) {
        EXPECT_TRUE(named.match(file).hasMatch()) << file.toStdString();
        EXPECT_EQ(QImage(folder.filePath(file)).convertToFormat(QImage::Format_RGB32), picture);
    }
    const QString current = w.window.workbench().picture.path();
    EXPECT_TRUE(files.contains(QFileInfo(current).fileName()));
    EXPECT_TRUE(w.window.workbench().picture.stem().startsWith(QStringLiteral("剪贴板-")));
    EXPECT_EQ(w.window.workbench().picture.suggestedName(QStringLiteral("%s-图像去雾.png")),
              QFileInfo(current).completeBaseName() + QStringLiteral("-图像去雾.png"));
    EXPECT_EQ(w.window.preview()->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              picture);
}

TEST_F(Paste, ACopiedFileIsThatFileAndTextIsRefused)
{
    const QString picture =
        savePicture(w.t, QStringLiteral("copied.png"), test::solidImage(8, 8, Qt::blue));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(picture)});
    QGuiApplication::clipboard()->setMimeData(data);
    pressAndWait(w.window, QStringLiteral("pastePicture"));
    EXPECT_EQ(w.window.workbench().picture.path(), picture);

    QGuiApplication::clipboard()->setText(QStringLiteral("just words"));
    pressAndWait(w.window, QStringLiteral("pastePicture"));
    EXPECT_EQ(w.window.workbench().picture.path(), picture);
    EXPECT_TRUE(w.window.statusLine()->text().startsWith(QStringLiteral("失败：剪贴板里没有图片")));
    EXPECT_FALSE(QDir(cacheFolder()).exists());
}

TEST_F(Paste, CtrlVAndCtrlOReachTheWindowButAnEntryKeepsItsPaste)
{
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const QString picture =
        savePicture(w.t, QStringLiteral("keys.png"), test::solidImage(8, 8, Qt::green));
    w.t.desktop.openAnswers << picture;
    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w.t.desktop.openKinds, std::vector<DialogKind>{DialogKind::Picture});
    EXPECT_EQ(w.window.workbench().picture.path(), picture);

    QGuiApplication::clipboard()->setText(QStringLiteral("美少女"));
    QLineEdit* title = w.window.entryField(Entry::Title);
    title->setFocus();
    title->clear();
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), QStringLiteral("美少女"));
    EXPECT_EQ(w.window.workbench().picture.path(), picture);
}

// Effects' results are shown beside the current picture: the window takes what the desktop shows.
struct Comparison : Window
{
    Comparison()
    {
        t.desktop.onShowResult = [this](const QString& p) { window.showComparison(p); };
    }
};

QColor colourAt(QWidget* view, double fractionX)
{
    const QImage shot = view->grab().toImage();
    const ComparisonView* c = static_cast<ComparisonView*>(view);
    const QRect r = c->pictureRect();
    return shot.pixelColor(r.left() + int(fractionX * r.width()), r.top() + r.height() / 4);
}

TEST(ComparisonView, ShowsBothPicturesAtTheShownSizeAndMovesItsDivider)
{
    Comparison w;
    // A 2000 x 1000 original and a result twice its size: both shown in 1200 x 600.
    const QString original =
        savePicture(w.t, QStringLiteral("cat.png"), test::solidImage(2000, 1000, Qt::red));
    w.t.desktop.openAnswers << original;
    pressAndWait(w.window, QStringLiteral("selectpic"));
    saveAndOpen(w.window.workbench(), test::encode(test::solidImage(4000, 2000, Qt::blue), "png"),
                SaveTarget{w.t.path(QStringLiteral("cat-无损放大.png"))},
                std::chrono::milliseconds(0));

    ComparisonView* view = w.window.comparison();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisibleTo(&w.window));
    EXPECT_FALSE(w.window.preview()->isVisibleTo(&w.window));
    int row = -1, column = -1, rows = 0, columns = 0;
    w.window.grid()->getItemPosition(w.window.grid()->indexOf(view), &row, &column, &rows,
                                     &columns);
    EXPECT_EQ(std::tie(row, column, rows, columns), std::make_tuple(0, 1, 18, 20));
    EXPECT_EQ(view->size(), QSize(1280, 600));
    EXPECT_EQ(view->pictureRect(), QRect(40, 0, 1200, 600));
    EXPECT_EQ(view->before().size(), QSize(1200, 600));
    EXPECT_EQ(view->after().size(), QSize(1200, 600));
    EXPECT_EQ(w.t.desktop.openedPaths, QStringList{w.t.path(QStringLiteral("cat-无损放大.png"))});

    // Original left of the divider, result right of it.
    EXPECT_EQ(colourAt(view, 0.45), QColor(Qt::red));
    EXPECT_EQ(colourAt(view, 0.55), QColor(Qt::blue));
    const int y = view->pictureRect().center().y();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(40 + 600, y));
    QTest::mouseMove(view, QPoint(40 + 300, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40 + 300, y));
    EXPECT_NEAR(view->divider(), 0.25, 0.002);
    EXPECT_EQ(colourAt(view, 0.20), QColor(Qt::red));
    EXPECT_EQ(colourAt(view, 0.30), QColor(Qt::blue));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_NEAR(view->divider(), 0.30, 0.002);

    // The space bar flips between the whole of each.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(view->showing(), ComparisonView::Showing::Before);
    EXPECT_EQ(colourAt(view, 0.9), QColor(Qt::red));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(view->showing(), ComparisonView::Showing::After);
    EXPECT_EQ(colourAt(view, 0.1), QColor(Qt::blue));
    EXPECT_FALSE(view->accessibleName().isEmpty());

    // Choosing another picture brings the plain preview back.
    w.t.desktop.openAnswers << original;
    pressAndWait(w.window, QStringLiteral("selectpic"));
    EXPECT_FALSE(view->isVisibleTo(&w.window));
    EXPECT_TRUE(w.window.preview()->isVisibleTo(&w.window));
}

TEST(ComparisonView, AResultThatIsNoPictureKeepsThePlainPreview)
{
    Comparison w;
    const QString original =
        savePicture(w.t, QStringLiteral("cat.png"), test::solidImage(20, 10, Qt::red));
    w.t.desktop.openAnswers << original;
    pressAndWait(w.window, QStringLiteral("selectpic"));
    w.window.showComparison(w.t.writeFile(QStringLiteral("reply.png"), "{\"error_code\": 17}"));
    EXPECT_TRUE(w.window.comparison() == nullptr || !w.window.comparison()->isVisibleTo(&w.window));
    EXPECT_TRUE(w.window.preview()->isVisibleTo(&w.window));
}

TEST(ComparisonView, FittedSizeNeverEnlargesAndKeepsProportions)
{
    const QSize box(1280, 600);
    const struct
    {
        QSize picture;
        QSize shown;
    } cases[] = {
        {{640, 480}, {640, 480}},    {{1280, 600}, {1280, 600}}, {{2560, 1200}, {1280, 600}},
        {{4000, 1000}, {1280, 320}}, {{1000, 3000}, {200, 600}}, {{100000, 1}, {1280, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        EXPECT_EQ(fittedSize(c.picture, box), c.shown);
    }
}

TEST(Accessibility, EveryControlHasItsOwnNameAndEntriesTheirMeaning)
{
    Window w;
    QSet<QString> names;
    int controls = 0;
    for (QObject* child : w.window.panel()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        ++controls;
        const QString name = widget->accessibleName();
        SCOPED_TRACE(widget->objectName().toStdString() + " " + name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        if (auto* entry = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_NE(name, entry->text()); // the example text is not what the field is
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(name, button->text());
        }
    }
    EXPECT_EQ(controls, 47);
    EXPECT_FALSE(w.window.statusLine()->accessibleName().isEmpty());
}

TEST(Translations, StandardDialogsSpeakChinese)
{
    const QStringList loaded = installQtTranslations(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(loaded.isEmpty()) << "Qt's Chinese translations are not installed";
    EXPECT_TRUE(loaded.first().endsWith(QStringLiteral("qtbase_zh_CN.qm")));

    QWidget window;
    window.show();
    QtDesktop qtDesktop(&window, {}, {});
    Desktop& desktop = qtDesktop;
    QStringList buttons;
    test::whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
            buttons << b->text().remove(QLatin1Char('&'));
        }
        dialog->reject();
    });
    EXPECT_TRUE(desktop.openFile(DialogKind::Picture).isEmpty());
    // Labels may carry their mnemonic, as in "打开(O)".
    const auto has = [&](const QString& label) {
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](const QString& b) { return b.startsWith(label); });
    };
    EXPECT_TRUE(has(QStringLiteral("取消"))) << buttons.join(u' ').toStdString();
    EXPECT_TRUE(has(QStringLiteral("打开"))) << buttons.join(u' ').toStdString();
}

} // namespace
} // namespace qm::app
