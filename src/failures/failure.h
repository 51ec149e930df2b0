// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "failures/dialog_kind.h"
#include "failures/platform_answer.h"
#include "net/network_error.h"
#include "settings/setting_words.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <string>

namespace qm {

// What went wrong in one particular step, where no general kind says it; each is worded once in
// failure_words, with the figures its sentence names (in the order given).
enum class Fault {
    NoPictureChosen,
    SavedButNoViewer,   // the path
    BackgroundTooLarge, // width, height
    NeedsTransparency,
    ReplyWithoutContent, // the step, the missing member
    ReplyWithoutToken,   // the step
    TokenReplyWithoutToken,
    ReplyWithoutResult, // the missing member
    ResultNotBase64,    // the member
    ReplyNotJson,       // the step, the HTTP status
    HostReplyNotJson,   // the host, the HTTP status
    StepRefused,        // the step, the platform's sentence
    TitleTooLong,       // characters, the most taken
    SdkKeysMissing,
    PaintingTimedOut, // seconds
    TooFewAddresses,  // how many came
    NoToken,
    NoTaskId,
    AddressEmpty,
    AddressNotWeb,
    AddressScheme, // the scheme
    AddressWithoutHost,
    BrowserDidNotOpen,
    ClipboardEmpty,
    ClipboardWithoutPicture,
    ClipboardPictureEmpty,
    PasteFolder, // the folder
    NoNetworkModule,
    CutoutModelMissing,
    CutoutModelUnusable, // the model's path, the cause
    CutoutModelFailed,   // the model's path, the cause
    CutoutModelOutput,   // the model's path, the mask's side
    EnlargeModelMissing,
    EnlargeModelUnusable, // the model's path, the cause
    EnlargeModelFailed,   // the model's path, the cause
    EnlargeModelOutput,   // the model's path
    EnlargedOverLimit,    // width, height, enlarged width, height, the limit in 10 000 pixels
    PictureMissing,       // the path
    OverLocalLimit,       // the path, width, height, the limit in ten thousands of pixels
    RegionOutside,        // left, top, right, bottom, width, height
    ScreenUnreadable,
    ScreenRegionUnreadable, // width, height
    RegionOverflow,
    RegionOutsideSent, // width, height
    RegionReplyUndecodable,
    UndecodableNotSent, // what, the codec's cause
    NotAPictureNotSent,
    TooSmall,                // what, the service, the shortest side taken
    TooNarrow,               // what, the service, the aspect taken
    CannotCompress,          // what, the service, megabytes
    BatchStopped,            // the file, done, total, the reason
    CutoutRefused,           // the HTTP status
    CutoutRefusedSaying,     // the HTTP status, the start of the service's answer
    CutoutRefusedNotText,    // the HTTP status, the answer's size in bytes
    KeyCheckIncomplete,      // the setting's label, what is wrong with it
    KeyCheckNotTokenService, // the HTTP status
    KeyCheckUnknownApiKey,
    KeyCheckWrongSecretKey,
    KeyCheckNoToken, // the HTTP status
    KeyCheckRefused, // the platform's answer in words
    NothingToStitch,
    StitchTooLarge, // width, height, the longest side JPEG takes
    GridCountBelowOne,
    GridFinerThanPicture, // width, height
};

// Ends a handler where the workbench has nothing more to show than a line: the dispatcher writes
// the reason to standard error and to the status line. A value: what kind of failure, the file or
// host involved, the cause and the setting to offer; reason() is its sentence, made by the one
// module that words failures (failure_words), so the window and the command line say the same.
class Failure : public std::exception
{
public:
    enum class Kind {
        Step,           // a particular step's fault (Fault), with its figures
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

    static Failure step(Fault fault, const QStringList& figures = {});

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
    const QString& cause() const { return cause_; }
    const QString& setting() const { return setting_; }
    const QString& settingsFile() const { return settingsFile_; }
    const QString& boxTitle() const { return boxTitle_; }
    const QString& boxText() const { return boxText_; }
    DialogKind dialog() const { return dialog_; }
    // What an entry had to hold, or the format a picture was to be encoded in.
    const QString& expected() const { return expected_; }
    Fault fault() const { return fault_; }
    const QStringList& figures() const { return figures_; }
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
    Fault fault_ = Fault::NoPictureChosen;
    QStringList figures_;
    std::optional<net::NetworkError> network_;
    std::optional<PlatformAnswer> platform_;
    std::optional<NeededSettings> needed_;
    std::string words_;
};

} // namespace qm
