// SPDX-License-Identifier: GPL-3.0-or-later
// The cut-out of one real photograph against the masks the Linux build made of it, kept beside
// this file: a build for another system, with another compiler or another OpenCV, has to find
// the same subject to within one level in 255. The references are remade on Linux with
// QM_CUTOUT_REFERENCE_OUT=<folder> (the test then writes them there and skips).
#include "engine/cutout.h"
#include "engine/mat_picture.h"
#include "support/cutout_model.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <iostream>

namespace qm::engine {
namespace {

const QString kData = QStringLiteral(QM_CUTOUT_DATA);

// 0..1 as 16-bit grey: the network's mask without losing what a 1/255 comparison needs.
QImage asGrey16(const cv::Mat& mask)
{
    QImage image(mask.cols, mask.rows, QImage::Format_Grayscale16);
    for (int y = 0; y < mask.rows; ++y) {
        auto* line = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < mask.cols; ++x) {
            line[x] = quint16(std::lround(std::clamp(mask.at<float>(y, x), 0.0F, 1.0F) * 65535.0));
        }
    }
    return image;
}

QImage asGrey8(const cv::Mat& alpha)
{
    QImage image(alpha.cols, alpha.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < alpha.rows; ++y) {
        std::copy_n(alpha.ptr<uchar>(y), alpha.cols, image.scanLine(y));
    }
    return image;
}

// The largest difference between a mask and its reference, in units of 1/255, and where it is.
struct Difference
{
    double largest = 0;
    int x = 0;
    int y = 0;
    double mean = 0;
};

template <typename Sample>
Difference differenceFrom(const QImage& reference, const QImage& actual, double unit)
{
    Difference d;
    double sum = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const Sample*>(actual.constScanLine(y));
        const auto* r = reinterpret_cast<const Sample*>(reference.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const double diff = std::abs(double(a[x]) - double(r[x])) / unit;
            sum += diff;
            if (diff > d.largest) {
                d = {diff, x, y, 0};
            }
        }
    }
    d.mean = sum / (double(actual.width()) * actual.height());
    return d;
}

TEST(CutoutReference, FlowerPhotoGivesTheLinuxMasksWithinOneLevelIn255)
{
    QM_SKIP_WITHOUT_CUTOUT_MODEL();
    const QString model = test::cutoutModel();
    const RgbPicture photo = readPicture(kData + QStringLiteral("/flower.jpg"));
    Progress progress;
    const cv::Mat network = saliency(photo.rgb, model, progress);
    const QImage mask = asGrey16(network);
    const QImage alpha = asGrey8(alphaAtFullSize(photo.rgb, network, progress, 80, 88));

    const QString out = qEnvironmentVariable("QM_CUTOUT_REFERENCE_OUT");
    if (!out.isEmpty()) {
        ASSERT_TRUE(mask.save(QDir(out).filePath(QStringLiteral("flower-mask.png"))));
        ASSERT_TRUE(alpha.save(QDir(out).filePath(QStringLiteral("flower-alpha.png"))));
        GTEST_SKIP() << "wrote the references to " << out.toStdString();
    }

    const QImage referenceMask(kData + QStringLiteral("/flower-mask.png"));
    const QImage referenceAlpha(kData + QStringLiteral("/flower-alpha.png"));
    ASSERT_EQ(referenceMask.format(), QImage::Format_Grayscale16);
    ASSERT_EQ(referenceAlpha.format(), QImage::Format_Grayscale8);
    ASSERT_EQ(referenceMask.size(), mask.size());
    ASSERT_EQ(referenceAlpha.size(), alpha.size());

    // The network's own mask, and the alpha the cut-out saves, brought to the photo's size.
    const Difference m = differenceFrom<quint16>(referenceMask, mask, 65535.0 / 255.0);
    const Difference a = differenceFrom<uchar>(referenceAlpha, alpha, 1.0);
    std::cout << "network mask: largest difference " << m.largest << "/255 at (" << m.x << ", "
              << m.y << "), mean " << m.mean << "/255\n"
              << "alpha: largest difference " << a.largest << "/255 at (" << a.x << ", " << a.y
              << "), mean " << a.mean << "/255\n";
    EXPECT_LE(m.largest, 1.0);
    EXPECT_LE(a.largest, 1.0);
}

} // namespace
} // namespace qm::engine
