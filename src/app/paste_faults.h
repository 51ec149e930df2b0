// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

#include <QString>

namespace qm::app {

// A paste (Ctrl+V) that brought no picture in, each in the sentence a person reads.

Failure clipboardEmpty();
Failure clipboardWithoutPicture();
Failure clipboardPictureEmpty();
// The folder the pasted pictures are kept in could not be made.
Failure pasteFolder(const QString& folder);

} // namespace qm::app
