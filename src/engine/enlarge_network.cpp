// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/enlarge_network.h"

#include "engine/engine_faults.h"
#include "engine/onnx_net.h"
#include "failures/expected.h"
#include "failures/failure.h"

#include <mutex>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace qm::engine {

namespace {

// One network per tile running at once: a cv::dnn::Net keeps its blobs between runs, so two
// threads may not share one. A worker takes a network from here and gives it back; a new one is
// read only when every network is busy.
class Networks
{
public:
    explicit Networks(const QString& path) : path_(path), bytes_(readModelFile(path))
    {
        give(read());
    }

    cv::dnn::Net take()
    {
        std::lock_guard lock(mutex_);
        if (free_.empty()) {
            return read();
        }
        cv::dnn::Net net = free_.back();
        free_.pop_back();
        return net;
    }

    void give(cv::dnn::Net net)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(net));
    }

    const QString& path() const { return path_; }

private:
    cv::dnn::Net read() const
    {
        return translated<cv::Exception>([&] { return onnxNet(bytes_); },
                                         [&](const cv::Exception& e) {
                                             return enlargeModelUnusable(
                                                 path_, QString::fromStdString(e.msg));
                                         });
    }

    QString path_;
    QByteArray bytes_;
    std::mutex mutex_;
    std::vector<cv::dnn::Net> free_;
};

// One tile through the network: its part of the padded picture in, twice its size out, 8-bit.
cv::Mat enlargeTile(Networks& networks, const cv::Mat& input, cv::Size expected)
{
    // The networks were trained on 0..1 RGB and give 0..1 back.
    const cv::Mat blob = cv::dnn::blobFromImage(input, 1.0 / 255.0);
    cv::dnn::Net net = networks.take();
    cv::Mat out = translated<cv::Exception>(
        [&] {
            net.setInput(blob);
            return net.forward();
        },
        [&](const cv::Exception& e) {
            return enlargeModelFailed(networks.path(), QString::fromStdString(e.msg));
        });
    if (out.dims != 4 || out.size[1] != 3 || out.size[2] != expected.height ||
        out.size[3] != expected.width || out.depth() != CV_32F) {
        throw enlargeModelOutput(networks.path());
    }
    std::vector<cv::Mat> planes;
    for (int c = 0; c < 3; ++c) {
        cv::Mat plane(expected, CV_8U);
        cv::Mat(expected, CV_32F, out.ptr<float>(0, c)).convertTo(plane, CV_8U, 255.0);
        planes.push_back(plane);
    }
    // The blob goes back with the network: its memory is reused by the next tile.
    out.release();
    networks.give(net);
    cv::Mat rgb;
    cv::merge(planes, rgb);
    return rgb;
}

} // namespace

cv::Mat enlargeRgbWithNetwork(const cv::Mat& rgb, const EnlargeModel& model, Progress& progress,
                              int workers)
{
    CV_Assert(rgb.type() == CV_8UC3);
    checkEnlargeable(rgb.size());
    progress.at(1);
    Networks networks(model.path);
    progress.at(3);
    // The picture read with its mirror image around it, as the network saw its training pictures'
    // edges; an odd side gets one more mirrored row or column, cut off the result again.
    const int extraX = model.evenGrid ? rgb.cols % 2 : 0;
    const int extraY = model.evenGrid ? rgb.rows % 2 : 0;
    const int c = model.context;
    cv::Mat padded;
    cv::copyMakeBorder(rgb, padded, c, c + extraY, c, c + extraX, cv::BORDER_REFLECT_101);
    const cv::Size grid(rgb.cols + extraX, rgb.rows + extraY);
    const std::vector<EnlargeTile> tiles = enlargeTiles(grid, model.tile, model.evenGrid);

    cv::Mat result(rgb.rows * 2, rgb.cols * 2, CV_8UC3);
    const cv::Rect inResult(0, 0, result.cols, result.rows);
    const auto work = [&](int i) {
        const cv::Rect& t = tiles[size_t(i)].run;
        const cv::Rect& kept = tiles[size_t(i)].kept;
        const cv::Mat input = padded(cv::Rect(t.x, t.y, t.width + 2 * c, t.height + 2 * c));
        const cv::Mat big = enlargeTile(networks, input, t.size() * 2);
        // The kept part, less the extra mirrored edge of an odd side.
        const cv::Rect to =
            cv::Rect(kept.x * 2, kept.y * 2, kept.width * 2, kept.height * 2) & inResult;
        big(cv::Rect(to.x - t.x * 2, to.y - t.y * 2, to.width, to.height)).copyTo(result(to));
    };
    const int count = int(tiles.size());
    const auto percent = [count](int done) { return 3 + 96 * done / std::max(count, 1); };
    if (workers == 1) {
        for (int i = 0; i < count; ++i) {
            work(i);
            progress.at(percent(i + 1));
        }
    } else {
        JobPlan plan;
        plan.count = count;
        plan.tick = std::chrono::milliseconds(250);
        plan.progress = &progress;
        runJobs(plan, work, [&](int done) {
            progress.record(percent(done));
            return !progress.stopRequested();
        });
    }
    progress.at(100);
    return result;
}

} // namespace qm::engine
