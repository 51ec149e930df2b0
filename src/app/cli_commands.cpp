// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_commands.h"

#include "app/cli_answers.h"
#include "app/terminal_desktop.h"
#include "core/catalogue.h"
#include "core/operation_run.h"
#include "core/session.h"
#include "engine/engine_choice.h"
#include "engine/enlarge_network.h"
#include "failures/failure_words.h"
#include "net/http_client.h"
#include "run/current_picture.h"
#include "run/whole_number.h"
#include "settings/configuration.h"
#include "settings/keychain_store.h"
#include "settings/secret_mask.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace qm::app {

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

Console& terminal()
{
    static Console console;
    return console;
}

int usageError(const QString& text, const QString& helpHint)
{
    terminal().err(QStringLiteral("quillmere: %1").arg(text));
    terminal().err(QStringLiteral("（%1 列出用法）").arg(helpHint));
    return kUsage;
}

// Empty when the settings cannot be used at all; the reason is on standard error.
std::optional<Settings> loadSettings()
{
    KeychainStore store;
    Configuration configuration(Settings::defaultPath(), &store);
    Settings settings = configuration.load();
    if (!configuration.startRefusal().isEmpty()) {
        terminal().err(QStringLiteral("quillmere: %1").arg(configuration.startRefusal()));
        return std::nullopt;
    }
    return settings;
}

// A session without a window over the terminal: each run's end comes back to the caller. The
// settings are the caller's and outlive it.
struct TerminalSession
{
    explicit TerminalSession(const Settings& settings, EntryFields& entries)
        : http(std::chrono::seconds(settings.timeout_seconds)),
          session(desktop, settings, http, console)
    {
        desktop.settings = &settings;
        console.masking = &settings;
        session.lendEntries(&entries);
    }

    net::HttpClient http;
    TerminalDesktop desktop;
    TerminalConsole console;
    core::Session session;
};

// The folder -o names, made when missing, into folder (left as it is without -o); false after
// the usage error when it cannot be made.
bool takeOutputFolder(const QCommandLineParser& parser, const QCommandLineOption& output,
                      const QString& hint, QString& folder)
{
    if (!parser.isSet(output)) {
        return true;
    }
    folder = QFileInfo(parser.value(output)).absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        usageError(QStringLiteral("无法创建输出文件夹 %1").arg(shownPath(folder)), hint);
        return false;
    }
    return true;
}

// "；a.png 已存在，结果存为 a (2).png" when the result did not get the name asked for.
QString renamedNote(const std::vector<WrittenResult>& claims, const QString& path)
{
    for (const WrittenResult& claim : claims) {
        if (claim.path == path && claim.renamed()) {
            return QStringLiteral("；") + renamedResultsNote({claim});
        }
    }
    return {};
}

// The failure's sentence first, then what the settings gate would have shown under it.
void sayFailure(TerminalDesktop& desktop, const QString& line, const Settings& settings)
{
    terminal().err(withoutSecrets(line, &settings));
    for (const QString& detail : desktop.takeSettingsDetails()) {
        terminal().err(withoutSecrets(QStringLiteral("  ") + detail, &settings));
    }
}

// One line per result that went to another name, for the tools' closing lines.
void sayRenamed(const std::vector<WrittenResult>& results)
{
    const QString note = renamedResultsNote(results);
    if (!note.isEmpty()) {
        for (const QString& line : note.split(QLatin1Char('\n'))) {
            terminal().out(QStringLiteral("另存：%1").arg(line));
        }
    }
}

