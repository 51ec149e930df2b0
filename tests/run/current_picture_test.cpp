// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure.h"
#include "run/current_picture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Checks how a chosen path becomes a stem, a suggested result name and file contents. The first
// test runs stemOf alone over a table of paths. The others call choose on a CurrentPicture and
// then question it, so what they expect depends on which choices came before. Asking for something
// that cannot be given must throw a Failure, not return an empty value.
TEST(Stem, IsTheFileNameWithoutItsLastExtension)
{
    const struct
    {
        const char* path;
        const char* stem;
    } cases[] = {
        {"C:/pics/cat.jpg", "cat"},    {"C:/pics/cat.2023.jpg", "cat.2023"},
        {"C:/my.pics/cat.jpg", "cat"}, {"C:/my.pics/cat", "cat"},
        {"C:/pics/.png", ""},          {"C:/pics/cat", "cat"},
        {"/home/u/图片/猫.PNG", "猫"}, {"cat.tar.gz", "cat.tar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The last dot counts only within the file name: "cat.tar.gz" gives "cat.tar", while the
        // dot in "my.pics" cuts nothing from "cat".
        EXPECT_EQ(stemOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.stem));
    }
}

TEST(CurrentPicture, UnsetUntilChosenAndKeptWhenAChoiceIsCancelled)
{
    CurrentPicture picture;
    EXPECT_FALSE(picture.isSet());
    EXPECT_THROW(picture.path(), Failure);
    EXPECT_THROW(picture.suggestedName(QStringLiteral("%s-x.png")), Failure);

    picture.choose(QStringLiteral("/pics/cat.2023.jpg"));
    EXPECT_EQ(picture.suggestedName(QStringLiteral("%s-黑白图上色后.png")),
              QStringLiteral("cat.2023-黑白图上色后.png"));

    picture.choose(QString()); // a cancelled open dialog
    EXPECT_EQ(picture.path(), QStringLiteral("/pics/cat.2023.jpg"));
    EXPECT_EQ(picture.stem(), QStringLiteral("cat.2023"));

    picture.choose(QStringLiteral("/pics/dog")); // no dot: its own stem, not the previous one
    EXPECT_EQ(picture.stem(), QStringLiteral("dog"));
}

TEST(CurrentPicture, UnreadableFilesFailWithTheirPath)
{
    CurrentPicture picture;
    picture.choose(QStringLiteral("/no/such/file.png"));
    try {
        picture.readAll();
        FAIL() << "read a missing file";
    } catch (const Failure& f) {
        EXPECT_TRUE(
            f.reason().contains(QDir::toNativeSeparators(QStringLiteral("/no/such/file.png"))))
            << f.reason().toStdString();
    }
    // Where /tmp is a folder, the path exists but holds no bytes to read, so readAll cannot rely
    // on existence alone.
    picture.choose(QStringLiteral("/tmp"));
    EXPECT_THROW(picture.readAll(), Failure);
}

} // namespace
} // namespace qm
