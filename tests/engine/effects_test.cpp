// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/effects.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <set>

namespace qm::engine {
namespace {

// A scene of saturated colour blocks, the kind of picture haze washes out.
cv::Mat colourBlocks(int width, int height)
{
    cv::Mat scene(height, width, CV_8UC3);
    cv::RNG rng(7);
    for (int y = 0; y < height; y += 20) {
        for (int x = 0; x < width; x += 20) {
            cv::Vec3b colour(uchar(rng.uniform(0, 256)), uchar(rng.uniform(0, 256)),
                             uchar(rng.uniform(0, 256)));
            colour[rng.uniform(0, 3)] = uchar(rng.uniform(0, 40)); // one band dark, as in nature
            scene(cv::Rect(x, y, 20, 20) & cv::Rect(0, 0, width, height)).setTo(colour);
        }
    }
    return scene;
}

double greyContrast(const cv::Mat& rgb)
{
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(grey, mean, deviation);
    return deviation[0];
}

double noiseIn(const cv::Mat& picture, const cv::Rect& flat)
{
    cv::Mat grey;
    cv::cvtColor(picture(flat), grey, cv::COLOR_RGB2GRAY);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(grey, mean, deviation);
    return deviation[0];
}

double columnMean(const cv::Mat& picture, int x)
{
    cv::Mat grey;
    cv::cvtColor(picture.col(x), grey, cv::COLOR_RGB2GRAY);
    return cv::mean(grey)[0];
}

TEST(LocalEffects, DehazingLowersTheDarkChannelAndRaisesContrast)
{
    const cv::Mat scene = colourBlocks(320, 240);
    // Haze: 55 % of a pale blue-grey veil over the scene.
    cv::Mat hazy;
    cv::addWeighted(scene, 0.45, cv::Mat(scene.size(), CV_8UC3, cv::Scalar(215, 222, 230)), 0.55, 0,
                    hazy);
    Progress progress;
    const cv::Mat clear = dehaze(hazy, progress);
    ASSERT_EQ(clear.size(), hazy.size());
    const double hazyDark = cv::mean(darkChannel(hazy, 7))[0];
    const double clearDark = cv::mean(darkChannel(clear, 7))[0];
    EXPECT_LT(clearDark, 0.5 * hazyDark) << hazyDark << " -> " << clearDark;
    EXPECT_GT(greyContrast(clear), 1.5 * greyContrast(hazy));
}

TEST(LocalEffects, DenoisingCutsNoiseThreefoldAndKeepsAnEdge)
{
    // Dark left half, light right half, the edge at x = 100; Gaussian noise of 15 levels.
    cv::Mat clean(200, 200, CV_8UC3, cv::Scalar(60, 60, 60));
    clean.colRange(100, 200).setTo(cv::Scalar(190, 190, 190));
    cv::Mat noise(clean.size(), CV_16SC3);
    cv::RNG(3).fill(noise, cv::RNG::NORMAL, 0, 15);
    cv::Mat noisy;
    cv::add(clean, noise, noisy, cv::noArray(), CV_8UC3);

    Progress progress;
    const cv::Mat result = denoise(noisy, kMiddleStrength, progress);
    const cv::Rect flat(20, 20, 60, 160);
    EXPECT_LT(3 * noiseIn(result, flat), noiseIn(noisy, flat))
        << noiseIn(noisy, flat) << " -> " << noiseIn(result, flat);
    // Within two pixels of the edge each side is still its own level.
    EXPECT_NEAR(columnMean(result, 98), 60, 12);
    EXPECT_NEAR(columnMean(result, 101), 190, 12);
}

TEST(LocalEffects, EnlargingGivesExactlyTwiceTheSize)
{
    // Sizes across several bands of rows, odd ones included.
    const cv::Size sizes[] = {{1, 1}, {37, 23}, {301, 513}, {64, 1025}};
    for (const cv::Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        Progress progress;
        const cv::Mat big = enlarge(colourBlocks(size.width, size.height), progress);
        EXPECT_EQ(big.cols, 2 * size.width);
        EXPECT_EQ(big.rows, 2 * size.height);
        EXPECT_EQ(big.type(), CV_8UC3);
    }
}

TEST(LocalEffects, InpaintingLeavesNoMarkerInsideTheRectangle)
{
    struct Case
    {
        const char* name;
        cv::Size picture;
        cv::Rect marker;
    };
    const Case cases[] = {
        {"small hole", {300, 200}, {60, 40, 80, 80}},
        {"hole at the corner", {300, 200}, {0, 0, 50, 30}},
        {"large hole, filled on a smaller copy", {1600, 1200}, {200, 100, 1100, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat picture(c.picture, CV_8UC3);
        for (int y = 0; y < picture.rows; ++y) {
            for (int x = 0; x < picture.cols; ++x) {
                picture.at<cv::Vec3b>(y, x) = {uchar(x % 120), uchar(90 + y % 120), 160};
            }
        }
        picture(c.marker).setTo(cv::Scalar(255, 0, 0));
        Progress progress;
        const cv::Mat result = inpaintRegion(picture, c.marker, progress);
        cv::Mat marker;
        cv::inRange(result(c.marker), cv::Scalar(180, 0, 0), cv::Scalar(255, 60, 100), marker);
        EXPECT_EQ(cv::countNonZero(marker), 0);
        // Outside the rectangle nothing changed.
        cv::Mat outside = cv::Mat::ones(picture.size(), CV_8U);
        outside(c.marker).setTo(0);
        cv::Mat difference;
        cv::absdiff(picture, result, difference);
        EXPECT_EQ(cv::norm(difference, cv::NORM_INF, outside), 0);
    }
}

TEST(LocalEffects, PencilIsOneGreyChannelWithStrokesAtEdges)
{
    Progress progress;
    const cv::Mat sketch = pencil(colourBlocks(200, 120), progress);
    ASSERT_EQ(sketch.type(), CV_8UC1);
    double darkest = 0;
    double lightest = 0;
    cv::minMaxLoc(sketch, &darkest, &lightest);
    EXPECT_LT(darkest, 160);  // strokes where the blocks meet
    EXPECT_GT(lightest, 240); // paper inside them
}

TEST(LocalEffects, DocumentPaperGoesWhiteUnderUnevenLightAndInkStays)
{
    // Paper lit from the left (230) to the right (120), with dark strokes of ink.
    cv::Mat page(300, 400, CV_8UC3);
    for (int x = 0; x < page.cols; ++x) {
        page.col(x).setTo(cv::Scalar::all(230 - 110.0 * x / page.cols));
    }
    cv::Mat ink = cv::Mat::zeros(page.size(), CV_8U);
    for (int y = 30; y < 280; y += 40) {
        cv::line(ink, {20, y}, {380, y}, 255, 3);
    }
    cv::Mat inked = page.clone();
    cv::Mat shade;
    cv::multiply(page, cv::Scalar::all(0.25), shade);
    shade.copyTo(inked, ink);

    Progress progress;
    const cv::Mat clean = cleanDocument(inked, progress);
    cv::Mat grey;
    cv::cvtColor(clean, grey, cv::COLOR_RGB2GRAY);
    cv::Mat paper;
    cv::dilate(ink, paper, cv::Mat(), cv::Point(-1, -1), 3);
    paper = paper == 0;
    EXPECT_GT(cv::countNonZero((grey >= 250) & paper), 0.95 * cv::countNonZero(paper));
    EXPECT_LT(cv::mean(grey, ink)[0], 100);
}

TEST(LocalEffects, SharpeningSteepensAnEdgeAndLeavesFlatAreasAlone)
{
    cv::Mat soft(100, 100, CV_8UC3, cv::Scalar::all(80));
    soft.colRange(50, 100).setTo(cv::Scalar::all(170));
    cv::GaussianBlur(soft, soft, cv::Size(), 1.0);
    Progress progress;
    const cv::Mat sharp = sharpen(soft, progress);
    const auto slope = [](const cv::Mat& m) {
        return std::abs(columnMean(m, 50) - columnMean(m, 49));
    };
    EXPECT_GT(slope(sharp), 1.15 * slope(soft));
    EXPECT_EQ(cv::norm(sharp.colRange(0, 30), soft.colRange(0, 30), cv::NORM_INF), 0);
}

TEST(LocalEffects, ColourEnhancementLiftsSaturationAndCartoonFlattensColours)
{
    cv::Mat dull;
    cv::addWeighted(colourBlocks(240, 160), 0.5, cv::Mat(160, 240, CV_8UC3, cv::Scalar::all(128)),
                    0.5, 0, dull);
    const auto saturation = [](const cv::Mat& rgb) {
        cv::Mat hsv;
        cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV_FULL);
        return cv::mean(hsv)[1];
    };
    Progress progress;
    EXPECT_GT(saturation(enhanceColour(dull, progress)), 1.1 * saturation(dull));

    cv::Mat noisy(dull.size(), CV_8UC3);
    cv::RNG(5).fill(noisy, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat drawn = cartoon(noisy, progress);
    std::set<int> colours;
    for (auto it = drawn.begin<cv::Vec3b>(); it != drawn.end<cv::Vec3b>(); ++it) {
        colours.insert(((*it)[0] << 16) | ((*it)[1] << 8) | (*it)[2]);
    }
    EXPECT_LE(colours.size(), 8u * 8u * 8u + 1u); // a few levels per band, and the outline
}

} // namespace
} // namespace qm::engine
