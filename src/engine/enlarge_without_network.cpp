// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/engine_faults.h"
#include "engine/enlarge_network.h"

namespace qm::engine {

// A build whose OpenCV has no dnn module cannot run the network; the plain form still works.
cv::Mat enlargeRgbWithNetwork(const cv::Mat&, const EnlargeModel&, Progress&, int)
{
    throw noNetworkModule();
}

} // namespace qm::engine
