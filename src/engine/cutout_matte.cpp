// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/bands.h"
#include "engine/cutout.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace qm::engine {

namespace {

// The guided filter's window on the mask's grid and its smoothing. A 3 x 3 window keeps what the
// network found: wider ones thin a dandelion's out-of-focus seed strands to faint smears and move
// the mask's half-way line off the network's (IoU against the npm package's mask of the same
// network: 0.961 with 9 x 9, 0.974 with 5 x 5, 0.981 with this window). eps is the variance of
// one level in 255: a window whose colours differ by less is taken as flat, so the picture's
// noise is not fitted, while the seeds' faint strands a few levels off the background still are.
// At 1e-4 (two and a half levels) those were averaged with their surroundings (IoU 0.980), at
// 1e-3 more so (0.977), and a larger eps leaves a soft halo where the subject's edge is sharp.
constexpr int kGuideRadius = 1;
constexpr double kGuideEps = 1.0 / (255.0 * 255.0);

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

std::vector<GridTap> gridTaps(int n, int m)
{
    // In doubles and in this order, as the package works it out: a sample exactly on a pixel
    // then reads that pixel alone, and onGrid's rounding lands on the same side as the
    // package's.
    const double scale = double(m) / n;
    std::vector<GridTap> taps(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const double at = i * scale;
        GridTap& tap = taps[size_t(i)];
        tap.low = std::max(int(std::floor(at)), 0);
        tap.high = std::min(int(std::ceil(at)), m - 1);
        tap.weight = at - tap.low;
    }
    return taps;
}

cv::Mat onGrid(const cv::Mat& rgb, cv::Size grid)
{
    const std::vector<GridTap> across = gridTaps(grid.width, rgb.cols);
    const std::vector<GridTap> down = gridTaps(grid.height, rgb.rows);
    cv::Mat out(grid, CV_8UC3);
    for (int y = 0; y < grid.height; ++y) {
        const GridTap& v = down[size_t(y)];
        const auto* top = rgb.ptr<cv::Vec3b>(v.low);
        const auto* bottom = rgb.ptr<cv::Vec3b>(v.high);
        auto* line = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < grid.width; ++x) {
            const GridTap& h = across[size_t(x)];
            for (int c = 0; c < 3; ++c) {
                const double value = (1 - h.weight) * (1 - v.weight) * top[h.low][c] +
                                     h.weight * (1 - v.weight) * top[h.high][c] +
                                     (1 - h.weight) * v.weight * bottom[h.low][c] +
                                     h.weight * v.weight * bottom[h.high][c];
                line[x][c] = uchar(std::floor(value + 0.5));
            }
        }
    }
    return out;
}

cv::Mat alphaAtFullSize(const cv::Mat& rgb, const cv::Mat& mask, Progress& progress, int from,
                        int to)
{
    // The guide is the picture in colour (a red shell on green leaves can have one lightness),
    // read on the mask's grid exactly as the network read it: the mask's cells and the guide's
    // then describe the same points of the picture. Any other shrinking (area averaging, or the
    // mask resampled to the picture's proportions) shifts or blurs one against the other, and
    // the fit below moves the mask's half-way line on fine strands.
    cv::Mat guide;
    onGrid(rgb, mask.size()).convertTo(guide, CV_32FC3, 1.0 / 255.0);
    const cv::Mat& p = mask;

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
    // Per cell: a = (covariance of the guide + eps)^-1 times its covariance with the mask.
    cv::Mat coefficients(p.size(), CV_32FC4);
    forEachBandInParallel(
        p.rows, progress, from, from + (to - from) / 4, [&](const cv::Range rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                auto* out = coefficients.ptr<cv::Vec4f>(y);
                for (int x = 0; x < p.cols; ++x) {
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
        });

    // The coefficients vary slowly, so they are what gets enlarged, on the same grid the guide
    // was read on; the picture's own detail enters through the full-size picture below. Band by
    // band, so no full-size copy of the four coefficients is ever held.
    const cv::Mat smooth = boxMean(coefficients, kGuideRadius);
    coefficients.release();
    const std::vector<GridTap> across = gridTaps(rgb.cols, p.cols);
    const std::vector<GridTap> down = gridTaps(rgb.rows, p.rows);
    cv::Mat alpha(rgb.size(), CV_8U);
    forEachBandInParallel(
        rgb.rows, progress, from + (to - from) / 4, to, [&](const cv::Range rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const GridTap& v = down[size_t(y)];
                const auto* top = smooth.ptr<cv::Vec4f>(v.low);
                const auto* bottom = smooth.ptr<cv::Vec4f>(v.high);
                const auto* pixel = rgb.ptr<cv::Vec3b>(y);
                auto* out = alpha.ptr<uchar>(y);
                const auto wy = float(v.weight);
                for (int x = 0; x < rgb.cols; ++x) {
                    const GridTap& h = across[size_t(x)];
                    const auto wx = float(h.weight);
                    const cv::Vec4f upper = top[h.low] * (1 - wx) + top[h.high] * wx;
                    const cv::Vec4f lower = bottom[h.low] * (1 - wx) + bottom[h.high] * wx;
                    const cv::Vec4f k = upper * (1 - wy) + lower * wy;
                    const float q = (k[0] * float(pixel[x][0]) + k[1] * float(pixel[x][1]) +
                                     k[2] * float(pixel[x][2])) /
                                        255.0f +
                                    k[3];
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
