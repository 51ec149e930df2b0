// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <opencv2/dnn.hpp>

namespace qm::engine {

// A model file's bytes, read through Qt: OpenCV's own file opening takes a narrow path, which
// Windows reads in the local code page, so a folder with Chinese in its name would fail.
// Failure naming the file when it cannot be read.
QByteArray readModelFile(const QString& path);

// An ONNX network from those bytes, on OpenCV's own CPU backend; cv::Exception when they are no
// network OpenCV can run (the caller words it for its model).
cv::dnn::Net onnxNet(const QByteArray& bytes);

} // namespace qm::engine
