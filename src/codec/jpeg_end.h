// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

namespace qm {

// A JPEG whose data stops before its end-of-image marker: the decoder fills what is missing with
// grey and reports no error, so a cut-off download or copy would pass for a picture. False for
// anything that is not a JPEG, and for a whole JPEG followed by other data (a phone's embedded
// video, a trailer).
bool isTruncatedJpeg(QByteArrayView bytes);

} // namespace qm
