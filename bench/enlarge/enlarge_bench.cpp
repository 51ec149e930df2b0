// SPDX-License-Identifier: GPL-3.0-or-later
// The local enlarging measured, for bench/enlarge.sh:
//   enlarge_bench crops FOLDER PHOTO...      the most detailed 384-pixel square of each photograph
//                                            (crop-N.png), shrunk by 2 with area averaging
//                                            (small-N.png) and that as a JPEG of quality 75
//                                            (small-N.jpg)
//   enlarge_bench psnr FOLDER MODELS         PSNR on luma against crop-N.png of every way to
//                                            enlarge small-N back, ours and any other program's
//                                            results found there (other-N.png, other-jpg-N.png)
//   enlarge_bench speed MODELS PICTURE NETWORK WORKERS TILE
//                                            seconds for one picture: photo, jpeg or fast;
//                                            WORKERS 1 (OpenCV's threads inside each tile) or 0
//                                            (one tile a core)
#include "engine/effects.h"
#include "engine/enlarge_network.h"
#include "engine/mat_picture.h"
#include "failures/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <opencv2/imgproc.hpp>

using namespace qm;
using namespace qm::engine;

namespace {

constexpr int kSide = 384;

cv::Mat read(const QString& path)
{
    return readPicture(path).rgb.clone();
}

void write(const cv::Mat& rgb, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodePng(rgb)) < 0) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// The square with the most edges in it, on a 64-pixel grid: flat sky tells nothing about
// enlarging.
cv::Rect mostDetailed(const cv::Mat& rgb)
{
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::Mat edges;
    cv::Laplacian(grey, edges, CV_32F);
    edges = cv::abs(edges);
    cv::Mat sums;
    cv::integral(edges, sums, CV_64F);
    cv::Rect best;
    double most = -1;
    for (int y = 0; y + kSide <= rgb.rows; y += 64) {
        for (int x = 0; x + kSide <= rgb.cols; x += 64) {
            const double s = sums.at<double>(y + kSide, x + kSide) - sums.at<double>(y, x + kSide) -
                             sums.at<double>(y + kSide, x) + sums.at<double>(y, x);
            if (s > most) {
                most = s;
                best = cv::Rect(x, y, kSide, kSide);
            }
        }
    }
    return best;
}

int crops(const QString& folder, const QStringList& photos)
{
    QDir().mkpath(folder);
    int n = 0;
    for (const QString& photo : photos) {
        const cv::Mat rgb = read(photo);
        const cv::Rect at = mostDetailed(rgb);
        const cv::Mat crop = rgb(at).clone();
        cv::Mat small;
        cv::resize(crop, small, crop.size() / 2, 0, 0, cv::INTER_AREA);
        write(crop, QStringLiteral("%1/crop-%2.png").arg(folder).arg(n));
        write(small, QStringLiteral("%1/small-%2.png").arg(folder).arg(n));
        const QImage image(small.data, small.cols, small.rows, int(small.step),
                           QImage::Format_RGB888);
        image.save(QStringLiteral("%1/small-%2.jpg").arg(folder).arg(n), "JPEG", 75);
        std::printf("crop-%d: %s at (%d, %d)\n", n, qPrintable(QFileInfo(photo).fileName()), at.x,
                    at.y);
        ++n;
    }
    return 0;
}

double lumaPsnr(const cv::Mat& a, const cv::Mat& b)
{
    double sum = 0;
    for (int y = 0; y < a.rows; ++y) {
        for (int x = 0; x < a.cols; ++x) {
            const cv::Vec3b p = a.at<cv::Vec3b>(y, x);
            const cv::Vec3b q = b.at<cv::Vec3b>(y, x);
            const double d = 0.299 * (p[0] - q[0]) + 0.587 * (p[1] - q[1]) + 0.114 * (p[2] - q[2]);
            sum += d * d;
        }
    }
    return 10 * std::log10(255.0 * 255.0 / std::max(sum / double(a.total()), 1e-10));
}

struct Way
{
    const char* name;
    std::function<cv::Mat(const cv::Mat& small, int n)> enlarge;
    std::vector<double> psnr;
};

cv::Mat resized(const cv::Mat& small, int interpolation)
{
    cv::Mat big;
    cv::resize(small, big, small.size() * 2, 0, 0, interpolation);
    return big;
}

std::function<cv::Mat(const cv::Mat&, int)> network(const QString& models, EnlargeNetwork which)
{
    const EnlargeModel model = enlargeModel(which, QDir(models).filePath(enlargeModelFile(which)));
    return [model](const cv::Mat& small, int) {
        Progress progress;
        return enlargeRgbWithNetwork(small, model, progress);
    };
}

