// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The enlarging networks for the tests that run them. The including test target defines
// QM_CUTOUT_NETWORK (whether this build's OpenCV has its dnn module) and QM_ENLARGE_MODELS (the
// folder scripts/fetch-enlarge-model leaves them in).

#include "engine/enlarge_network.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace qm::test {

// The folder, absolute, when it holds every network; empty when it does not.
inline QString enlargeModels()
{
    const QDir folder(QStringLiteral(QM_ENLARGE_MODELS));
    for (const auto network : {engine::EnlargeNetwork::Photo, engine::EnlargeNetwork::PhotoFromJpeg,
                               engine::EnlargeNetwork::Fast}) {
        if (!QFileInfo(folder.filePath(engine::enlargeModelFile(network))).isFile()) {
            return {};
        }
    }
    return folder.absolutePath();
}

inline engine::EnlargeModel enlargeModelFor(engine::EnlargeNetwork network)
{
    return engine::enlargeModel(network,
                                QDir(enlargeModels()).filePath(engine::enlargeModelFile(network)));
}

} // namespace qm::test

#define QM_SKIP_WITHOUT_ENLARGE_MODELS()                                                           \
    if (!QM_CUTOUT_NETWORK) {                                                                      \
        GTEST_SKIP() << "this build's OpenCV has no dnn module; the network is not tested";        \
    }                                                                                              \
    if (::qm::test::enlargeModels().isEmpty()) {                                                   \
        GTEST_SKIP() << "no enlarging networks in " QM_ENLARGE_MODELS                              \
                        " (scripts/fetch-enlarge-model makes them); the network is not tested";    \
    }
