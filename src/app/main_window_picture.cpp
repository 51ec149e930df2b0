// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/comparison_view.h"
#include "app/main_window.h"
#include "app/paste_faults.h"
#include "app/picture_intake.h"
#include "codec/picture_file.h"
#include "failures/failure.h"
#include "failures/failure_words.h"
#include "files/file_io.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>

// The ways a picture becomes the current one (the dialog, a drop, a paste) and what the preview
// area shows: the picture, or the picture beside the result saved last.
namespace qm::app {

namespace {
constexpr QSize kPreviewSize(1280, 600);
} // namespace

void MainWindow::choosePicture()
{
    const QString path = workbench().desktop.openFile(DialogKind::Picture);
    if (path.isEmpty()) {
        setStatus(QStringLiteral("没有选择图片，当前图片不变"));
        return;
    }
    choosePicture(path);
}

void MainWindow::choosePicture(const QString& path)
{
    workbench().picture.choose(path);
    if (!preview_) {
        preview_ = new QLabel(panel_);
        preview_->setObjectName(QStringLiteral("image_Label"));
        preview_->setAccessibleName(QStringLiteral("图片预览"));
        preview_->setFixedSize(kPreviewSize);
        preview_->setAlignment(Qt::AlignCenter);
        grid_->addWidget(preview_, 0, 1, 18, 20);
        preview_->show();
        panel_->adjustSize();
    }
    showPreview();
    // Upright as the file's EXIF orientation says, as the local tools will see it; only the
    // centre that the label can show is kept.
    QImage image;
    QString why;
    try {
        image = codec::toQImage(
            codec::decodeUpright(readWholeFile(path), codec::limitsFor(codec::Purpose::Preview)));
        const QSize size = image.size();
        if (size.width() > kPreviewSize.width() || size.height() > kPreviewSize.height()) {
            image = image.copy(std::max(0, (size.width() - kPreviewSize.width()) / 2),
                               std::max(0, (size.height() - kPreviewSize.height()) / 2),
                               std::min(size.width(), kPreviewSize.width()),
                               std::min(size.height(), kPreviewSize.height()));
        }
    } catch (const codec::CodecError& error) {
        why = pictureCause(error);
    } catch (const Failure& failure) {
        why = failure.reason();
    }
    if (image.isNull()) {
        preview_->setPixmap(QPixmap());
        preview_->setText(QStringLiteral("此文件无法预览：%1\n（仍可把它发给各项服务）")
                              .arg(QFileInfo(path).fileName()));
        setStatus(
            QStringLiteral("已选择 %1，但无法预览：%2").arg(QDir::toNativeSeparators(path), why));
    } else {
        preview_->setPixmap(QPixmap::fromImage(image));
        setStatus(QStringLiteral("已选择：%1").arg(QDir::toNativeSeparators(path)));
    }
    QCoreApplication::processEvents();
}

void MainWindow::pasteClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) {
        throw clipboardEmpty();
    }
    // A file copied in a file manager is that file, not a picture of its icon.
    const QString file = localFileIn(*data);
    if (!file.isEmpty()) {
        choosePicture(file);
        return;
    }
    if (!data->hasImage()) {
        throw clipboardWithoutPicture();
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    choosePicture(savePastedPicture(image, pastedPicturesFolder(), QDateTime::currentDateTime()));
}

void MainWindow::showPreview()
{
    if (comparison_) {
        comparison_->hide();
    }
    if (preview_) {
        preview_->show();
    }
}

void MainWindow::showComparison(const QString& result)
{
    if (!workbench().picture.isSet() || !preview_) {
        return;
    }
    if (!comparison_) {
        comparison_ = new ComparisonView(kPreviewSize, panel_);
        comparison_->setObjectName(QStringLiteral("comparison"));
        grid_->addWidget(comparison_, 0, 1, 18, 20);
    }
    // A result that is no picture (or an original that is none) leaves the plain preview.
    if (!comparison_->compare(workbench().picture.path(), result)) {
        showPreview();
        return;
    }
    preview_->hide();
    comparison_->show();
    QCoreApplication::processEvents();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && !localFileIn(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = event->mimeData() ? localFileIn(*event->mimeData()) : QString();
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (isBusy()) {
        // A run goes on with the picture it was pressed with; this one is for the next press.
        choosePicture(path);
        return;
    }
    session_.dispatch(QStringLiteral("拖入图片"), [this, path] { choosePicture(path); });
}

} // namespace qm::app