int runApply(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, {},
                                    QStringLiteral("FOLDER"));
    const QCommandLineOption engine(QStringLiteral("engine"), {}, QStringLiteral("ENGINE"));
    const QCommandLineOption enlarge(QStringLiteral("enlarge"), {}, QStringLiteral("HOW"));
    parser.addOptions({help, output, engine, enlarge});
    // The options that fill entries, as the catalogue declares them.
    std::vector<QCommandLineOption> filling;
    for (const core::EntryOption& option : core::entryOptions()) {
        filling.emplace_back(option.name, QString(), option.value);
        parser.addOption(filling.back());
    }
    const QString hint = QStringLiteral("quillmere apply --help");
    if (!parser.parse(QStringList{QStringLiteral("quillmere")} + arguments)) {
        return usageError(parser.errorText(), hint);
    }
    if (parser.isSet(help)) {
        std::fputs(applyHelp().toUtf8().constData(), stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments().mid(1);
    if (positional.size() < 2) {
        return usageError(QStringLiteral("要给出效果和至少一个图片文件"), hint);
    }
    const core::Operation* effect = core::operationForCommandLine(positional.first());
    if (!effect) {
        return usageError(QStringLiteral("没有这个效果：%1").arg(positional.first()), hint);
    }
    const QString engineName = parser.value(engine).trimmed().toLower();
    if (parser.isSet(engine) && !engine::engineMode(engineName).has_value()) {
        return usageError(QStringLiteral("--engine 只能是 auto、cloud 或 local"), hint);
    }
    const QString enlargeName = parser.value(enlarge).trimmed().toLower();
    if (parser.isSet(enlarge) && !engine::enlargeChoice(enlargeName).has_value()) {
        return usageError(QStringLiteral("--enlarge 只能是 quality、fast 或 plain"), hint);
    }
    StoredEntries entries;
    for (std::size_t i = 0; i < filling.size(); ++i) {
        const core::EntryOption& option = core::entryOptions()[qsizetype(i)];
        if (!parser.isSet(filling[i])) {
            if (!option.missing.isEmpty() && effect->reads.contains(option.entries.first())) {
                return usageError(option.missing, hint);
            }
            continue;
        }
        // One value per entry, in order, separated by commas.
        const QStringList values = parser.value(filling[i]).split(QLatin1Char(','));
        if (values.size() != option.entries.size()) {
            return usageError(QStringLiteral("--%1 要写成 %2").arg(option.name, option.value),
                              hint);
        }
        for (qsizetype k = 0; k < values.size(); ++k) {
            entries.setText(option.entries[k], values[k]);
        }
    }
    QString folder;
    if (!takeOutputFolder(parser, output, hint, folder)) {
        return kUsage;
    }

    std::optional<Settings> loaded = loadSettings();
    if (!loaded) {
        return kUsage;
    }
    Settings& settings = *loaded;
    if (parser.isSet(engine)) {
        settings.engine = engineName;
    }
    if (parser.isSet(enlarge)) {
        settings.enlarge = enlargeName;
    }
    TerminalSession view(settings, entries);
    TerminalDesktop& desktop = view.desktop;
    core::Session& session = view.session;
    Workbench& wb = session.workbench();

    // The same request as the window's, answered from the arguments.
    ArgumentAnswers answers;
    answers.settings = &settings;
    const core::Answerer answerer = [&answers](Workbench& w, const Asks& asks) {
        return answers.answer(w, asks);
    };
    const QStringList files = positional.mid(1);
    TerminalBar bar(int(files.size()));
    int failed = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString file = QFileInfo(files[i]).absoluteFilePath();
        bar.show(i, QFileInfo(file).fileName());
        answers.outputFolder = folder.isEmpty() ? QFileInfo(file).absolutePath() : folder;
        answers.resultStem = stemOf(file);
        desktop.takeSettingsDetails(); // what an earlier file's run was offered is not this one's
        const core::RunEnd end = session.dispatch(effect->label, [&] {
            wb.picture.choose(file);
            core::runOperation(wb, *effect, answerer);
        });
        QString reason = end.failure.value_or(QString());
        bar.clear();
        // The line is made from what the run did: where each result went, and who made it.
        if (reason.isEmpty() && !wb.outcome.written.empty()) {
            for (const WrittenResult& result : wb.outcome.written) {
                terminal().out(QStringLiteral("成功：%1 → %2（%3）")
                                   .arg(shownPath(file), shownPath(result.path),
                                        qm::engineName(wb.outcome.engine) +
                                            renamedNote(answers.claims, result.path)));
            }
        } else {
            ++failed;
            if (reason.isEmpty()) {
                reason = wb.outcome.cancelled ? cancelledLine(effect->label, *wb.outcome.cancelled)
                                              : QStringLiteral("没有生成结果");
            }
            sayFailure(desktop, QStringLiteral("失败：%1：%2").arg(shownPath(file), reason),
                       settings);
        }
        answers.releaseEmptyClaims();
    }
    bar.clear();
    return failed == 0 ? 0 : kFailed;
}

