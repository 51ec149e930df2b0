// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/stitch.h"

#include "codec/picture_file.h"
#include "failures/failure.h"
#include "run/save_and_open.h"
#include "tools/folder_listing.h"
#include "tools/picture_io.h"
#include "tools/stitch_encode.h"
#include "tools/tool_faults.h"

#include <QDir>
#include <optional>

namespace qm::tools {

QStringList jpgNamesIn(const QString& folder)
{
    QStringList names = sortedFileNames(folder);
    names.removeIf([](const QString& name) { return !name.endsWith(QLatin1String(".jpg")); });
    return names;
}

namespace {

// ---- The stitch ---------------------------------------------------------------------------------

// The whole run's refusals (no pictures, a canvas JPEG cannot hold, a first picture that cannot
// be read) as values, before anything is decoded or written.
FailureOr<StitchLayout> plan(const QDir& dir, const QStringList& names)
{
    if (names.isEmpty()) {
        return nothingToStitch();
    }
    const FailureOr<PictureHeader> first = readHeader(dir.filePath(names.first()));
    if (!first) {
        return first.error();
    }
    const qint64 width = first->size.width();
    const qint64 cell = first->size.height();
    const qint64 height = cell * names.size();
    if (height > kJpegMaxSide || width > kJpegMaxSide) {
        return stitchTooLarge(width, height, kJpegMaxSide);
    }
    // Grey first pictures give a grey canvas, as the first picture's colour form decides;
    // anything else is stitched in colour.
    return StitchLayout{int(width), int(cell), int(height),
                        first->layout == codec::Layout::Grey ? codec::Layout::Grey
                                                             : codec::Layout::Rgb};
}

WrittenResult stitchPlanned(const QDir& dir, const QStringList& names, const StitchLayout& layout,
                            const std::function<bool(int done, int total)>& progress)
{
    ResultFile file(dir.filePath(kLongPictureName));
    encodeStitch(file.device(), dir, names, layout, progress);
    file.commit();
    return file.result();
}

} // namespace

void stitchTo(QIODevice& device, const QString& folder, const QStringList& names,
              const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    encodeStitch(device, dir, names, plan(dir, names).valueOrThrow(), progress);
}

WrittenResult stitchFiles(const QString& folder, const QStringList& names,
                          const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    return stitchPlanned(dir, names, plan(dir, names).valueOrThrow(), progress);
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

void stitchJpegFolder(RunContext& wb)
{
    const QString title = QStringLiteral("提示");
    const QString folder = wb.request.chosen(DialogKind::StitchFolder);
    const QDir dir(folder);
    std::optional<Failure> refused;
    WrittenResult written;
    {
        const QStringList names = jpgNamesIn(folder);
        ProgressScope scope(wb.sink, QStringLiteral("多JPG图纵向拼接"), int(names.size()));
        FailureOr<StitchLayout> layout = plan(dir, names);
        if (!layout) {
            refused = layout.error();
        } else {
            written = stitchPlanned(dir, names, *layout, [&](int done, int all) {
                return scope.step(done, QStringLiteral("%1 / %2").arg(done).arg(all));
            });
        }
    }
    if (refused) {
        // A folder it will not work on is said in a box, as the window always did; the status
        // line says it failed.
        if (isStitchRefusal(*refused)) {
            wb.tell(title, refused->reason());
        }
        throw *refused;
    }
    openResult(wb, written);
}

} // namespace qm::tools
