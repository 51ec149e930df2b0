// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace qm::test {

// Pictures made in code, a few pixels with known colours, so a test shows what it checks.
QImage solidImage(int width, int height, QColor color,
                  QImage::Format format = QImage::Format_RGB32);
// Every pixel a different colour: (x, y) -> rgb(x % 256, y % 256, (x + y) % 256).
QImage gradientImage(int width, int height, QImage::Format format = QImage::Format_RGB32);
QByteArray encode(const QImage& image, const char* format, int quality = -1);
bool save(const QImage& image, const QString& path, const char* format = nullptr);

} // namespace qm::test
