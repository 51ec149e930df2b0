// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/jobs.h"

#include <opencv2/core.hpp>

// The local effects: classic image processing on 8-bit RGB pictures (OpenCV's RGB forms of its
// colour conversions). Each takes a Progress and passes its checkpoints, so a person can stop it
// between steps; none changes its input.
namespace qm::engine {

// Dark-channel dehazing: the haze's colour and thickness estimated on a reduced copy, the
// thickness refined by a guided filter and applied at full size.
cv::Mat dehaze(const cv::Mat& rgb, Progress& progress);

// Non-local means: lightness at full size, colour at a quarter of the sides (its noise is coarse
// and the eye forgives it). strength 50 to 200, as the denoise entry takes it.
inline constexpr int kMinStrength = 50;
inline constexpr int kMaxStrength = 200;
inline constexpr int kMiddleStrength = 125;
cv::Mat denoise(const cv::Mat& rgb, int strength, Progress& progress);

// Contrast-limited equalisation of lightness, then a saturation lift.
cv::Mat enhanceColour(const cv::Mat& rgb, Progress& progress);

// Unsharp masking that leaves flat areas alone, so noise is not sharpened with the edges.
cv::Mat sharpen(const cv::Mat& rgb, Progress& progress);

// Twice the width and height with Lanczos, then a light edge-aware sharpening.
cv::Mat enlarge(const cv::Mat& rgb, Progress& progress);

// A grey pencil drawing (one channel): the colour-dodge of the picture by its blurred negative.
cv::Mat pencil(const cv::Mat& rgb, Progress& progress);

// Edge-preserving smoothing, colour quantisation and dark outlines.
cv::Mat cartoon(const cv::Mat& rgb, Progress& progress);

// The rectangle filled from the picture around it; rect must lie inside the picture.
cv::Mat inpaintRegion(const cv::Mat& rgb, const cv::Rect& rect, Progress& progress);

// A document photo with its uneven lighting divided out and the paper cleaned to white.
cv::Mat cleanDocument(const cv::Mat& rgb, Progress& progress);

// The per-pixel minimum over the channels, eroded by a square patch (the dark channel prior).
cv::Mat darkChannel(const cv::Mat& rgb, int patch);

} // namespace qm::engine
