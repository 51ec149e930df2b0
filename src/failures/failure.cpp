// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"

#include "failures/failure_words.h"

namespace qm {

Failure::Failure(Kind kind, QString subject, QString cause)
    : kind_(kind), subject_(std::move(subject)), cause_(std::move(cause))
{
}

void Failure::word()
{
    words_ = wordsFor(*this).toStdString();
}

Failure Failure::step(const QString& sentence, const FaultTag* tag)
{
    Failure f(Kind::Step, {}, sentence);
    f.tag_ = tag;
    f.word();
    return f;
}

Failure Failure::refusedSetting(const QString& name, const QString& problem, const QString& file)
{
    Failure f(Kind::Setting, name, problem);
    f.settingsFile_ = file;
    f.word();
    return f;
}

Failure Failure::network(const net::NetworkError& error)
{
    Failure f(Kind::Network, error.details().host, {});
    f.network_ = error;
    f.word();
    return f;
}

Failure Failure::platform(const PlatformAnswer& answer, const QString& setting)
{
    Failure f(Kind::Platform, {}, answer.code);
    f.platform_ = answer;
    f.setting_ = setting;
    f.word();
    return f;
}

Failure Failure::settingsNeeded(const QString& label, const NeededSettings& settings)
{
    Failure f(Kind::SettingsNeeded, label, {});
    f.needed_ = settings;
    f.word();
    return f;
}

Failure Failure::file(FileStep step, const QString& path, const QString& cause)
{
    Failure f(Kind::File, path, cause);
    f.fileStep_ = step;
    f.word();
    return f;
}

Failure Failure::picture(const QString& what, const codec::CodecError& error)
{
    return picture(what, pictureCause(error));
}

Failure Failure::file(FileStep step, const QString& path, const codec::CodecError& error)
{
    return file(step, path, pictureCause(error));
}

Failure Failure::picture(const QString& what, const QString& cause)
{
    Failure f(Kind::Picture, what, cause);
    f.word();
    return f;
}

Failure Failure::guard(const QString& title, const QString& text, const QString& cause)
{
    Failure f(Kind::Guard, {}, cause);
    f.boxTitle_ = title;
    f.boxText_ = text;
    f.word();
    return f;
}

Failure Failure::stopped(const QString& what, const QString& kept)
{
    Failure f(Kind::Stopped, what, kept);
    f.word();
    return f;
}

Failure Failure::cancelled(DialogKind dialog)
{
    Failure f(Kind::Cancelled, {}, {});
    f.dialog_ = dialog;
    f.word();
    return f;
}

Failure Failure::entry(const QString& what, const QString& text, const QString& expected)
{
    Failure f(Kind::Entry, what, text);
    f.expected_ = expected;
    f.word();
    return f;
}

Failure Failure::program(const QString& program)
{
    Failure f(Kind::Program, program, {});
    f.word();
    return f;
}

Failure Failure::encoding(const QString& what, const QString& format,
                          const codec::CodecError& error)
{
    Failure f(Kind::Encoding, what, pictureCause(error));
    f.expected_ = format;
    f.word();
    return f;
}

} // namespace qm
