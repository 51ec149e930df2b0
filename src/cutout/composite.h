// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qm::cutout {

// The background fitted to the foreground's size (black where it does not reach), the foreground
// laid over it through its alpha: per colour band (fg * a + bg * (255 - a)) / 255, rounded to the
// nearest. The result is RGB, the foreground's size. A background's own alpha is ignored: its
// stored colours are used as they are.
QImage compositeOver(const QImage& foreground, const QImage& background);

// PNG when the name ends in ".png", otherwise JPEG of quality 50: the content matches the name.
QByteArray encodeComposite(const QImage& result, const QString& outPath);

// Reads the foreground png1 and the background png2, composites, and writes out whole (the old
// file stays untouched when anything fails). Failure says what went wrong.
void CompositePng(const QString& png1, const QString& png2, const QString& out);

} // namespace qm::cutout
