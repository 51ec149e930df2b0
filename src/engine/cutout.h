// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/jobs.h"

#include <QString>
#include <QStringList>
#include <opencv2/core.hpp>
#include <vector>

// The local cut-out: a salient-object network finds the subject at a fixed size, the mask is
// brought back to the picture's size along the picture's own edges, and the background's colour
// is taken out of the subject's rim.
namespace qm::engine {

// The side of the square picture the network sees.
inline constexpr int kCutoutModelSide = 1024;

// Where the model file is looked for, in order: the file named by QUILLMERE_CUTOUT_MODEL alone
// when that is set; otherwise models/ beside the program (the Windows package's optional
// component), ../share/quillmere/models/ from the program's folder (an installed prefix) and
// /usr/share/quillmere/models/.
QStringList cutoutModelCandidates();
// The first candidate that exists; empty when there is none.
QString findCutoutModel();
// The one sentence that says how to get the model.
QString missingCutoutModelText();

// Where one axis of a grid of n cells sits on an axis of m pixels: cell i at pixel i * m / n,
// with no half-pixel shift, read from the pixels on either side of it. The same relation works
// the other way round, pixel x at cell x * n / m.
struct GridTap
{
    int low = 0;
    int high = 0;
    double weight = 0; // of high
};
std::vector<GridTap> gridTaps(int n, int m);

// The picture read on a grid (8-bit, rounded), as the network is given it.
cv::Mat onGrid(const cv::Mat& rgb, cv::Size grid);

// The network's saliency, 0 to 1, at kCutoutModelSide square; Failure when the file is no model
// this engine can run. The network runs as one step, so a stop is seen only after it.
cv::Mat saliency(const cv::Mat& rgb, const QString& modelPath, Progress& progress);

// The mask brought to the picture's size with a fast guided filter: its coefficients worked out
// on the mask's own grid against the picture read on that grid, then enlarged and applied to the
// full-size picture, so the edge follows the picture instead of the mask's cells.
cv::Mat alphaAtFullSize(const cv::Mat& rgb, const cv::Mat& mask, Progress& progress, int from,
                        int to);

// RGBA: the subject's colour (foreground estimated where alpha is partial, by two rounds of
// blur fusion) under alpha. Only the rim is worked on; elsewhere the picture's colour stays.
cv::Mat withForegroundColour(const cv::Mat& rgb, const cv::Mat& alpha, Progress& progress, int from,
                             int to);

// The whole cut-out of an 8-bit RGB picture as 8-bit RGBA of the same size.
cv::Mat cutOut(const cv::Mat& rgb, const QString& modelPath, Progress& progress);

} // namespace qm::engine
