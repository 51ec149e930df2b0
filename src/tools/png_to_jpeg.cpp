// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/png_to_jpeg.h"

#include "codec/jpeg_stream.h"
#include "codec/picture_file.h"
#include "codec/png_codec.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "run/jobs.h"
#include "tools/folder_listing.h"
#include "tools/picture_io.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <optional>
#include <vector>

namespace qm::tools {

bool isPngName(const QString& name)
{
    return name.endsWith(QLatin1String("png")) || name.endsWith(QLatin1String("PNG"));
}

QString jpegNameFor(const QString& pngName)
{
    const qsizetype dot = pngName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? pngName : pngName.left(dot)) + QStringLiteral(".jpg");
}

namespace {

// A file's conversion; what cannot be read or written is a failure as a value, and the batch
// goes on with its next file.
FailureOr<WrittenResult> convertedToJpeg(const QString& filename, const QString& outputFilename,
                                         QByteArray& bytes)
{
    if (std::optional<Failure> failure = readFileInto(filename, bytes)) {
        return std::move(*failure);
    }
    if (codec::formatOf(bytes) != codec::FileFormat::Png) {
        // Named .png but something else inside: whatever it holds, decoded whole.
        const FailureOr<codec::Picture> picture = readUpright(filename);
        if (!picture) {
            return picture.error();
        }
        return writePicture(*picture, outputFilename);
    }
    // Rows go from the PNG decoder straight into the JPEG encoder, so the picture is never whole
    // in memory. The encoder reads the colour bands and skips the alpha byte, which is the
    // conversion wanted: the colours under transparent pixels as stored, nothing blended.
    std::optional<codec::PngRowReader> rows;
    if (const auto error =
            caught<codec::CodecError>([&] { rows.emplace(bytes, decodeLimits()); })) {
        return Failure::picture(shownPath(filename), *error);
    }
    // The name is claimed once the source is known to be a picture: an unreadable source
    // leaves no empty claim behind, not even for a moment.
    const FailureOr<WrittenResult> claimed = tryClaimFreeName(outputFilename);
    if (!claimed) {
        return claimed.error();
    }
    ResultFile file(*claimed);
    const FailureOr<QIODevice*> device = file.tryDevice();
    if (!device) {
        return device.error();
    }
    bool writing = false;
    const auto error = caught<codec::CodecError>([&] {
        const codec::PngInfo& info = rows->info();
        writing = true;
        codec::JpegRowWriter jpeg(**device, info.width, info.height, info.layout,
                                  codec::kDefaultJpegQuality, rows->icc());
        for (int y = 0; y < info.height; ++y) {
            writing = false;
            const std::uint8_t* row = rows->next();
            writing = true;
            jpeg.write(&row, 1);
        }
        jpeg.finish();
    });
    if (error) {
        return writing ? Failure::file(Failure::FileStep::Write, file.path(), *error)
                       : Failure::picture(shownPath(filename), *error);
    }
    if (std::optional<Failure> failure = file.tryCommit()) {
        return std::move(*failure);
    }
    return file.result();
}

} // namespace

WrittenResult png2jpg(const QString& filename, const QString& outputFilename)
{
    QByteArray bytes;
    return png2jpg(filename, outputFilename, bytes);
}

WrittenResult png2jpg(const QString& filename, const QString& outputFilename, QByteArray& bytes)
{
    return convertedToJpeg(filename, outputFilename, bytes).valueOrThrow();
}

namespace {

// Files whose outputs share a name (photo.png and photo.PNG) go to one job, converted one after
// the other in listing order, so the output is the one a sequential run would leave. The largest
// jobs go first, so the run does not end with one core converting a large file alone.
std::vector<std::vector<int>> jobsByOutput(const QDir& dir, const QStringList& names)
{
    std::vector<std::vector<int>> jobs;
    QHash<QString, int> jobOfOutput;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = jpegNameFor(names[i]).toCaseFolded();
        const auto found = jobOfOutput.constFind(key);
        if (found != jobOfOutput.cend()) {
            jobs[*found].push_back(i);
        } else {
            jobOfOutput.insert(key, int(jobs.size()));
            jobs.push_back({i});
        }
    }
    std::vector<qint64> bytes(jobs.size(), 0);
    for (size_t j = 0; j < jobs.size(); ++j) {
        for (const int i : jobs[j]) {
            bytes[j] += QFileInfo(dir.filePath(names[i])).size();
        }
    }
    std::vector<size_t> order(jobs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return bytes[a] > bytes[b]; });
    std::vector<std::vector<int>> sorted;
    sorted.reserve(jobs.size());
    for (const size_t j : order) {
        sorted.push_back(std::move(jobs[j]));
    }
    return sorted;
}

} // namespace

