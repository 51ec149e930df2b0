// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/bands.h"
#include "engine/effects.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <vector>

namespace qm::engine {

namespace {

// Non-local means compares 5-pixel patches within this window. Its cost grows with the window's
// area; 7 pixels still finds enough twins in a photograph to cut noise several times, and keeps
// a 12-megapixel picture to a few seconds.
constexpr int kTemplate = 5;
constexpr int kSearch = 7;
constexpr int kNlmMargin = kSearch / 2 + kTemplate / 2;

void nlmInBands(const cv::Mat& source, cv::Mat& target, float h, Progress& progress, int from,
                int to)
{
    target.create(source.size(), source.type());
    forEachBand(source.rows, progress, from, to, [&](const cv::Range rows) {
        const int top = std::max(0, rows.start - kNlmMargin);
        const int bottom = std::min(source.rows, rows.end + kNlmMargin);
        cv::Mat band;
        cv::fastNlMeansDenoising(source.rowRange(top, bottom), band, std::vector<float>{h},
                                 kTemplate, kSearch);
        band.rowRange(rows.start - top, rows.end - top).copyTo(target.rowRange(rows));
    });
}

// Adds amount times the detail (picture minus its blur) near detail larger than threshold
// levels; elsewhere it is grain or noise, which sharpening would only make louder.
cv::Mat unsharp(const cv::Mat& picture, double sigma, double amount, int threshold)
{
    cv::Mat blurred;
    cv::GaussianBlur(picture, blurred, cv::Size(), sigma);
    cv::Mat result;
    cv::addWeighted(picture, 1.0 + amount, blurred, -amount, 0.0, result);
    cv::Mat difference;
    cv::absdiff(picture, blurred, difference);
    std::vector<cv::Mat> channels;
    cv::split(difference, channels);
    cv::Mat detail = channels[0];
    for (size_t c = 1; c < channels.size(); ++c) {
        detail = cv::max(detail, channels[c]);
    }
    // Judged over a small neighbourhood: the very middle of an edge differs little from its
    // blur, yet belongs to the edge.
    cv::dilate(detail, detail, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    picture.copyTo(result, detail < threshold);
    return result;
}

cv::Mat levels(int step)
{
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) {
        lut.at<uchar>(v) = cv::saturate_cast<uchar>(v / step * step + step / 2);
    }
    return lut;
}

} // namespace

cv::Mat denoise(const cv::Mat& rgb, int strength, Progress& progress)
{
    progress.at(2);
    const float h = 3.0f + 0.1f * float(std::clamp(strength, kMinStrength, kMaxStrength));
    const cv::Mat lightness = lightnessOf(rgb, progress, 2, 6);

    // Colour noise is coarse and the eye forgives it: a quarter of the sides is enough there.
    cv::Mat small;
    cv::resize(rgb, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::cvtColor(small, small, cv::COLOR_RGB2Lab);
    cv::Mat colour(small.size(), CV_8UC2);
    const int toColour[] = {1, 0, 2, 1};
    cv::mixChannels(&small, 1, &colour, 1, toColour, 2);
    cv::Mat cleanColour;
    nlmInBands(colour, cleanColour, h, progress, 6, 12);
    cv::resize(cleanColour, colour, rgb.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat cleanLightness;
    nlmInBands(lightness, cleanLightness, h, progress, 12, 94);
    cv::Mat result(rgb.size(), rgb.type());
    forEachBandInParallel(rgb.rows, progress, 94, 100, [&](const cv::Range rows) {
        cv::Mat lab(rows.size(), rgb.cols, CV_8UC3);
        const cv::Mat from[] = {cleanLightness.rowRange(rows), colour.rowRange(rows)};
        const int pairs[] = {0, 0, 1, 1, 2, 2};
        cv::mixChannels(from, 2, &lab, 1, pairs, 3);
        cv::Mat out = result.rowRange(rows);
        cv::cvtColor(lab, out, cv::COLOR_Lab2RGB);
    });
    return result;
}

cv::Mat sharpen(const cv::Mat& rgb, Progress& progress)
{
    progress.at(5);
    const double sigma = std::max(1.0, std::max(rgb.cols, rgb.rows) / 2000.0);
    cv::Mat result(rgb.size(), rgb.type());
    const int margin = int(sigma * 4) + 1;
    forEachBand(rgb.rows, progress, 5, 100, [&](const cv::Range rows) {
        const int top = std::max(0, rows.start - margin);
        const int bottom = std::min(rgb.rows, rows.end + margin);
        const cv::Mat band = unsharp(rgb.rowRange(top, bottom), sigma, 1.0, 4);
        band.rowRange(rows.start - top, rows.end - top).copyTo(result.rowRange(rows));
    });
    return result;
}

cv::Mat enlarge(const cv::Mat& rgb, Progress& progress)
{
    progress.at(2);
    // Bands of the source with a margin that covers Lanczos' four pixels and the sharpening's
    // blur, so the seams come out exactly as one whole resize would make them.
    constexpr int kMargin = 6;
    cv::Mat result(rgb.rows * 2, rgb.cols * 2, rgb.type());
    forEachBand(
        rgb.rows, progress, 2, 100,
        [&](const cv::Range rows) {
            const int top = std::max(0, rows.start - kMargin);
            const int bottom = std::min(rgb.rows, rows.end + kMargin);
            cv::Mat big;
            cv::resize(rgb.rowRange(top, bottom), big, cv::Size(rgb.cols * 2, (bottom - top) * 2),
                       0, 0, cv::INTER_LANCZOS4);
            const cv::Mat sharp = unsharp(big, 1.0, 0.5, 3);
            sharp.rowRange(2 * (rows.start - top), 2 * (rows.end - top))
                .copyTo(result.rowRange(2 * rows.start, 2 * rows.end));
        },
        256);
    return result;
}

cv::Mat pencil(const cv::Mat& rgb, Progress& progress)
{
    progress.at(5);
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::Mat negative = 255 - grey;
    progress.at(20);
    const double sigma = std::max(2.0, std::max(rgb.cols, rgb.rows) / 400.0);
    cv::GaussianBlur(negative, negative, cv::Size(), sigma);
    progress.at(60);
    // Colour dodge: flat areas go to paper white, edges keep a stroke as dark as their contrast.
    cv::Mat sketch;
    cv::divide(grey, 255 - negative, sketch, 256.0);
    cv::Mat stroke(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) {
        stroke.at<uchar>(v) = cv::saturate_cast<uchar>(255.0 * std::pow(v / 255.0, 2.0));
    }
    cv::LUT(sketch, stroke, sketch);
    progress.at(100);
    return sketch;
}

cv::Mat cartoon(const cv::Mat& rgb, Progress& progress)
{
    progress.at(5);
    // Smoothing and outlines are worked out on a copy of screen size: a cartoon's flat areas and
    // lines should look the same at any resolution, and it is many times faster.
    const cv::Mat small = reduced(rgb, 1600);
    cv::Mat smooth = small;
    for (int pass = 0; pass < 3; ++pass) {
        cv::Mat next;
        cv::bilateralFilter(smooth, next, 9, 40, 6);
        smooth = next;
        progress.at(10 + 15 * (pass + 1));
    }
    cv::Mat grey;
    cv::cvtColor(small, grey, cv::COLOR_RGB2GRAY);
    cv::medianBlur(grey, grey, 5);
    cv::Mat lines;
    cv::adaptiveThreshold(grey, lines, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 9, 5);
    progress.at(60);

    cv::Mat result;
    cv::resize(smooth, result, rgb.size(), 0, 0, cv::INTER_LINEAR);
    cv::LUT(result, levels(36), result);
    progress.at(80);
    cv::Mat fullLines;
    cv::resize(lines, fullLines, rgb.size(), 0, 0, cv::INTER_LINEAR);
    result.setTo(cv::Scalar(24, 24, 24), fullLines < 128);
    progress.at(100);
    return result;
}

cv::Mat inpaintRegion(const cv::Mat& rgb, const cv::Rect& rect, Progress& progress)
{
    progress.at(5);
    // The fill only looks a few pixels (its radius) past the hole's border, so a narrow frame of
    // the picture around the rectangle is all it needs.
    constexpr int kRadius = 5;
    const int margin = 6 * kRadius;
    const cv::Rect around = cv::Rect(rect.x - margin, rect.y - margin, rect.width + 2 * margin,
                                     rect.height + 2 * margin) &
                            cv::Rect(0, 0, rgb.cols, rgb.rows);
    const cv::Mat crop = rgb(around);
    cv::Mat mask = cv::Mat::zeros(crop.size(), CV_8U);
    mask(rect - around.tl()).setTo(255);

    // Marching inward from the border costs with the area; a large hole is filled on a smaller
    // copy, where the same radius also reaches further.
    constexpr double kMaxArea = 1'000'000.0;
    const double factor = std::min(1.0, std::sqrt(kMaxArea / double(around.area())));
    cv::Mat filled;
    if (factor < 1.0) {
        cv::Mat small;
        cv::Mat smallMask;
        cv::resize(crop, small, cv::Size(), factor, factor, cv::INTER_AREA);
        cv::resize(mask, smallMask, small.size(), 0, 0, cv::INTER_NEAREST);
        // Shrinking blends the hole's colour into its border: those pixels are filled too.
        cv::dilate(smallMask, smallMask, cv::Mat(), cv::Point(-1, -1), 2);
        progress.at(20);
        cv::Mat smallFilled;
        cv::inpaint(small, smallMask, smallFilled, kRadius, cv::INPAINT_TELEA);
        cv::resize(smallFilled, filled, crop.size(), 0, 0, cv::INTER_LINEAR);
    } else {
        progress.at(20);
        cv::inpaint(crop, mask, filled, kRadius, cv::INPAINT_TELEA);
    }
    progress.at(90);
    cv::Mat result = rgb.clone();
    filled.copyTo(result(around), mask);
    progress.at(100);
    return result;
}

} // namespace qm::engine