// The tool the words name ("turn cw", "png2jpg") and the operands after them.
const core::Operation* toolIn(const QStringList& words, QStringList& operands)
{
    for (int used = std::min(int(words.size()), 2); used > 0; --used) {
        if (const core::Operation* tool =
                core::toolForCommandLine(words.mid(0, used).join(QLatin1Char(' ')))) {
            operands = words.mid(used);
            return tool;
        }
    }
    return nullptr;
}

int runTools(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, {},
                                    QStringLiteral("FOLDER"));
    parser.addOptions({help, output});
    const QString hint = QStringLiteral("quillmere tools --help");
    if (!parser.parse(QStringList{QStringLiteral("quillmere")} + arguments)) {
        return usageError(parser.errorText(), hint);
    }
    if (parser.isSet(help)) {
        std::fputs(toolsHelp().toUtf8().constData(), stdout);
        return 0;
    }
    const QStringList words = parser.positionalArguments().mid(1);
    QStringList operands;
    const core::Operation* tool = toolIn(words, operands);
    // An operand for each entry the tool reads, then its folder or picture.
    if (!tool || operands.size() != tool->reads.size() + 1) {
        return usageError(QStringLiteral("不认识的工具用法：%1").arg(words.join(QLatin1Char(' '))),
                          hint);
    }
    StoredEntries entries;
    for (int i = 0; i < tool->reads.size(); ++i) {
        const std::optional<qint64> count = wholeNumber(operands[i]);
        if (!count || *count < 1) {
            return usageError(QStringLiteral("段数和条数要是至少为 1 的整数"), hint);
        }
        entries.setText(tool->reads[i], operands[i]);
    }
    const QString input = QFileInfo(operands.last()).absoluteFilePath();
    QString folder =
        tool->toolInput == core::ToolInput::Folder ? input : QFileInfo(input).absolutePath();
    if (tool->toolInput == core::ToolInput::Picture &&
        !takeOutputFolder(parser, output, hint, folder)) {
        return kUsage;
    }

    std::optional<Settings> loaded = loadSettings();
    if (!loaded) {
        return kUsage;
    }
    TerminalSession view(*loaded, entries);
    view.desktop.drawsProgress = true;
    view.desktop.saysMessages = false;
    view.console.saysDiagnostics = false; // the handlers' own lines repeat the boxes
    // The same run as the tool's button in the window, its questions answered by the operands.
    ArgumentAnswers answers;
    answers.settings = &*loaded;
    answers.saysBoxes = false;
    answers.folders = {folder};
    Workbench& wb = view.session.workbench();
    const core::RunEnd end = view.session.dispatch(tool->label, [&] {
        if (tool->toolInput == core::ToolInput::Picture) {
            wb.picture.choose(input);
        }
        core::runOperation(wb, *tool, [&answers](Workbench& w, const Asks& asks) {
            return answers.answer(w, asks);
        });
    });
    const Outcome& outcome = wb.outcome;
    for (const WrittenResult& result : outcome.written) {
        terminal().out(QStringLiteral("成功：%1").arg(shownPath(result.path)));
    }
    sayRenamed(outcome.written);
    for (const FileFailure& failed : outcome.failedFiles) {
        terminal().err(QStringLiteral("失败：%1：%2").arg(failed.name, failed.reason));
    }
    QString reason = end.failure.value_or(QString());
    if (reason.isEmpty() && outcome.cancelled) {
        reason = cancelledLine(tool->label, *outcome.cancelled);
    }
    if (!reason.isEmpty()) {
        sayFailure(view.desktop, QStringLiteral("失败：%1").arg(reason), *loaded);
    }
    return reason.isEmpty() && outcome.failedFiles.empty() ? 0 : kFailed;
}

} // namespace

bool isSubcommand(const QString& argument)
{
    return argument == u"apply" || argument == u"tools";
}

int runSubcommand(const QStringList& arguments)
{
    if (arguments.value(0) == u"apply") {
        return runApply(arguments);
    }
    return runTools(arguments);
}

} // namespace qm::app
