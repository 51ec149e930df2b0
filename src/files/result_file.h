// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/expected.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QSaveFile;

namespace qm {

// Where a result went: the name asked for, and the one it got when that was taken.
struct WrittenResult
{
    QString wanted;
    QString path;
    bool renamed() const { return path != wanted; }
};

// Claims the first free name among wanted, "name (2).ext", "name (3).ext"... beside it by
// creating it empty and exclusively, so no file of the user's, nor one that another run claims at
// the same moment, is ever written over. Failure naming the folder when nothing can be created.
WrittenResult claimFreeName(const QString& wanted);
// The same with the failure as a value.
[[nodiscard]] FailureOr<WrittenResult> tryClaimFreeName(const QString& wanted);

// A result written without a save dialog: a free name is claimed when this is made, the bytes go
// to a temporary file in the same folder and the temporary is moved onto the claim at commit().
// Left uncommitted (a failure, a stop), the temporary and the empty claim are both removed.
class ResultFile
{
public:
    explicit ResultFile(const QString& wanted);
    // A name already claimed (tryClaimFreeName), now this result's to write or give back.
    explicit ResultFile(const WrittenResult& claimed);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    // The temporary file, open for writing. Failure naming the path when it cannot be created.
    QIODevice& device();
    // The same with the failure as a value; the claim is given back then.
    [[nodiscard]] FailureOr<QIODevice*> tryDevice();
    // Failure naming the path when the write or the move failed; nothing is left then.
    void commit();
    [[nodiscard]] std::optional<Failure> tryCommit();
    const WrittenResult& result() const { return result_; }
    const QString& path() const { return result_.path; }

private:
    void giveBack();

    WrittenResult result_;
    std::unique_ptr<QSaveFile> file_;
    bool committed_ = false;
};

// The whole of bytes as a result (see ResultFile).
WrittenResult writeResult(const QString& wanted, const QByteArray& bytes);
[[nodiscard]] FailureOr<WrittenResult> tryWriteResult(const QString& wanted,
                                                      const QByteArray& bytes);

// The lines of a closing box for results that went to another name ("photo.jpg 已存在，结果存为
// photo (2).jpg"), or empty text when every result got its own name.
QString renamedResultsNote(const std::vector<WrittenResult>& results);

} // namespace qm