std::function<cv::Mat(const cv::Mat&, int)> other(const QString& folder, const char* prefix)
{
    return [folder, prefix](const cv::Mat&, int n) {
        const QString path =
            QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(prefix)).arg(n);
        return QFileInfo::exists(path) ? read(path) : cv::Mat();
    };
}

void table(const char* title, std::vector<Way>& ways, const QString& folder, const char* suffix,
           int count)
{
    std::printf("\n%s\n%-10s", title, "crop");
    for (const Way& w : ways) {
        std::printf(" %10s", w.name);
    }
    std::printf("\n");
    for (int n = 0; n < count; ++n) {
        const cv::Mat original = read(QStringLiteral("%1/crop-%2.png").arg(folder).arg(n));
        const cv::Mat small =
            read(QStringLiteral("%1/small-%2.%3").arg(folder).arg(n).arg(QLatin1String(suffix)));
        std::printf("%-10d", n);
        for (Way& w : ways) {
            const cv::Mat big = w.enlarge(small, n);
            const double p = big.empty() ? NAN : lumaPsnr(original, big);
            w.psnr.push_back(p);
            std::printf(" %10.2f", p);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("%-10s", "mean");
    for (const Way& w : ways) {
        double sum = 0;
        for (const double p : w.psnr) {
            sum += p;
        }
        std::printf(" %10.2f", sum / double(w.psnr.size()));
    }
    std::printf("\n%-10s", ">bicubic");
    for (const Way& w : ways) {
        int better = 0;
        for (size_t i = 0; i < w.psnr.size(); ++i) {
            better += w.psnr[i] > ways[0].psnr[i] ? 1 : 0;
        }
        std::printf(" %7d/%-2d", better, int(w.psnr.size()));
    }
    std::printf("\n");
}

int psnr(const QString& folder, const QString& models)
{
    int count = 0;
    while (QFileInfo::exists(QStringLiteral("%1/crop-%2.png").arg(folder).arg(count))) {
        ++count;
    }
    std::vector<Way> png{
        {"bicubic", [](const cv::Mat& s, int) { return resized(s, cv::INTER_CUBIC); }, {}},
        {"lanczos", [](const cv::Mat& s, int) { return resized(s, cv::INTER_LANCZOS4); }, {}},
        {"plain",
         [](const cv::Mat& s, int) {
             Progress progress;
             return enlarge(s, progress);
         },
         {}},
        {"quality", network(models, EnlargeNetwork::Photo), {}},
        {"fast", network(models, EnlargeNetwork::Fast), {}},
        {"other", other(folder, "other"), {}},
    };
    table("PSNR on luma (dB), small picture as PNG", png, folder, "png", count);
    std::vector<Way> jpeg{
        {"bicubic", [](const cv::Mat& s, int) { return resized(s, cv::INTER_CUBIC); }, {}},
        {"photo-net", network(models, EnlargeNetwork::Photo), {}},
        {"quality", network(models, EnlargeNetwork::PhotoFromJpeg), {}},
        {"fast", network(models, EnlargeNetwork::Fast), {}},
        {"other", other(folder, "other-jpg"), {}},
    };
    table("PSNR on luma (dB), small picture as JPEG of quality 75 (quality: its JPEG network)",
          jpeg, folder, "jpg", count);
    return 0;
}

int speed(const QString& models, const QString& picture, const QString& which, int workers,
          int tile)
{
    const EnlargeNetwork network = which == u"fast"   ? EnlargeNetwork::Fast
                                   : which == u"jpeg" ? EnlargeNetwork::PhotoFromJpeg
                                                      : EnlargeNetwork::Photo;
    EnlargeModel model = enlargeModel(network, QDir(models).filePath(enlargeModelFile(network)));
    if (tile > 0) {
        model.tile = tile;
    }
    const cv::Mat rgb = read(picture);
    Progress progress;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    const cv::Mat big = enlargeRgbWithNetwork(rgb, model, progress, workers);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %dx%d -> %dx%d, workers %s, tile %d: %.1f s, %.1f CPU-s, %.1f s per MP\n",
                qPrintable(which), rgb.cols, rgb.rows, big.cols, big.rows,
                workers == 1 ? "1" : "one a core", model.tile, seconds,
                double(std::clock() - cpu) / CLOCKS_PER_SEC, seconds / (double(rgb.total()) / 1e6));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() >= 3 && args[0] == u"crops") {
            return crops(args[1], args.mid(2));
        }
        if (args.size() == 3 && args[0] == u"psnr") {
            return psnr(args[1], args[2]);
        }
        if (args.size() == 6 && args[0] == u"speed") {
            return speed(args[1], args[2], args[3], args[4].toInt(), args[5].toInt());
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s\n", qPrintable(f.reason()));
        return 1;
    }
    std::fprintf(stderr, "usage: see the top of bench/enlarge/enlarge_bench.cpp\n");
    return 2;
}
