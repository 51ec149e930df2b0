// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workbench/failure.h"

namespace qm::tools {

// Input the tool will not work on, refused before anything is written; the handler shows the
// reason in a message box.
class Refusal : public Failure
{
public:
    using Failure::Failure;
};

} // namespace qm::tools
