// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cutout.h"
#include "workbench/failure.h"

namespace qm::engine {

// A build whose OpenCV has no dnn module cannot run the network; the cloud form still works.
cv::Mat saliency(const cv::Mat&, const QString&, Progress&)
{
    throw Failure(QStringLiteral("这个版本的本地引擎不带神经网络模块，不能本地抠图；请在设置里填写"
                                 "抠图服务的 kthost 和 API_KEYkt。"));
}

} // namespace qm::engine
