// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch.h"

#include "codec/picture_file.h"
#include "tools/folder_listing.h"
#include "tools/picture_io.h"
#include "tools/stitch_encode.h"
#include "workbench/failure.h"
#include "workbench/save_and_open.h"

#include <QDir>

namespace qm::tools {

QStringList jpgNamesIn(const QString& folder)
{
    QStringList names = sortedFileNames(folder);
    names.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".jpg")); });
    return names;
}

namespace {

// ---- The stitch ---------------------------------------------------------------------------------

StitchLayout plan(const QDir& dir, const QStringList& names)
{
    if (names.isEmpty()) {
        throw Failure::step(Fault::NothingToStitch);
    }
    const PictureHeader first = readHeader(dir.filePath(names.first()));
    const qint64 width = first.size.width();
    const qint64 cell = first.size.height();
    const qint64 height = cell * names.size();
    if (height > kJpegMaxSide || width > kJpegMaxSide) {
        throw Failure::step(Fault::StitchTooLarge, {QString::number(width), QString::number(height),
                                                    QString::number(kJpegMaxSide)});
    }
    // Grey first pictures give a grey canvas, as the first picture's colour form decides;
    // anything else is stitched in colour.
    return {int(width), int(cell), int(height),
            first.layout == codec::Layout::Grey ? codec::Layout::Grey : codec::Layout::Rgb};
}

} // namespace

void stitchTo(QIODevice& device, const QString& folder, const QStringList& names,
              const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    encodeStitch(device, dir, names, plan(dir, names), progress);
}

WrittenResult stitchFiles(const QString& folder, const QStringList& names,
                          const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    const StitchLayout layout = plan(dir, names);
    ResultFile file(dir.filePath(kLongPictureName));
    encodeStitch(file.device(), dir, names, layout, progress);
    file.commit();
    return file.result();
}

WrittenResult stitchFolder(const QString& folder,
                           const std::function<bool(int done, int total)>& progress)
{
    return stitchFiles(folder, jpgNamesIn(folder), progress);
}

Asks stitchAsks()
{
    return {Ask::box(QStringLiteral("提示"),
                     QStringLiteral("选择一个文件夹，里边放你需要纵向合并的jpg "
                                    "图片，稍后会输出纵向拼接长图，它会包含那些图.")),
            Ask::folder(DialogKind::StitchFolder)};
}

void stitchJpegFolder(Workbench& wb)
{
    const QString title = QStringLiteral("提示");
    const QString folder = wb.request.chosen(DialogKind::StitchFolder);
    WrittenResult written;
    try {
        const QStringList names = jpgNamesIn(folder);
        ProgressScope scope(wb.desktop, QStringLiteral("多JPG图纵向拼接"), int(names.size()));
        written = stitchFiles(folder, names, [&](int done, int all) {
            return scope.step(done, QStringLiteral("%1 / %2").arg(done).arg(all));
        });
    } catch (const Failure& refusal) {
        // A folder it will not work on is said in a box, as the window always did; the status
        // line says it failed.
        if (refusal.kind() == Failure::Kind::Step && (refusal.fault() == Fault::NothingToStitch ||
                                                      refusal.fault() == Fault::StitchTooLarge)) {
            wb.desktop.message(title, refusal.reason());
        }
        throw;
    }
    openResult(wb, written);
}

} // namespace qm::tools
