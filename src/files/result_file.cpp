// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/result_file.h"

#include "failures/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm {

namespace {

// Enough for any folder a person fills by hand; past it something is wrong with the folder.
constexpr int kMostNumbers = 9999;

QString numbered(const QString& wanted, int n)
{
    const QFileInfo info(wanted);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(
        QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(suffix));
}

// A dangling link is a taken name too: an exclusive create fails on it, and a rename would
// replace the link.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

FailureOr<WrittenResult> tryClaimFreeName(const QString& wanted)
{
    for (int n = 1; n <= kMostNumbers; ++n) {
        const QString candidate = n == 1 ? wanted : numbered(wanted, n);
        QFile claim(candidate);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return WrittenResult{wanted, candidate};
        }
        if (!taken(candidate)) {
            // Not taken, yet not creatable: the folder refuses, and every other name would too.
            return Failure::file(Failure::FileStep::Write, candidate, claim.errorString());
        }
    }
    return Failure::file(Failure::FileStep::Write, wanted,
                         QStringLiteral("从“(2)”到“(%1)”的名字都已被占用").arg(kMostNumbers));
}

WrittenResult claimFreeName(const QString& wanted)
{
    return tryClaimFreeName(wanted).valueOrThrow();
}

ResultFile::ResultFile(const QString& wanted) : result_(claimFreeName(wanted)) {}

ResultFile::ResultFile(const WrittenResult& claimed) : result_(claimed) {}

ResultFile::~ResultFile()
{
    if (!committed_) {
        giveBack();
    }
}

void ResultFile::giveBack()
{
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    // Only the empty claim goes: had anything else come to stand under the name, it stays.
    if (QFileInfo(result_.path).size() == 0) {
        QFile::remove(result_.path);
    }
}

FailureOr<QIODevice*> ResultFile::tryDevice()
{
    if (!file_) {
        // QSaveFile writes beside the claim and renames onto it, with Qt's own call on Windows.
        file_ = std::make_unique<QSaveFile>(result_.path);
        if (!file_->open(QIODevice::WriteOnly)) {
            const QString reason = file_->errorString();
            giveBack();
            return Failure::file(Failure::FileStep::Write, result_.path, reason);
        }
    }
    return file_.get();
}

QIODevice& ResultFile::device()
{
    return *tryDevice().valueOrThrow();
}

std::optional<Failure> ResultFile::tryCommit()
{
    if (FailureOr<QIODevice*> opened = tryDevice(); !opened) {
        return opened.error();
    }
    if (!file_->commit()) {
        const QString reason = file_->errorString();
        file_.reset();
        giveBack();
        return Failure::file(Failure::FileStep::Write, result_.path, reason);
    }
    committed_ = true;
    return std::nullopt;
}

void ResultFile::commit()
{
    if (std::optional<Failure> failure = tryCommit()) {
        throw *failure;
    }
}

FailureOr<WrittenResult> tryWriteResult(const QString& wanted, const QByteArray& bytes)
{
    FailureOr<WrittenResult> claimed = tryClaimFreeName(wanted);
    if (!claimed) {
        return claimed;
    }
    ResultFile file(*claimed);
    FailureOr<QIODevice*> device = file.tryDevice();
    if (!device) {
        return device.error();
    }
    if ((*device)->write(bytes) != bytes.size()) {
        return Failure::file(Failure::FileStep::Write, file.path(), (*device)->errorString());
    }
    if (std::optional<Failure> failure = file.tryCommit()) {
        return std::move(*failure);
    }
    return file.result();
}

WrittenResult writeResult(const QString& wanted, const QByteArray& bytes)
{
    return tryWriteResult(wanted, bytes).valueOrThrow();
}

QString renamedResultsNote(const std::vector<WrittenResult>& results)
{
    QStringList lines;
    for (const WrittenResult& result : results) {
        if (result.renamed()) {
            lines << QStringLiteral("%1 已存在，结果存为 %2")
                         .arg(QFileInfo(result.wanted).fileName(),
                              QFileInfo(result.path).fileName());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qm
