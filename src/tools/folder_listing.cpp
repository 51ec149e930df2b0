// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/folder_listing.h"

#include "files/file_io.h"

namespace qm::tools {

QStringList sortedFileNames(const QString& folder)
{
    return sortedRegularFileNames(folder);
}

} // namespace qm::tools
