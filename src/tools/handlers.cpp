// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/handlers.h"

#include "tools/geometry.h"
#include "tools/grid_cut.h"
#include "tools/png_to_jpeg.h"
#include "tools/stitch.h"

namespace qm::tools {

void addHandlers(HandlerTable& table)
{
    table.insert(QStringLiteral("xuduopng2jpg"), xuduopng2jpg);
    table.insert(QStringLiteral("pinjiezx"), pinjiezx);
    table.insert(QStringLiteral("zhuan90du"), zhuan90du);
    table.insert(QStringLiteral("zhuan90duni"), zhuan90duni);
    table.insert(QStringLiteral("cutimgla"), cutimgla);
}

} // namespace qm::tools