QStringList pngNamesIn(const QString& folder)
{
    QStringList names = sortedFileNames(folder);
    names.removeIf([](const QString& name) { return !isPngName(name); });
    return names;
}

ConversionReport convertPngFiles(const QString& folder, const QStringList& names,
                                 const std::function<bool(int done, int total)>& progress)
{
    const QDir dir(folder);
    const auto jobs = jobsByOutput(dir, names);
    std::vector<std::optional<QString>> errors(names.size());
    std::vector<std::optional<WrittenResult>> written(names.size());
    std::vector<char> done(names.size(), 0);

    ConversionReport report;
    report.total = int(names.size());
    std::atomic<int> filesDone = 0;
    SpareBuffers buffers;
    runInParallel(
        int(jobs.size()),
        [&](int job) {
            for (const int i : jobs[job]) {
                QByteArray buffer = buffers.take();
                try {
                    FailureOr<WrittenResult> result = convertedToJpeg(
                        dir.filePath(names[i]), dir.filePath(jpegNameFor(names[i])), buffer);
                    if (result) {
                        written[i] = std::move(*result);
                    } else {
                        // The report's line names the file already: the cause alone follows it.
                        errors[i] = result.error().cause();
                    }
                    buffers.give(std::move(buffer));
                } catch (const std::exception& e) {
                    // No file's own failure (memory running out, say), yet this file is not done.
                    errors[i] = QString::fromUtf8(e.what());
                }
                done[i] = 1;
                ++filesDone;
            }
        },
        // Files, not jobs, make the "n / N" the user sees.
        [&](int) { return progress(filesDone.load(), report.total); });

    for (int i = 0; i < names.size(); ++i) {
        if (!done[i]) {
            report.stopped = true;
        } else if (errors[i]) {
            report.failures.push_back({names[i], *errors[i]});
        } else {
            ++report.converted;
            report.written.push_back(*written[i]);
        }
    }
    return report;
}

ConversionReport convertPngFolder(const QString& folder,
                                  const std::function<bool(int done, int total)>& progress)
{
    return convertPngFiles(folder, pngNamesIn(folder), progress);
}

QString conversionMessage(const ConversionReport& report)
{
    const QString done = QStringLiteral("完成批量png转化jpg");
    const QString renamed = renamedResultsNote(report.written);
    const QString tail = renamed.isEmpty() ? QString() : QLatin1Char('\n') + renamed;
    if (report.failures.empty() && !report.stopped) {
        return done + tail;
    }
    QString text = report.stopped ? QStringLiteral("已停止批量png转化jpg") : done;
    text += QStringLiteral("\n已转换 %1 个，共 %2 个。").arg(report.converted).arg(report.total);
    if (!report.failures.empty()) {
        // One line however many failed: the names are under "显示详细信息".
        text += QStringLiteral("\n%1 个文件未能转换").arg(report.failures.size());
    }
    return text + tail;
}

QString conversionDetails(const ConversionReport& report)
{
    QStringList lines;
    for (const FileFailure& failure : report.failures) {
        lines << QStringLiteral("%1：%2").arg(failure.name, failure.reason);
    }
    return lines.join(QLatin1Char('\n'));
}

Asks pngFolderAsks()
{
    return {Ask::box(QStringLiteral("提示"),
                     QStringLiteral("选择一个文件夹，里边放png 图片，稍后同目录会输出jpg图片.")),
            Ask::folder(DialogKind::PngFolder)};
}

void convertPngsToJpeg(RunContext& wb)
{
    const QString title = QStringLiteral("提示");
    const QString folder = wb.request.chosen(DialogKind::PngFolder);
    const QStringList names = pngNamesIn(folder);
    ConversionReport report;
    {
        ProgressScope scope(wb.sink, QStringLiteral("批量PNG转JPG"), int(names.size()));
        report = convertPngFiles(folder, names, [&](int done, int total) {
            return scope.step(done, QStringLiteral("%1 / %2").arg(done).arg(total));
        });
    }
    for (const WrittenResult& result : report.written) {
        wb.wrote(result);
    }
    for (const FileFailure& failure : report.failures) {
        wb.failedOn(failure.name, failure.reason);
    }
    wb.tell(title, conversionMessage(report), conversionDetails(report));
}

} // namespace qm::tools
