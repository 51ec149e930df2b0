// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/bands.h"
#include "engine/cutout.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qm::engine {

namespace {

// The guided filter's window at the mask's resolution and its smoothing. A 3 x 3 window keeps
// what the network found: on dandelion seeds a 9 x 9 one thinned the out-of-focus strands to
// faint smears and moved the mask's half-way line off the network's (IoU 0.95 against the npm
// package's mask of the same network, 0.97 with this window). A tenfold larger eps leaves a soft
// halo where the subject's edge is sharp.
constexpr int kGuideRadius = 1;
constexpr double kGuideEps = 1e-4;

// Blur fusion's two rounds: a wide blur for the colours on either side of the edge, then a
// narrow one that sharpens them to the rim.
constexpr int kWideBlur = 90;
constexpr int kNarrowBlur = 6;
// Rows and columns around a piece of rim that its blurs read; beyond them, nothing reaches it.
constexpr int kMatteMargin = kWideBlur / 2 + kNarrowBlur / 2 + 2;
constexpr float kTiny = 1e-5f;

cv::Mat boxMean(const cv::Mat& m, int radius)
{
    cv::Mat out;
    cv::boxFilter(m, out, CV_32F, cv::Size(2 * radius + 1, 2 * radius + 1));
    return out;
}

cv::Mat threeTimes(const cv::Mat& single)
{
    cv::Mat out;
    cv::merge(std::vector<cv::Mat>{single, single, single}, out);
    return out;
}

// One round of blur fusion over float RGB in 0..1: the foreground F and background B blurred,
// each weighted by its share of every pixel, and F corrected by what the picture says the pixel
// holds. Replaces f and b by the round's estimates.
void blurFusion(const cv::Mat& image, const cv::Mat& alpha, const cv::Mat& alpha3, int size,
                cv::Mat& f, cv::Mat& b)
{
    const cv::Size kernel(size, size);
    cv::Mat blurredAlpha;
    cv::blur(alpha, blurredAlpha, kernel);
    const cv::Mat inverse3 = cv::Scalar::all(1.0) - alpha3;

    cv::Mat blurredF;
    cv::blur(f.mul(alpha3), blurredF, kernel);
    cv::divide(blurredF, threeTimes(blurredAlpha + kTiny), blurredF);

    cv::Mat blurredB;
    cv::blur(b.mul(inverse3), blurredB, kernel);
    cv::divide(blurredB, threeTimes(cv::Scalar::all(1.0 + kTiny) - blurredAlpha), blurredB);

    const cv::Mat residual = image - alpha3.mul(blurredF) - inverse3.mul(blurredB);
    f = blurredF + alpha3.mul(residual);
    cv::min(cv::max(f, 0.0), 1.0, f);
    b = blurredB;
}

} // namespace

