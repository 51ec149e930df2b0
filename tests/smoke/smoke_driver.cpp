// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows package's smoke check, run under Wine by scripts/smoke-windows: starts the unpacked
// quillmere.exe against the fake platform, finds its window by title, and colourizes one picture
// the way a person would: keyboard to the buttons, the file dialogs answered by typing a path.
// With --at-start the picture is handed to the program as Explorer's "Open with" does, and only
// the colourize button is pressed.
//
//   qm_smoke_driver <path to the unpacked quillmere.exe> [--at-start]
#include "app/main_window.h"
#include "app/program.h"
#include "net/http_client.h"
#include "support/fake_platform.h"
#include "support/test_workbench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <windows.h>

namespace {

const QString kTitle = QStringLiteral("图像美化 1.6 Quillmere");
const QByteArray kColourize = "/rest/2.0/image-process/v1/colourize";
const QByteArray kResult("\x89PNG\r\n\x1a\n colourized \x00\xff", 21);

void say(const QString& line)
{
    std::fprintf(stderr, "smoke: %s\n", line.toUtf8().constData());
}

[[noreturn]] void fail(const QString& why)
{
    say(QStringLiteral("FAILED: ") + why);
    std::exit(1);
}

// Waits with the driver's own event loop running (the fake platform answers from its thread).
template <typename T> T waitFor(const std::function<T()>& probe, int seconds, const QString& what)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        if (T found = probe()) {
            return found;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    fail(QStringLiteral("timed out waiting for ") + what);
}

struct Search
{
    DWORD pid;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND hwnd, LPARAM param)
{
    auto* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (pid == s->pid && IsWindowVisible(hwnd) && wcscmp(cls, s->className) == 0) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of the program (class #32770: file dialogs and message boxes).
HWND dialogOf(DWORD pid)
{
    Search s{pid, L"#32770", nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

BOOL CALLBACK firstEdit(HWND hwnd, LPARAM param)
{
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (wcscmp(cls, L"Edit") == 0 && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Types the path into the dialog's file name box and presses its OK button.
void answerFileDialog(HWND dialog, const QString& path)
{
    HWND edit = GetDlgItem(dialog, 0x480); // edt1, the file name box of the common dialogs
    if (!edit) {
        EnumChildWindows(dialog, firstEdit, reinterpret_cast<LPARAM>(&edit));
    }
    if (!edit) {
        fail(QStringLiteral("the file dialog has no file name box"));
    }
    const std::wstring text = QDir::toNativeSeparators(path).toStdWString();
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void pressKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    QThread::msleep(60);
}

// How many Tab presses move the focus from one control to another in the real window: counted on
// a window of the same build shown offscreen, since the tab order does not depend on the screen.
int tabsBetween(QWidget& window, const QString& from, const QString& to)
{
    auto* start = window.findChild<QWidget*>(from);
    if (!start) {
        fail(QStringLiteral("no control ") + from);
    }
    start->setFocus(Qt::TabFocusReason);
    for (int tabs = 1; tabs < 400; ++tabs) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == to) {
            return tabs;
        }
    }
    fail(QStringLiteral("Tab never reaches ") + to);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool atStart = args.size() == 3 && args[2] == QStringLiteral("--at-start");
    if (args.size() != 2 && !atStart) {
        fail(QStringLiteral("usage: qm_smoke_driver <quillmere.exe> [--at-start]"));
    }
    const QString exe = QFileInfo(args[1]).absoluteFilePath();

    qm::test::FakePlatform platform;
    platform.serveTokens();
    platform.script(kColourize, qm::test::ScriptedReply::json("{\"log_id\": 1, \"image\": \"" +
                                                              kResult.toBase64() + "\"}"));
    const qm::Settings settings = qm::test::testSettings(QString::fromLatin1(platform.baseUrl()));

    // Chinese folder names on the way in and out: the paths travel as UTF-16 end to end.
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("图片 测试"));
    QDir().mkpath(folder);
    const QString picture = folder + QStringLiteral("/黑白猫.png");
    const QString saved = folder + QStringLiteral("/上色结果.png");
    {
        // Over the colourize service's smallest side (10 pixels), or nothing is sent.
        QImage grey(32, 32, QImage::Format_Grayscale8);
        grey.fill(128);
        if (!grey.save(picture)) {
            fail(QStringLiteral("cannot write ") + picture);
        }
    }

    // The tab counts, from a window of the same build.
    int toChoose = 0;
    int toColourize = 0;
    int startToColourize = 0;
    {
        qm::net::HttpClient http(std::chrono::seconds(5));
        qm::app::Program program(settings, http);
        qm::app::MainWindow model(program);
        model.show();
        QApplication::setActiveWindow(&model);
        QCoreApplication::processEvents();
        QWidget* first = QApplication::focusWidget();
        const QString firstName = first ? first->objectName() : QString();
        toChoose = firstName == QStringLiteral("b1xt")
                       ? 0
                       : tabsBetween(model, firstName, QStringLiteral("b1xt"));
        toColourize = tabsBetween(model, QStringLiteral("b1xt"), QStringLiteral("b1xtss"));
        startToColourize = firstName == QStringLiteral("b1xtss")
                               ? 0
                               : tabsBetween(model, firstName, QStringLiteral("b1xtss"));
        say(QStringLiteral("first focus %1; %2 tabs to 选择图片, then %3 to 黑白图上色")
                .arg(firstName)
                .arg(toChoose)
                .arg(toColourize));
    }

    // The program with its settings in the environment (and a settings file of its own).
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMERE_CONFIG"), work.filePath(QStringLiteral("quillmere.ini")));
    for (const QString& name :
         {QStringLiteral("bdhost"), QStringLiteral("API_KEYtx"), QStringLiteral("SECRET_KEYtx"),
          QStringLiteral("timeout_seconds")}) {
        env.insert(QStringLiteral("QUILLMERE_") + name, settings.value(name));
    }
    // Only Windows' own folders on the search path: every other DLL and plugin must come from
    // the program's folder, as on a machine that has nothing but the ZIP.
    env.insert(QStringLiteral("PATH"), QStringLiteral("C:\\windows\\system32;C:\\windows"));
    env.remove(QStringLiteral("WINEPATH"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QFileInfo(exe).absolutePath());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(exe, atStart ? QStringList{QDir::toNativeSeparators(picture)} : QStringList{});
    if (!program.waitForStarted(30000)) {
        fail(QStringLiteral("cannot start ") + exe + QStringLiteral(": ") + program.errorString());
    }
    const DWORD pid = DWORD(program.processId());
    const std::wstring title = kTitle.toStdWString();
    HWND window = waitFor<HWND>([&] { return FindWindowW(nullptr, title.c_str()); }, 60,
                                QStringLiteral("the window titled ") + kTitle);
    say(QStringLiteral("found the window titled ") + kTitle);

    SetForegroundWindow(window);
    QThread::msleep(500);
    if (atStart) {
        // Already chosen: the focus goes from where the window puts it to 黑白图上色.
        if (dialogOf(pid)) {
            fail(QStringLiteral("a dialog is open although the picture was given at start"));
        }
        for (int i = 0; i < startToColourize; ++i) {
            pressKey(VK_TAB);
        }
    } else {
        for (int i = 0; i < toChoose; ++i) {
            pressKey(VK_TAB);
        }
        pressKey(VK_SPACE);
        answerFileDialog(
            waitFor<HWND>([&] { return dialogOf(pid); }, 30, QStringLiteral("the open dialog")),
            picture);
        waitFor<bool>([&] { return dialogOf(pid) == nullptr; }, 30,
                      QStringLiteral("the open dialog to close"));
        QThread::msleep(500);
        SetForegroundWindow(window);
        for (int i = 0; i < toColourize; ++i) {
            pressKey(VK_TAB);
        }
    }
    pressKey(VK_SPACE);
    answerFileDialog(
        waitFor<HWND>([&] { return dialogOf(pid); }, 60, QStringLiteral("the save dialog")), saved);
    waitFor<bool>([&] { return QFile::exists(saved); }, 60, QStringLiteral("the saved picture"));
    QThread::msleep(3000); // the pause and the opening that follow the save
    // Whatever the shell could not open is reported in a message box; close it.
    if (HWND box = dialogOf(pid)) {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }

    QFile result(saved);
    result.open(QIODevice::ReadOnly);
    const QByteArray bytes = result.readAll();
    const auto tokens = platform.requestsTo("/oauth/2.0/token");
    const auto requests = platform.requestsTo(kColourize);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!program.waitForFinished(30000)) {
        program.kill();
    }

    if (tokens.empty()) {
        fail(QStringLiteral("no token request reached the platform"));
    }
    if (requests.size() != 1) {
        fail(QStringLiteral("%1 colourize requests instead of one").arg(requests.size()));
    }
    if (bytes != kResult) {
        fail(QStringLiteral("the saved file does not hold the platform's picture"));
    }
    // The picture the platform got is the one named at start (or chosen), not some other file.
    QFile chosen(picture);
    chosen.open(QIODevice::ReadOnly);
    const QByteArray sent = chosen.readAll().toBase64();
    bool carried = false;
    for (const QByteArray& field : requests.front().body.split('&')) {
        carried = carried || QByteArray::fromPercentEncoding(field) == "image=" + sent;
    }
    if (!carried) {
        fail(QStringLiteral("the colourize request does not carry the chosen picture"));
    }
    say(QStringLiteral("colourized %1 into %2 (%3 bytes)")
            .arg(QDir::toNativeSeparators(picture), QDir::toNativeSeparators(saved))
            .arg(bytes.size()));
    return 0;
}
