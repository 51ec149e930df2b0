// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/current_picture.h"

#include "failures/failure.h"
#include "failures/shared_faults.h"
#include "files/file_io.h"

namespace qm {

// Keeps the last chosen picture as a path plus its stem, both set together by choose. The other
// readers go through path(), whose throw guards the unset state, and the file's bytes are read
// from disk on each call.
QString stemOf(const QString& path)
{
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void CurrentPicture::choose(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    oldpicPath = path;
    oldimgfilefrontname = stemOf(path);
}

const QString& CurrentPicture::path() const
{
    if (!oldpicPath) {
        throw noPictureChosen();
    }
    return *oldpicPath;
}

const QString& CurrentPicture::stem() const
{
    path();
    return oldimgfilefrontname;
}

QByteArray CurrentPicture::readAll() const
{
    return readWholeFile(path());
}

QString CurrentPicture::suggestedName(const QString& format) const
{
    // Works on a copy, since replace changes its string in place. With stem "cat", "%s_new.jpg"
    // gives "cat_new.jpg".
    return QString(format).replace(QStringLiteral("%s"), stem());
}

} // namespace qm
