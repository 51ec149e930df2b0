// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cutout.h"
#include "engine/engine_faults.h"

namespace qm::engine {

// A build whose OpenCV has no dnn module cannot run the network; the cloud form still works.
cv::Mat saliency(const cv::Mat&, const QString&, Progress&)
{
    throw noNetworkModule();
}

} // namespace qm::engine
