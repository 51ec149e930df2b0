// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/grid_cut.h"

#include "failures/failure.h"
#include "run/whole_number.h"
#include "tools/picture_io.h"
#include "tools/tool_faults.h"

#include <QDir>
#include <cstring>
#include <exception>
#include <optional>

namespace qm::tools {

namespace {

const QString kTitle = QStringLiteral("注意");

FailureOr<std::vector<WrittenResult>> cutPieces(const codec::Picture& picture, int rows,
                                                int columns, const QString& folder)
{
    std::vector<WrittenResult> written;
    const int cellWidth = picture.width() / columns;
    const int cellHeight = picture.height() / rows;
    const size_t pixelBytes = size_t(codec::bytesPerPixel(picture.layout()));
    const QDir dir(folder);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            codec::Picture piece(cellWidth, cellHeight, picture.layout());
            piece.icc = picture.icc;
            for (int y = 0; y < cellHeight; ++y) {
                std::memcpy(piece.row(y),
                            picture.row(i * cellHeight + y) + size_t(j * cellWidth) * pixelBytes,
                            size_t(cellWidth) * pixelBytes);
            }
            FailureOr<WrittenResult> saved =
                writePicture(piece, dir.filePath(QStringLiteral("%1_%2.png").arg(i).arg(j)));
            if (!saved) {
                return saved.error();
            }
            written.push_back(std::move(*saved));
        }
    }
    return written;
}

// The line written out is all the guard writes, then the run ends on the error; the status line
// tells a user without a console.
template <typename Step> auto writtenOut(RunContext& wb, const Step& step)
{
    std::optional<Failure> failure;
    std::exception_ptr thrown; // what no step gives as a value, such as memory running out
    QString what;
    try {
        auto result = step();
        if (result) {
            return std::move(*result);
        }
        failure = result.error();
        what = failure->reason();
    } catch (const std::exception& e) {
        thrown = std::current_exception();
        what = QString::fromUtf8(e.what());
    }
    wb.console.out(QStringLiteral("发生错误： ") + what);
    if (failure) {
        throw *failure;
    }
    std::rethrow_exception(thrown);
}

} // namespace

std::vector<WrittenResult> cutGrid(const codec::Picture& picture, int rows, int columns,
                                   const QString& folder)
{
    return cutPieces(picture, rows, columns, folder).valueOrThrow();
}

Asks gridAsks()
{
    return {Ask::box(kTitle,
                     QStringLiteral("选择图片，在左边输入切割几段和几条，选择输出切割图片的目录.")),
            Ask::refuseUnless([](Workbench& wb) { wb.picture.path(); }),
            Ask::folder(DialogKind::GridOutput, QStringLiteral("选择输出图片位置"))};
}

void cutIntoGrid(RunContext& wb)
{
    const QString path = wb.picture.path();
    const QString folder = wb.request.chosen(DialogKind::GridOutput);
    const qint64 rows = wholeNumberIn(wb.entries, Entry::Rows, QStringLiteral("段数"));
    const qint64 columns = wholeNumberIn(wb.entries, Entry::Columns, QStringLiteral("条数"));
    if (rows < 1 || columns < 1) {
        const Failure refusal = gridCountBelowOne();
        wb.tell(kTitle, refusal.reason());
        throw refusal;
    }
    const codec::Picture picture = writtenOut(wb, [&] { return readUpright(path); });
    if (rows > picture.height() || columns > picture.width()) {
        const Failure refusal = gridFinerThanPicture(picture.width(), picture.height());
        wb.tell(kTitle, refusal.reason());
        throw refusal;
    }
    const std::vector<WrittenResult> pieces =
        writtenOut(wb, [&] { return cutPieces(picture, int(rows), int(columns), folder); });
    for (const WrittenResult& piece : pieces) {
        wb.wrote(piece);
    }
    const QString renamed = renamedResultsNote(pieces);
    const QString done = QStringLiteral("图片切割完成！");
    wb.console.out(done);
    wb.tell(kTitle, renamed.isEmpty() ? done : done + QLatin1Char('\n') + renamed);
}

} // namespace qm::tools
