#pragma once

#include "engine/progress.h"

#include <algorithm>
#include <opencv2/core.hpp>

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

} // namespace qm::engine
