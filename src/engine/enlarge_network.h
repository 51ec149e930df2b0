// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/jobs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

// The local enlarging: a network that doubles both sides, run tile by tile so that its working
// memory follows the tile and not the picture.
namespace qm::engine {

// How the local 无损放大 enlarges, the setting `enlarge`: the photograph network (the default),
// the fast network, or Lanczos with sharpening.
enum class EnlargeChoice { Quality, Fast, Plain };
// The choice a setting names; empty text is the default. Nothing for any other text.
std::optional<EnlargeChoice> enlargeChoice(const QString& setting);

// The networks the enlarging packages carry.
enum class EnlargeNetwork {
    Photo,         // the default: the most detail
    PhotoFromJpeg, // the same trained to take out JPEG's blocks and rings as well
    Fast,          // a smaller network, about twice as fast, a little less sharp
};

struct EnlargeModel
{
    QString path;
    // Pixels of context the network eats on every side: a tile is read with this much around it.
    int context = 0;
    // The side of the picture's part that runs at once. The network's working memory is about
    // 100 times a tile's pixels in floats, so this is what bounds the run's memory.
    int tile = 0;
    // The network halves and doubles its grid inside, so a tile's sides and position are even.
    bool evenGrid = false;
};

// The network's file name, and the model with its geometry at path.
QString enlargeModelFile(EnlargeNetwork network);
EnlargeModel enlargeModel(EnlargeNetwork network, const QString& path);

// Where the model files are looked for, in order: the folder named by QUILLMERE_ENLARGE_MODELS
// alone when that is set; otherwise models/ beside the program (the Windows package's optional
// component), ../share/quillmere/models/ from the program's folder (an installed prefix) and
// /usr/share/quillmere/models/.
QStringList enlargeModelFolders();
// The first file of this network that exists; empty when there is none.
QString findEnlargeModel(EnlargeNetwork network);

// One tile: the part of the picture the network runs on, and the part of that whose result is
// kept. The kept parts cover the picture once, so the result does not depend on which tile ends
// first where two overlap (the photograph network's tiles differ slightly there).
struct EnlargeTile
{
    cv::Rect run;
    cv::Rect kept;
};

// The tiles covering a picture of this size (already made even where the model needs it): a grid
// of tile-sided squares, the last row and column moved back inside the picture so that every tile
// has the same size (the network then never meets a new shape), overlapping their neighbours.
std::vector<EnlargeTile> enlargeTiles(cv::Size picture, int tile, bool evenGrid);

// Refuses, naming the sizes, a picture whose enlarged result would pass the local engine's
// decoding limits; called before any work.
void checkEnlargeable(cv::Size picture);

// An 8-bit RGB picture twice as large in each direction by the network. workers: 1 runs the tiles
// in turn on this thread (OpenCV's threads still share out each layer); otherwise one tile a core
// runs at once, each in a network of its own. A stop is seen between tiles.
cv::Mat enlargeRgbWithNetwork(const cv::Mat& rgb, const EnlargeModel& model, Progress& progress,
                              int workers = 0);

// The picture's colour enlarged by enlargeRgb, while what the colour work must not see is kept
// apart: a grey picture is enlarged as grey RGB and comes back grey, and alpha is enlarged on
// its own (bicubic) and put back. picture is 8-bit grey, RGB or RGBA.
cv::Mat enlargeKeepingLayout(const cv::Mat& picture,
                             const std::function<cv::Mat(const cv::Mat& rgb)>& enlargeRgb);

} // namespace qm::engine
