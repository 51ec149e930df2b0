// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cut-out model for the tests that run the network. The including test target defines
// QM_CUTOUT_NETWORK (whether this build's OpenCV has its dnn module) and QM_CUTOUT_MODEL (where
// scripts/fetch-cutout-model leaves the model).

#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace qm::test {

// The model's path, absolute; empty when it is not there. Under Wine the cache's path has no
// drive letter, and a program started in another drive's folder would look on that drive.
inline QString cutoutModel()
{
    const QFileInfo model(QStringLiteral(QM_CUTOUT_MODEL));
    return model.isFile() ? model.absoluteFilePath() : QString();
}

} // namespace qm::test

#define QM_SKIP_WITHOUT_CUTOUT_NETWORK()                                                           \
    if (!QM_CUTOUT_NETWORK) {                                                                      \
        GTEST_SKIP() << "this build's OpenCV has no dnn module; the network is not tested";        \
    }

#define QM_SKIP_WITHOUT_CUTOUT_MODEL()                                                             \
    QM_SKIP_WITHOUT_CUTOUT_NETWORK()                                                               \
    if (::qm::test::cutoutModel().isEmpty()) {                                                     \
        GTEST_SKIP() << "no cut-out model at " QM_CUTOUT_MODEL                                     \
                        " (scripts/fetch-cutout-model makes it); the network is not tested";       \
    }
