// SPDX-License-Identifier: GPL-3.0-or-later
// The stem rule: for any path, the stem is the file part (after the last "/" or "\") without its
// last extension, so the suggested names built from it never carry a folder.
#include "run/current_picture.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const QString& path)
{
    const QString stem = qm::stemOf(path);
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    if (stem.contains(u'/') || stem.contains(u'\\') || !name.startsWith(stem)) {
        std::abort();
    }
    if (stem.size() != name.size() &&
        (name[stem.size()] != u'.' || name.indexOf(u'.', stem.size() + 1) >= 0)) {
        std::abort();
    }
    if (stem.size() == name.size() && name.contains(u'.')) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
    return 0;
}
