// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/desktop.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qm {

struct Workbench;

// One thing an operation needs from the person before its work starts, declared beside the
// operation. The window asks a person; the command line answers from its arguments. Either way
// every answer is in the request before the first byte is read or sent, so a cancel costs nothing.
struct Ask
{
    enum class Kind {
        Box,    // a box the person reads first (title, text)
        File,   // a file to open (dialog, title)
        Folder, // a folder (dialog, title)
        Save,   // where the result goes (save; its initial name is a format, %s the stem)
        Check,  // a quick refusal before any question more: settings, entries, the paint program
    };
    Kind kind = Kind::Box;
    DialogKind dialog = DialogKind::Result;
    QString title;
    QString text;
    SaveDialog save;
    // A cancel here ends the run only after the next question too was asked: two dialogs that
    // belong together are always both shown.
    bool pairedWithNext = false;
    // Check: true to go on; false when the run ends here, having said why itself (a guard's box).
    std::function<bool(Workbench&)> check;

    static Ask box(const QString& title, const QString& text);
    static Ask file(DialogKind dialog, const QString& title = {});
    static Ask folder(DialogKind dialog, const QString& title = {});
    // The suggested name as a format ("%s-图像去雾.png"); the suffix added to a typed bare name.
    static Ask saveAs(const QString& nameFormat,
                      const QString& defaultSuffix = QStringLiteral("png"));
    static Ask saveAs(const SaveDialog& dialog);
    // A check that refuses by throwing Failure.
    static Ask refuseUnless(const std::function<void(Workbench&)>& check);
    static Ask goOnIf(std::function<bool(Workbench&)> check);
    // The same ask, paired with the next one.
    Ask pairedWithNextAsk() const;
};
using Asks = std::vector<Ask>;

// The current picture chosen and readable whole, before any question about it.
Ask pictureCheck();

// Which form of an operation the request is for.
enum class Form { Platform, Local };

// What the person chose before the run: the files and folders its dialogs stood for, by kind,
// and the form that runs. Filled by a front end before the run; the run only reads it.
class Request
{
public:
    Form form = Form::Platform;

    void choose(DialogKind dialog, const QString& path) { chosen_[dialog] = path; }
    bool has(DialogKind dialog) const { return chosen_.count(dialog) != 0; }
    // The path chosen for that dialog; an operation reading an answer it never declared is a
    // fault of ours (std::logic_error), never a dialog that nobody would answer.
    QString chosen(DialogKind dialog) const;

private:
    std::map<DialogKind, QString> chosen_;
};

// Who answers an operation's questions: a person through the desktop, or the command line's
// arguments. The order, the checks and what a cancel means are the same for both (answerAsks).
class Answers
{
public:
    virtual ~Answers() = default;
    // A box to read first.
    virtual void show(const Ask& ask) = 0;
    // The path that answers a file, folder or save ask; empty: none (a cancel).
    virtual QString chosenFor(Workbench& wb, const Ask& ask) = 0;
};

// Goes through the asks in the order declared, filling wb.request. False when a dialog was
// cancelled (recorded in the outcome) or a check ended the run; a refusal throws Failure before
// the next question.
bool answerAsks(Workbench& wb, const Asks& asks, Answers& answers);
// answerAsks with a person at the desktop.
bool askPerson(Workbench& wb, const Asks& asks);

} // namespace qm
