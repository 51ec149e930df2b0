// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects.h"
#include "engine/enlarge_network.h"
#include "engine/mat_picture.h"
#include "failures/failure.h"
#include "support/cutout_model.h"
#include "support/enlarge_model.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace qm::engine {
namespace {

const QString kData = QStringLiteral(QM_CUTOUT_DATA);

// A textured part of a real photograph: a flat test picture would hide both seams and shifts.
cv::Mat photoPart(cv::Rect part)
{
    const RgbPicture photo = readPicture(kData + QStringLiteral("/flower.jpg"));
    return photo.rgb(part).clone();
}

TEST(EnlargeTiles, CoverThePictureWithEqualTilesOnTheNetworksGrid)
{
    const struct
    {
        cv::Size picture;
        int tile;
        bool even;
        size_t count;
    } cases[] = {
        {{100, 60}, 256, true, 1},   // smaller than a tile: one tile, the picture's size
        {{512, 512}, 256, true, 4},  // exactly four
        {{600, 300}, 256, true, 6},  // the last column and row moved back inside
        {{602, 258}, 256, true, 6},  // moved back by an even step
        {{601, 257}, 256, false, 6}, // any step where the network has no inner grid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " tile " << c.tile);
        const std::vector<EnlargeTile> tiles = enlargeTiles(c.picture, c.tile, c.even);
        EXPECT_EQ(tiles.size(), c.count);
        cv::Mat kept(c.picture, CV_8U, cv::Scalar(0));
        for (const auto& [run, part] : tiles) {
            EXPECT_EQ(run.size(), cv::Size(std::min(c.tile, c.picture.width),
                                           std::min(c.tile, c.picture.height)));
            EXPECT_EQ(run & cv::Rect({}, c.picture), run) << run;
            EXPECT_EQ(part & run, part) << part << " outside " << run;
            if (c.even) {
                EXPECT_EQ(run.x % 2 + run.y % 2, 0) << run;
            }
            kept(part) += 1;
        }
        // Every pixel's result comes from exactly one tile.
        double least = 0;
        double most = 0;
        cv::minMaxLoc(kept, &least, &most);
        EXPECT_EQ(least, 1);
        EXPECT_EQ(most, 1);
    }
}

TEST(EnlargeLimits, APictureWhoseResultIsTooLargeIsRefusedWithItsSizes)
{
    EXPECT_NO_THROW(checkEnlargeable({4000, 3000})); // 12 megapixels become 48
    try {
        checkEnlargeable({4000, 3200});
        FAIL() << "51 megapixels of result were accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.reason(),
                  QStringLiteral("4000 × 3200 的图片放大两倍后有 8000 × 6400 "
                                 "像素，超过本地处理 5000 万像素的上限，没有放大"));
    }
    EXPECT_THROW(checkEnlargeable({40000, 10}), Failure); // a side past what a file can hold
}

TEST(EnlargeLayout, GreyStaysGreyAndAlphaIsEnlargedApart)
{
    Progress progress;
    const auto lanczos = [&](const cv::Mat& rgb) { return enlarge(rgb, progress); };

    cv::Mat grey(20, 30, CV_8U);
    cv::randu(grey, 0, 255);
    const cv::Mat bigGrey = enlargeKeepingLayout(grey, lanczos);
    EXPECT_EQ(bigGrey.type(), CV_8UC1);
    EXPECT_EQ(bigGrey.size(), cv::Size(60, 40));

    // Opaque on the left, transparent on the right; the colour under both the same.
    cv::Mat rgba(20, 30, CV_8UC4, cv::Scalar(200, 40, 90, 255));
    rgba(cv::Rect(15, 0, 15, 20)).setTo(cv::Scalar(200, 40, 90, 0));
    const cv::Mat big = enlargeKeepingLayout(rgba, lanczos);
    ASSERT_EQ(big.type(), CV_8UC4);
    ASSERT_EQ(big.size(), cv::Size(60, 40));
    EXPECT_EQ(big.at<cv::Vec4b>(20, 5), cv::Vec4b(200, 40, 90, 255));
    EXPECT_EQ(big.at<cv::Vec4b>(20, 55), cv::Vec4b(200, 40, 90, 0));
}

// The largest difference between two pictures, per channel, and the mean.
std::pair<double, double> difference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat d;
    cv::absdiff(a, b, d);
    double largest = 0;
    cv::minMaxLoc(d.reshape(1), nullptr, &largest);
    return {largest, cv::mean(d.reshape(1))[0]};
}

TEST(EnlargeNetwork, TilesJoinWithoutSeams)
{
    QM_SKIP_WITHOUT_ENLARGE_MODELS();
    // Odd sides, so the mirrored extra row and column of the photograph network are cut off too.
    const cv::Mat part = photoPart({700, 520, 171, 133});
    for (const auto network : {EnlargeNetwork::Fast, EnlargeNetwork::Photo}) {
        SCOPED_TRACE(network == EnlargeNetwork::Fast ? "fast" : "photo");
        EnlargeModel model = test::enlargeModelFor(network);
        Progress progress;
        model.tile = 512;
        const cv::Mat whole = enlargeRgbWithNetwork(part, model, progress);
        model.tile = 48;
        const cv::Mat tiled = enlargeRgbWithNetwork(part, model, progress, 1);
        ASSERT_EQ(whole.size(), cv::Size(342, 266));
        ASSERT_EQ(tiled.size(), whole.size());
        const auto [largest, mean] = difference(whole, tiled);
        if (network == EnlargeNetwork::Fast) {
            // Nothing in it looks further than its context: tiles give exactly the whole.
            EXPECT_EQ(largest, 0);
        } else {
            // Its squeeze-and-excitation blocks average each tile on its own; that may move a
            // few pixels a few levels, never draw a visible edge.
            EXPECT_LE(largest, 24);
            EXPECT_LT(mean, 0.5);
        }
    }
}

TEST(EnlargeNetwork, SharperThanBicubicOnAPhotograph)
{
    QM_SKIP_WITHOUT_ENLARGE_MODELS();
    // A meadow's grass shrunk by area averaging and enlarged back: the network has to come
    // closer to the original than bicubic interpolation does, or it is wired wrong.
    const cv::Mat original = readPicture(kData + QStringLiteral("/meadow.png")).rgb.clone();
    cv::Mat small;
    cv::resize(original, small, original.size() / 2, 0, 0, cv::INTER_AREA);
    cv::Mat bicubic;
    cv::resize(small, bicubic, original.size(), 0, 0, cv::INTER_CUBIC);
    const auto psnr = [&](const cv::Mat& m) { return cv::PSNR(original, m); };
    for (const auto network : {EnlargeNetwork::Fast, EnlargeNetwork::Photo}) {
        Progress progress;
        const cv::Mat big = enlargeRgbWithNetwork(small, test::enlargeModelFor(network), progress);
        EXPECT_GT(psnr(big), psnr(bicubic) + 1.0)
            << (network == EnlargeNetwork::Fast ? "fast" : "photo");
    }
}

TEST(EnlargeNetwork, AFileThatIsNoModelIsRefusedInWords)
{
    QM_SKIP_WITHOUT_CUTOUT_NETWORK();
    const QString notModel = kData + QStringLiteral("/README");
    Progress progress;
    try {
        enlargeRgbWithNetwork(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(9)),
                              enlargeModel(EnlargeNetwork::Fast, notModel), progress);
        FAIL() << "a text file ran as a network";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.reason().contains(QStringLiteral("不是能用的放大模型")))
            << failure.reason().toStdString();
    }
}

} // namespace
} // namespace qm::engine
