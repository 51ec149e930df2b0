// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/request.h"

#include "files/file_io.h"
#include "run/workbench.h"

#include <stdexcept>

namespace qm {

// Builds the questions an operation declares and puts them to whoever answers. answerAsks walks
// the list in order: boxes are shown, checks may end the run, and each chosen path goes into the
// request, from which the run later reads it. PersonAtDesktop answers through the desktop's
// dialogs; another Answers can take its place without changing the order or the meaning of a
// cancel.
Ask Ask::box(const QString& title, const QString& text)
{
    Ask ask;
    ask.kind = Kind::Box;
    ask.title = title;
    ask.text = text;
    return ask;
}

Ask Ask::file(DialogKind dialog, const QString& title)
{
    Ask ask;
    ask.kind = Kind::File;
    ask.dialog = dialog;
    ask.title = title;
    return ask;
}

Ask Ask::folder(DialogKind dialog, const QString& title)
{
    Ask ask = file(dialog, title);
    ask.kind = Kind::Folder;
    return ask;
}

Ask Ask::saveAs(const QString& nameFormat, const QString& defaultSuffix)
{
    SaveDialog dialog;
    dialog.initialName = nameFormat;
    dialog.defaultSuffix = defaultSuffix;
    return saveAs(dialog);
}

Ask Ask::saveAs(const SaveDialog& dialog)
{
    Ask ask;
    ask.kind = Kind::Save;
    ask.dialog = dialog.kind;
    ask.save = dialog;
    return ask;
}

Ask Ask::refuseUnless(const std::function<void(Workbench&)>& check)
{
    // The check is captured by copy, because the Ask outlives this call. A refusal leaves as an
    // exception, so returning at all means go on.
    return goOnIf([check](Workbench& wb) {
        check(wb);
        return true;
    });
}

Ask Ask::goOnIf(std::function<bool(Workbench&)> check)
{
    Ask ask;
    ask.kind = Kind::Check;
    ask.check = std::move(check);
    return ask;
}

Ask pictureCheck()
{
    // The path is read when the check runs, not when the ask is declared, so it is that of the
    // picture current at that time.
    return Ask::refuseUnless([](Workbench& wb) { checkWholeFile(wb.picture.path()); });
}

QString Request::chosen(DialogKind dialog) const
{
    const auto it = chosen_.find(dialog);
    if (it == chosen_.end()) {
        throw std::logic_error("a run read an answer it never asked for: " +
                               dialogKindKey(dialog).toStdString());
    }
    return it->second;
}

Ask Ask::pairedWithNextAsk() const
{
    Ask ask = *this;
    ask.pairedWithNext = true;
    return ask;
}

bool answerAsks(Workbench& wb, const Asks& asks, Answers& answers)
{
    std::optional<DialogKind> cancelled;
    for (const Ask& ask : asks) {
        if (ask.kind == Ask::Kind::Box) {
            answers.show(ask);
            continue;
        }
        if (ask.kind == Ask::Kind::Check) {
            if (!ask.check(wb)) {
                return false;
            }
            continue;
        }
        const QString answer = answers.chosenFor(wb, ask);
        // The first cancel is the one recorded: if both dialogs of a pair are cancelled, the
        // outcome names the first.
        if (answer.isEmpty() && !cancelled) {
            cancelled = ask.dialog;
        }
        // After a cancel in a paired ask the loop goes on to the next question. Answering that one
        // does not undo the cancel: the run still ends there, under the first dialog's kind.
        if (cancelled && !ask.pairedWithNext) {
            wb.cancelled(*cancelled);
            return false;
        }
        wb.request.choose(ask.dialog, answer);
    }
    return true;
}

namespace {

class PersonAtDesktop : public Answers
{
public:
    explicit PersonAtDesktop(Desktop& desktop) : desktop_(desktop) {}
    void show(const Ask& ask) override { desktop_.message(ask.title, ask.text); }
    QString chosenFor(Workbench& wb, const Ask& ask) override
    {
        switch (ask.kind) {
        case Ask::Kind::File:
            return desktop_.openFile(ask.dialog, ask.title);
        case Ask::Kind::Folder:
            return desktop_.chooseFolder(ask.dialog, ask.title);
        // Only Save gets here, since answerAsks handles boxes and checks itself. The dialog is
        // copied so that the declared ask keeps its name format.
        default: {
            SaveDialog dialog = ask.save;
            dialog.initialName = wb.picture.suggestedName(dialog.initialName);
            return desktop_.saveFile(dialog);
        }
        }
    }

private:
    Desktop& desktop_;
};

} // namespace

bool askPerson(Workbench& wb, const Asks& asks)
{
    PersonAtDesktop person(wb.desktop);
    return answerAsks(wb, asks, person);
}

} // namespace qm
