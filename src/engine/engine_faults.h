// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"
#include "run/region_entries.h"

#include <QString>

namespace qm::engine {

// The local engine's faults, each in the sentence a person reads. model is the network's file as
// found; cause is what OpenCV said.

// A build of the engine without OpenCV's network module.
Failure noNetworkModule();

Failure cutoutModelMissing();
Failure cutoutModelUnusable(const QString& model, const QString& cause);
Failure cutoutModelFailed(const QString& model, const QString& cause);
// The network gave no mask of side x side.
Failure cutoutModelOutput(const QString& model, int side);

Failure enlargeModelMissing();
Failure enlargeModelUnusable(const QString& model, const QString& cause);
Failure enlargeModelFailed(const QString& model, const QString& cause);
Failure enlargeModelOutput(const QString& model);

// Pictures over the engine's limit of mostPixels: the picture at path as it is, or one of
// width x height once enlarged to enlargedWidth x enlargedHeight.
Failure overLocalLimit(const QString& path, int width, int height, qint64 mostPixels);
Failure enlargedOverLimit(int width, int height, qint64 enlargedWidth, qint64 enlargedHeight,
                          qint64 mostPixels);

// The rectangle typed has no part inside the picture of width x height.
Failure regionOutside(const RegionEntries& region, int width, int height);

} // namespace qm::engine