cv::Mat alphaAtFullSize(const cv::Mat& rgb, const cv::Mat& mask, Progress& progress, int from,
                        int to)
{
    const double factor = std::min(1.0, double(kCutoutModelSide) / std::max(rgb.cols, rgb.rows));
    const cv::Size low(std::max(1, int(std::lround(rgb.cols * factor))),
                       std::max(1, int(std::lround(rgb.rows * factor))));

    // The guide is the picture in colour: a red shell on green leaves can have one lightness.
    cv::Mat guide;
    cv::resize(rgb, guide, low, 0, 0, cv::INTER_AREA);
    guide.convertTo(guide, CV_32FC3, 1.0 / 255.0);
    cv::Mat p;
    cv::resize(mask, p, low, 0, 0, mask.cols > low.width ? cv::INTER_AREA : cv::INTER_LINEAR);

    std::vector<cv::Mat> g;
    cv::split(guide, g);
    cv::Mat meanI[3], meanIp[3], corr[3][3];
    const cv::Mat meanP = boxMean(p, kGuideRadius);
    for (int c = 0; c < 3; ++c) {
        meanI[c] = boxMean(g[c], kGuideRadius);
        meanIp[c] = boxMean(g[c].mul(p), kGuideRadius);
        for (int d = c; d < 3; ++d) {
            corr[c][d] = boxMean(g[c].mul(g[d]), kGuideRadius);
        }
    }
    // Per pixel: a = (covariance of the guide + eps)^-1 times its covariance with the mask.
    cv::Mat coefficients(low, CV_32FC4);
    for (int y = 0; y < low.height; ++y) {
        auto* out = coefficients.ptr<cv::Vec4f>(y);
        for (int x = 0; x < low.width; ++x) {
            cv::Matx33d sigma;
            cv::Vec3d cov;
            const double mp = meanP.at<float>(y, x);
            for (int c = 0; c < 3; ++c) {
                const double mc = meanI[c].at<float>(y, x);
                cov[c] = meanIp[c].at<float>(y, x) - mc * mp;
                for (int d = c; d < 3; ++d) {
                    sigma(c, d) = sigma(d, c) =
                        corr[c][d].at<float>(y, x) - mc * meanI[d].at<float>(y, x);
                }
                sigma(c, c) += kGuideEps;
            }
            const cv::Vec3d a = sigma.solve(cov, cv::DECOMP_CHOLESKY);
            double b = mp;
            for (int c = 0; c < 3; ++c) {
                b -= a[c] * meanI[c].at<float>(y, x);
            }
            out[x] = cv::Vec4f(float(a[0]), float(a[1]), float(a[2]), float(b));
        }
    }
    progress.at(from + (to - from) / 4);

    // The coefficients vary slowly, so they are what gets enlarged; the picture's own detail
    // enters through the full-size guide below.
    cv::Mat big;
    cv::resize(boxMean(coefficients, kGuideRadius), big, rgb.size(), 0, 0, cv::INTER_LINEAR);
    progress.at(from + (to - from) / 2);

    cv::Mat alpha(rgb.size(), CV_8U);
    forEachBandInParallel(
        rgb.rows, progress, from + (to - from) / 2, to, [&](const cv::Range rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const auto* pixel = rgb.ptr<cv::Vec3b>(y);
                const auto* k = big.ptr<cv::Vec4f>(y);
                auto* out = alpha.ptr<uchar>(y);
                for (int x = 0; x < rgb.cols; ++x) {
                    const float q =
                        (k[x][0] * pixel[x][0] + k[x][1] * pixel[x][1] + k[x][2] * pixel[x][2]) /
                            255.0f +
                        k[x][3];
                    out[x] = cv::saturate_cast<uchar>(q * 255.0f);
                }
            }
        });
    return alpha;
}

cv::Mat withForegroundColour(const cv::Mat& rgb, const cv::Mat& alpha, Progress& progress, int from,
                             int to)
{
    cv::Mat colour = rgb.clone();
    const cv::Rect whole(0, 0, rgb.cols, rgb.rows);
    forEachBandInParallel(
        rgb.rows, progress, from, to - 2,
        [&](const cv::Range rows) {
            const cv::Mat bandAlpha = alpha.rowRange(rows);
            const cv::Mat partial = (bandAlpha > 0) & (bandAlpha < 255);
            cv::Rect rim = cv::boundingRect(partial);
            if (rim.empty()) {
                return;
            }
            rim.y += rows.start;
            const cv::Rect around =
                cv::Rect(rim.x - kMatteMargin, rim.y - kMatteMargin, rim.width + 2 * kMatteMargin,
                         rim.height + 2 * kMatteMargin) &
                whole;

            cv::Mat image, a;
            rgb(around).convertTo(image, CV_32FC3, 1.0 / 255.0);
            alpha(around).convertTo(a, CV_32F, 1.0 / 255.0);
            const cv::Mat a3 = threeTimes(a);
            cv::Mat f = image.clone();
            cv::Mat b = image.clone();
            blurFusion(image, a, a3, kWideBlur, f, b);
            blurFusion(image, a, a3, kNarrowBlur, f, b);

            const cv::Rect inside(rim.x - around.x, rim.y - around.y, rim.width, rim.height);
            cv::Mat estimated;
            f(inside).convertTo(estimated, CV_8UC3, 255.0);
            cv::Mat target = colour(rim);
            estimated.copyTo(target,
                             partial(cv::Rect(rim.x, rim.y - rows.start, rim.width, rim.height)));
        },
        128);

    cv::Mat rgba;
    const cv::Mat planes[] = {colour, alpha};
    const int fromTo[] = {0, 0, 1, 1, 2, 2, 3, 3};
    rgba.create(rgb.size(), CV_8UC4);
    cv::mixChannels(planes, 2, &rgba, 1, fromTo, 4);
    progress.at(to);
    return rgba;
}

} // namespace qm::engine
