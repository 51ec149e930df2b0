// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/batch_handwriting.h"

#include "cloud/cloud_faults.h"
#include "cloud/platform.h"
#include "failures/expected.h"
#include "failures/failure.h"
#include "files/file_io.h"
#include "files/result_file.h"
#include "run/jobs.h"
#include "run/save_and_open.h"

#include <QDir>
#include <algorithm>
#include <chrono>

namespace qm::cloud {

namespace {

// Letter case counts, and no dot is required before the ending: "X.JPG" is skipped and
// "noext-jpg" is taken.
bool isMatchingName(const QString& name)
{
    return name.endsWith(QLatin1String("jpg")) || name.endsWith(QLatin1String("png")) ||
           name.endsWith(QLatin1String("jpeg"));
}

QString outputNameFor(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    return stem + QStringLiteral("去除手写后") + QStringLiteral(".png");
}

} // namespace

FailureOr<WrittenResult> qushouxie_dan(RunContext& wb, const QString& filename,
                                       const QString& output_filename)
{
    const FailureOr<QByteArray> file = tryReadWholeFile(filename);
    if (!file) {
        return file.error();
    }
    // The platform's client ends a request on a failure of its own; for the batch it is this
    // picture's failure like any other.
    const QString path = QString::fromLatin1(platform::kRemoveHandwriting.path);
    const FailureOr<QByteArray> result = caught<Failure>([&] {
        const QByteArray picture = platform::preparedPicture(wb, path, *file);
        platform::Session session(wb, CredentialSet::Handwriting);
        return session.postPicture(path, picture, {}, QStringLiteral("image_processed"));
    });
    if (!result) {
        return result.error();
    }
    FailureOr<WrittenResult> written = tryWriteResult(output_filename, *result);
    if (!written) {
        return written;
    }
    wb.wrote(*written);
    wb.sink.pause(std::chrono::seconds(1));
    return written;
}

Asks handwritingFolderAsks()
{
    return {
        Ask::box(QStringLiteral("注意"), QStringLiteral("先选择原件图片位置.再选择输出位置")),
        // Missing keys are named before the user picks folders, not in the middle of a batch.
        Ask::refuseUnless([](Workbench& wb) {
            wb.requireSettings({QStringLiteral("bdhost")});
            wb.requireCredentials(CredentialSet::Handwriting);
        }),
        Ask::folder(DialogKind::HandwritingSource, QStringLiteral("选择原件jpg png jpeg位置"))
            .pairedWithNextAsk(),
        Ask::folder(DialogKind::HandwritingOutput, QStringLiteral("选择输出图片位置")),
    };
}

void removeHandwritingInFolder(RunContext& wb)
{
    wb.requireSettings({QStringLiteral("bdhost")});
    wb.requireCredentials(CredentialSet::Handwriting);
    const QString source = wb.request.chosen(DialogKind::HandwritingSource);
    const QString output = wb.request.chosen(DialogKind::HandwritingOutput);

    // Taken once, before anything is written: results landing in the source folder wait for the
    // next run.
    QStringList pictures = sortedRegularFileNames(source);
    pictures.removeIf([](const QString& name) { return !isMatchingName(name); });

    const int total = int(pictures.size());
    int done = 0;
    std::vector<WrittenResult> written;
    {
        ProgressScope progress(wb.sink, QStringLiteral("批量文档图去手写"), total);
        // In order on this thread: the platform's replies arrive on it.
        JobPlan plan;
        plan.count = total;
        plan.onWorkers = false;
        done = runJobs(
                   plan,
                   [&](int i) {
                       const QString& name = pictures[i];
                       // filePath() also copes with a drive root such as "C:/".
                       const FailureOr<WrittenResult> picture =
                           qushouxie_dan(wb, QDir(source).filePath(name),
                                         QDir(output).filePath(outputNameFor(name)));
                       if (picture) {
                           written.push_back(*picture);
                           return;
                       }
                       const Failure& failure = picture.error();
                       if (failure.kind() == Failure::Kind::Stopped) {
                           throw failure; // the person's stop, no fault of this picture
                       }
                       // The first picture that fails ends the batch; those before it stay.
                       wb.failedOn(name, failure.reason());
                       throw batchStopped(name, i, total, failure.reason());
                   },
                   [&](int finished) { return progress.step(finished, pictures[finished]); })
                   .finished;
    }
    QString renamed = renamedResultsNote(written);
    if (!renamed.isEmpty()) {
        renamed.prepend(QLatin1Char('\n'));
    }
    if (done < total) {
        wb.tell(
            QStringLiteral("注意"),
            QStringLiteral("已停止：完成 %1 / %2 张，结果已保存在输出位置").arg(done).arg(total) +
                renamed);
        return;
    }
    // The file manager is only asked; whether it showed the folder is not ours to know.
    wb.sink.openPath(output);
    wb.tell(QStringLiteral("注意"), QStringLiteral("去除手写完成") + renamed);
}

} // namespace qm::cloud
