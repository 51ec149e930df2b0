// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/jobs.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace qm::engine {

// Work done band by band over the rows: a checkpoint between bands, and working copies the
// size of a band instead of the picture.
template <typename Work>
void forEachBand(int rows, Progress& progress, int fromPercent, int toPercent, Work work,
                 int bandRows = 512)
{
    for (int top = 0; top < rows; top += bandRows) {
        work(cv::Range(top, std::min(rows, top + bandRows)));
        progress.at(fromPercent + int(qint64(toPercent - fromPercent) *
                                      std::min(rows, top + bandRows) / std::max(rows, 1)));
    }
}

// The same over both cores (all of them), through the workbench's one job runner: bands run side
// by side, each on working copies small enough to stay in cache and to be reused instead of
// faulting in fresh pages. work must only write its own band's rows. A stop asked for meanwhile
// skips the bands not yet started and throws at the end.
template <typename Work>
void forEachBandInParallel(int rows, Progress& progress, int fromPercent, int toPercent, Work work,
                           int bandRows = 64)
{
    const int bands = (rows + bandRows - 1) / bandRows;
    runInParallel(
        bands, [&](int b) { work(cv::Range(b * bandRows, std::min(rows, (b + 1) * bandRows))); },
        [&](int done) {
            progress.record(fromPercent + (toPercent - fromPercent) * done / std::max(bands, 1));
            return !progress.stopRequested();
        });
    progress.at(toPercent);
}

// A copy whose long side is at most longSide, for estimates of what varies slowly over a
// picture (haze, a paper's background, coarse detail): they lose nothing that matters there and
// cost a fraction of the full size.
inline cv::Mat reduced(const cv::Mat& picture, int longSide)
{
    const double factor = std::min(1.0, double(longSide) / std::max(picture.cols, picture.rows));
    if (factor >= 1.0) {
        return picture.clone();
    }
    cv::Mat small;
    cv::resize(picture, small, cv::Size(), factor, factor, cv::INTER_AREA);
    return small;
}

// The L channel of the picture's Lab form, converted band by band on both cores: only the
// lightness is kept whole, since a whole-picture Lab copy costs more in fresh pages than the
// conversion itself; effects work the colour out again per band where they need it.
inline cv::Mat lightnessOf(const cv::Mat& rgb, Progress& progress, int fromPercent, int toPercent)
{
    cv::Mat lightness(rgb.size(), CV_8U);
    forEachBandInParallel(rgb.rows, progress, fromPercent, toPercent, [&](const cv::Range rows) {
        cv::Mat lab;
        cv::cvtColor(rgb.rowRange(rows), lab, cv::COLOR_RGB2Lab);
        cv::Mat lightBand = lightness.rowRange(rows);
        cv::extractChannel(lab, lightBand, 0);
    });
    return lightness;
}

} // namespace qm::engine
