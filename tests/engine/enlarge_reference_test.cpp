// SPDX-License-Identifier: GPL-3.0-or-later
// The enlarging networks on a piece of a real photograph against what the Linux build made of
// it, kept beside this file: a build for another system, with another compiler or another
// OpenCV, has to give the same pixels to within one level in 255. The references are remade on
// Linux with QM_ENLARGE_REFERENCE_OUT=<folder> (the test then writes them there and skips).
#include "engine/enlarge_network.h"
#include "engine/mat_picture.h"
#include "support/enlarge_model.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <iostream>
#include <opencv2/imgproc.hpp>

namespace qm::engine {
namespace {

const QString kData = QStringLiteral(QM_CUTOUT_DATA);

TEST(EnlargeReference, MeadowGivesTheLinuxPicturesWithinOneLevelIn255)
{
    QM_SKIP_WITHOUT_ENLARGE_MODELS();
    const RgbPicture meadow = readPicture(kData + QStringLiteral("/meadow.png"));
    const struct
    {
        EnlargeNetwork network;
        const char* reference;
    } cases[] = {
        {EnlargeNetwork::Photo, "meadow-photo.png"},
        {EnlargeNetwork::PhotoFromJpeg, "meadow-jpeg.png"},
        {EnlargeNetwork::Fast, "meadow-fast.png"},
    };
    const QString out = qEnvironmentVariable("QM_ENLARGE_REFERENCE_OUT");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        Progress progress;
        // Tiles smaller than the piece, so the references hold the tiling as well.
        EnlargeModel model = test::enlargeModelFor(c.network);
        model.tile = 64;
        const cv::Mat big = enlargeRgbWithNetwork(meadow.rgb, model, progress);
        const QString path = kData + QLatin1Char('/') + QLatin1String(c.reference);
        if (!out.isEmpty()) {
            QFile file(QDir(out).filePath(QLatin1String(c.reference)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(encodePng(big));
            continue;
        }
        const RgbPicture reference = readPicture(path);
        ASSERT_EQ(reference.rgb.size(), big.size());
        cv::Mat d;
        cv::absdiff(reference.rgb, big, d);
        double largest = 0;
        cv::Point at;
        cv::minMaxLoc(d.reshape(1), nullptr, &largest, nullptr, &at);
        std::cout << c.reference << ": largest difference " << largest << "/255 at (" << at.x / 3
                  << ", " << at.y << "), mean " << cv::mean(d.reshape(1))[0] << "/255\n";
        EXPECT_LE(largest, 1.0);
    }
    if (!out.isEmpty()) {
        GTEST_SKIP() << "wrote the references to " << out.toStdString();
    }
}

} // namespace
} // namespace qm::engine
