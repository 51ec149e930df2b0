// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the folder tools the way the buttons do, without dialogs, so they can be timed:
//   tools_cli convert <folder>   PNG files to JPEG beside them
//   tools_cli stitch <folder>    the .jpg files into mylongpic.jpg
#include "tools/png_to_jpeg.h"
#include "tools/stitch.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tools_cli convert|stitch <folder>\n");
        return 2;
    }
    const auto quiet = [](int, int) { return true; };
    try {
        if (args[1] == QLatin1String("convert")) {
            const auto report = qm::tools::convertPngFolder(args[2], quiet);
            std::printf("%s\n", qPrintable(qm::tools::conversionMessage(report)));
            return report.failures.empty() ? 0 : 1;
        }
        if (args[1] == QLatin1String("stitch")) {
            std::printf("%s\n", qPrintable(qm::tools::stitchFolder(args[2], quiet).path));
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown tool %s\n", qPrintable(args[1]));
    return 2;
}
