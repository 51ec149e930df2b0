// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/onnx_net.h"

#include "failures/failure.h"

#include <QFile>

namespace qm::engine {

QByteArray readModelFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure::file(Failure::FileStep::Read, path, file.errorString());
    }
    return file.readAll();
}

// Parses from memory, so a caller holding the bytes can build further networks without rereading
// the file. A model OpenCV cannot parse throws cv::Exception, which is left to the caller to
// translate.
cv::dnn::Net onnxNet(const QByteArray& bytes)
{
    cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes.constData(), size_t(bytes.size()));
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

} // namespace qm::engine
