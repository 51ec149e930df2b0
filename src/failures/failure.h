// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "failures/dialog_kind.h"
#include "failures/platform_answer.h"
#include "net/network_error.h"
#include "settings/setting_words.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace qm {

// Tells one step's fault apart from the others where a caller must (the stitch shows its
// refusals of a whole folder in a box, a picture it cannot read on the status line only). Each is
// one object, defined beside the fault by the feature that raises it; a failure is that fault
// only when it carries that very object.
struct FaultTag
{
    const char* name;
};

// Ends a handler where the workbench has nothing more to show than a line: the dispatcher writes
// the reason to standard error and to the status line. A value: what kind of failure, the file or
// host involved, the cause and the setting to offer; reason() is its sentence, made once when
// the value is (failure_words for the shared kinds, the feature's own words for a step's fault),
// so the window and the command line say the same.
class Failure : public std::exception
{
public:
    enum class Kind {
        Step,           // a particular step's fault, worded where it is raised
        SettingsNeeded, // an operation's settings still lacking after the gate offered them
        Network,        // no reply came from a host
        Platform,       // the platform answered with an error code
        File,           // a file or folder that could not be read or written
        Picture,        // a file read whole that is no picture we decode, or one over the limits
        Setting,        // a setting missing or refused: the settings dialog is offered at it
        Guard,          // a step whose failure shows its own box (title and text) besides the line
        Stopped,        // the person stopped the run; nothing was kept
        Cancelled,      // the person cancelled a dialog; nothing was written
        Entry,          // an entry's text is not the number the step needs
        Program,        // the paint program could not be started
        Encoding,       // a finished picture could not be encoded
    };
    enum class FileStep { Read, Write, ListFolder };

    // A particular step's fault in its sentence, made by the feature that raises it (its
    // *_faults.cpp) or, for the faults no one feature owns, by shared_faults; tag: see FaultTag.
    static Failure step(const QString& sentence, const FaultTag* tag = nullptr);

    static Failure network(const net::NetworkError& error);
    // The platform's error reply; setting when the keys are at fault: the dispatcher then offers
    // the settings dialog at it.
    static Failure platform(const PlatformAnswer& answer, const QString& setting = {});
    // label: the operation (its button's label); what it needs and lacks, as the gate left it.
    static Failure settingsNeeded(const QString& label, const NeededSettings& settings);
    // A setting that is missing or malformed (problem) and was not mended when offered; file is
    // where the settings live. Carries no setting to offer: it was offered already.
    static Failure refusedSetting(const QString& name, const QString& problem, const QString& file);
    static Failure file(FileStep step, const QString& path, const QString& cause);
    // A picture the codec could not write (an encoder's or the device's failure).
    static Failure file(FileStep step, const QString& path, const codec::CodecError& error);
    // what names the picture ("D:\\a.png", or "背景图片 D:\\b.png"); cause is the codec's.
    static Failure picture(const QString& what, const QString& cause);
    static Failure picture(const QString& what, const codec::CodecError& error);
    // The box a guard shows (its title and text) and what went wrong, for the status line.
    static Failure guard(const QString& title, const QString& text, const QString& cause);
    // What was stopped ("批量文档图去手写") and what became of its results.
    static Failure stopped(const QString& what, const QString& kept);
    // Ends a run whose dialog was cancelled (the handler records it in the outcome first).
    static Failure cancelled(DialogKind dialog);
    // what names the entry ("去噪系数"), text is what it holds, expected what it must be (a whole
    // number when empty).
    static Failure entry(const QString& what, const QString& text, const QString& expected = {});
    // The paint program, the one program the workbench starts.
    static Failure program(const QString& program);
    // what: the picture ("截图"); format: "PNG" or "JPEG".
    static Failure encoding(const QString& what, const QString& format,
                            const codec::CodecError& error);

    Kind kind() const { return kind_; }
    FileStep fileStep() const { return fileStep_; }
    // The file (as given), host or setting involved; empty when none.
    const QString& subject() const { return subject_; }
    // What went wrong; for a step's fault, its sentence.
    const QString& cause() const { return cause_; }
    const QString& setting() const { return setting_; }
    const QString& settingsFile() const { return settingsFile_; }
    const QString& boxTitle() const { return boxTitle_; }
    const QString& boxText() const { return boxText_; }
    DialogKind dialog() const { return dialog_; }
    // What an entry had to hold, or the format a picture was to be encoded in.
    const QString& expected() const { return expected_; }
    bool is(const FaultTag& tag) const { return tag_ == &tag; }
    const std::optional<net::NetworkError>& networkError() const { return network_; }
    const std::optional<PlatformAnswer>& platformAnswer() const { return platform_; }
    const std::optional<NeededSettings>& neededSettings() const { return needed_; }

    // The sentence for people (failure_words).
    QString reason() const { return QString::fromUtf8(words_.c_str()); }
    const char* what() const noexcept override { return words_.c_str(); }

private:
    Failure(Kind kind, QString subject, QString cause);
    void word();

    Kind kind_ = Kind::Step;
    FileStep fileStep_ = FileStep::Read;
    QString subject_;
    QString cause_;
    QString setting_;
    QString settingsFile_;
    QString boxTitle_;
    QString boxText_;
    DialogKind dialog_ = DialogKind::Result;
    QString expected_;
    const FaultTag* tag_ = nullptr;
    std::optional<net::NetworkError> network_;
    std::optional<PlatformAnswer> platform_;
    std::optional<NeededSettings> needed_;
    std::string words_;
};

} // namespace qm
