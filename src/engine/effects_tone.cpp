// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/bands.h"
#include "engine/effects.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace qm::engine {

namespace {

cv::Mat box(const cv::Mat& m, int radius)
{
    cv::Mat out;
    cv::boxFilter(m, out, CV_32F, cv::Size(2 * radius + 1, 2 * radius + 1));
    return out;
}

// He's guided filter with a grey guide: smooths p while keeping the guide's edges.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& p, int radius, double eps)
{
    const cv::Mat meanI = box(guide, radius);
    const cv::Mat meanP = box(p, radius);
    const cv::Mat corrIP = box(guide.mul(p), radius);
    const cv::Mat corrII = box(guide.mul(guide), radius);
    const cv::Mat varI = corrII - meanI.mul(meanI);
    const cv::Mat covIP = corrIP - meanI.mul(meanP);
    const cv::Mat a = covIP / (varI + eps);
    const cv::Mat b = meanP - a.mul(meanI);
    return box(a, radius).mul(guide) + box(b, radius);
}

// The haze's colour: the mean of the brightest 0.1 % of the dark channel's pixels.
cv::Vec3f airlight(const cv::Mat& small, const cv::Mat& dark)
{
    std::vector<uchar> values(dark.begin<uchar>(), dark.end<uchar>());
    const auto keep = std::ptrdiff_t(std::max<size_t>(1, values.size() / 1000));
    std::nth_element(values.begin(), values.end() - keep, values.end());
    const uchar threshold = *(values.end() - keep);
    cv::Mat mask = dark >= threshold;
    const cv::Scalar mean = cv::mean(small, mask);
    // A haze colour near black would blow the division up; real haze is bright.
    return {float(std::max(mean[0], 64.0)), float(std::max(mean[1], 64.0)),
            float(std::max(mean[2], 64.0))};
}

} // namespace

cv::Mat darkChannel(const cv::Mat& rgb, int patch)
{
    std::vector<cv::Mat> channels;
    cv::split(rgb, channels);
    cv::Mat dark = cv::min(cv::min(channels[0], channels[1]), channels[2]);
    cv::erode(dark, dark, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(patch, patch)));
    return dark;
}

cv::Mat dehaze(const cv::Mat& rgb, Progress& progress)
{
    progress.at(5);
    const cv::Mat small = reduced(rgb, 800);
    const int patch = std::max(3, (std::max(small.cols, small.rows) / 50) | 1);
    const cv::Vec3f a = airlight(small, darkChannel(small, patch));
    progress.at(20);

    // Transmission: how much of the scene shows through the haze, kept above a floor so that
    // the thickest haze is lifted, not turned into noise.
    constexpr double kKeepHaze = 0.95;
    cv::Mat normalised;
    small.convertTo(normalised, CV_32FC3);
    cv::divide(normalised, cv::Scalar(a[0], a[1], a[2]), normalised);
    cv::Mat transmission = 1.0 - kKeepHaze * darkChannel(normalised, patch);
    cv::Mat guide;
    cv::cvtColor(small, guide, cv::COLOR_RGB2GRAY);
    guide.convertTo(guide, CV_32F, 1.0 / 255);
    const int radius = std::max(4, std::max(small.cols, small.rows) / 20);
    transmission = guidedFilter(guide, transmission, radius, 1e-3);
    progress.at(40);

    cv::Mat full;
    cv::resize(transmission, full, rgb.size(), 0, 0, cv::INTER_LINEAR);
    cv::max(full, 0.1, full);
    cv::Mat result(rgb.size(), rgb.type());
    forEachBand(rgb.rows, progress, 40, 100, [&](const cv::Range rows) {
        cv::Mat scene;
        rgb.rowRange(rows).convertTo(scene, CV_32FC3);
        cv::Mat t;
        const cv::Mat ts[] = {full.rowRange(rows), full.rowRange(rows), full.rowRange(rows)};
        cv::merge(ts, 3, t);
        scene -= cv::Scalar(a[0], a[1], a[2]);
        cv::divide(scene, t, scene);
        scene += cv::Scalar(a[0], a[1], a[2]);
        cv::Mat band = result.rowRange(rows);
        scene.convertTo(band, CV_8UC3);
    });
    return result;
}

cv::Mat enhanceColour(const cv::Mat& rgb, Progress& progress)
{
    progress.at(5);
    // Band by band on both cores, each band's copies small enough to stay in cache: this effect
    // is cheap per pixel, so a whole-picture copy for each step (fresh pages, each faulted in)
    // would cost more than the work.
    cv::Mat lightness = lightnessOf(rgb, progress, 5, 35);
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(lightness, lightness);
    progress.at(50);

    // Saturation lifted by a fifth, on a curve that leaves grey grey and stops short of clipping.
    uchar lift[256];
    for (int v = 0; v < 256; ++v) {
        lift[v] = cv::saturate_cast<uchar>(v * 1.2);
    }
    cv::Mat result(rgb.size(), rgb.type());
    forEachBandInParallel(rgb.rows, progress, 50, 100, [&](const cv::Range rows) {
        cv::Mat lab;
        cv::cvtColor(rgb.rowRange(rows), lab, cv::COLOR_RGB2Lab);
        cv::insertChannel(lightness.rowRange(rows), lab, 0);
        cv::Mat out = result.rowRange(rows);
        cv::cvtColor(lab, out, cv::COLOR_Lab2RGB);
        cv::Mat hsv;
        cv::cvtColor(out, hsv, cv::COLOR_RGB2HSV_FULL);
        for (int y = 0; y < hsv.rows; ++y) {
            auto* pixel = hsv.ptr<cv::Vec3b>(y);
            for (int x = 0; x < hsv.cols; ++x) {
                pixel[x][1] = lift[pixel[x][1]];
            }
        }
        cv::cvtColor(hsv, out, cv::COLOR_HSV2RGB_FULL);
    });
    return result;
}

cv::Mat cleanDocument(const cv::Mat& rgb, Progress& progress)
{
    progress.at(5);
    // The paper's brightness under its lighting: text is thin and dark, so a wide dilation
    // removes it and a median smooths what is left.
    const cv::Mat small = reduced(rgb, 1000);
    const int k = std::max(7, (std::max(small.cols, small.rows) / 60) | 1);
    cv::Mat background;
    cv::dilate(small, background, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    cv::medianBlur(background, background, 21);
    progress.at(25);
    cv::Mat full;
    cv::resize(background, full, rgb.size(), 0, 0, cv::INTER_LINEAR);
    progress.at(45);

    // Divided by its background, paper comes out near 255 wherever it lies; what is left of its
    // grain and shadows goes to white, and the ink is stretched to keep its contrast.
    constexpr int kInk = 30;
    constexpr int kPaper = 225;
    cv::Mat clean(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) {
        clean.at<uchar>(v) = cv::saturate_cast<uchar>((v - kInk) * 255.0 / (kPaper - kInk));
    }
    cv::Mat result(rgb.size(), rgb.type());
    forEachBand(rgb.rows, progress, 45, 100, [&](const cv::Range rows) {
        cv::Mat band = result.rowRange(rows);
        cv::divide(rgb.rowRange(rows), full.rowRange(rows), band, 255.0);
        cv::LUT(band, clean, band);
    });
    return result;
}

} // namespace qm::engine
