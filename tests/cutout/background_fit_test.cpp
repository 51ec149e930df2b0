// SPDX-License-Identifier: GPL-3.0-or-later
#include "cutout/background_fit.h"

#include <gtest/gtest.h>

namespace qm::cutout {
namespace {

struct FitRow
{
    QSize foreground;
    QSize background;
    double ratio;
    qint64 w3, h3;
    qint64 left, upper, right, lower;
};

// Every case of the example table, the two 9 / (9 / 7) rows included: there the side that should
// match the foreground truncates to one pixel short.
const FitRow kFitRows[] = {
    {{300, 400}, {800, 600}, 1.5, 533, 400, 116, 0, 416, 400},
    {{400, 300}, {600, 900}, 1.5, 400, 600, 0, 150, 400, 450},
    {{800, 400}, {500, 500}, 1.25, 400, 400, -200, 0, 600, 400},
    {{401, 100}, {100, 100}, 1.0, 100, 100, -150, 0, 251, 100},
    {{300, 900}, {600, 800}, 2.0, 300, 400, 0, -250, 300, 650},
    {{10, 7}, {9, 9}, 9.0 / 7.0, 6, 6, -2, 0, 8, 7},
    {{7, 10}, {9, 12}, 9.0 / 7.0, 6, 9, 0, 0, 7, 10},
};

TEST(BackgroundFit, ComputesEveryExampleRowExactly)
{
    for (const FitRow& row : kFitRows) {
        SCOPED_TRACE(testing::Message()
                     << row.foreground.width() << "x" << row.foreground.height() << " over "
                     << row.background.width() << "x" << row.background.height());
        const BackgroundFit fit = fitBackground(row.foreground, row.background);
        EXPECT_DOUBLE_EQ(fit.ratio, row.ratio);
        EXPECT_EQ(fit.scaledWidth, row.w3);
        EXPECT_EQ(fit.scaledHeight, row.h3);
        EXPECT_EQ(fit.left, row.left);
        EXPECT_EQ(fit.upper, row.upper);
        EXPECT_EQ(fit.right, row.right);
        EXPECT_EQ(fit.lower, row.lower);
    }
}

} // namespace
} // namespace qm::cutout
