// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cutout.h"
#include "failures/failure.h"

namespace qm::engine {

// A build whose OpenCV has no dnn module cannot run the network; the cloud form still works.
cv::Mat saliency(const cv::Mat&, const QString&, Progress&)
{
    throw Failure::step(Fault::NoNetworkModule);
}

} // namespace qm::engine
