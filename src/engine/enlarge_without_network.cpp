// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/enlarge_network.h"
#include "failures/failure.h"

namespace qm::engine {

// A build whose OpenCV has no dnn module cannot run the network; the plain form still works.
cv::Mat enlargeRgbWithNetwork(const cv::Mat&, const EnlargeModel&, Progress&, int)
{
    throw Failure::step(Fault::NoNetworkModule);
}

} // namespace qm::engine
