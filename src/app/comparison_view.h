// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace qm::app {

// The current picture and an effect's result in one view, split by a divider the user drags (or
// moves with the arrow keys); the space bar flips between the whole of one and the whole of the
// other. Both are decoded only at the size they are shown, so a huge pair stays light.
class ComparisonView : public QWidget
{
    Q_OBJECT
public:
    enum class Showing { Split, Before, After };

    explicit ComparisonView(QSize size, QWidget* parent = nullptr);

    // False, with the view unchanged, when either file cannot be read as a picture.
    bool compare(const QString& before, const QString& after);

    double divider() const { return divider_; } // 0 (all result) to 1 (all original)
    void setDivider(double fraction);
    Showing showing() const { return showing_; }
    void flip();
    // Where the pictures are drawn, and the pictures at that size.
    QRect pictureRect() const { return rect_; }
    const QImage& before() const { return before_; }
    const QImage& after() const { return after_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dragTo(int x);
    void describe();

    QImage before_;
    QImage after_;
    QRect rect_;
    double divider_ = 0.5;
    Showing showing_ = Showing::Split;
};

// The picture in a file decoded at the given size (scaled while decoding where the format allows),
// or a null image when the file is not a picture.
QImage decodeAt(const QString& path, QSize size);

// The size a picture of the given size takes in a box: fitted inside it keeping its proportions,
// never enlarged.
QSize fittedSize(QSize picture, QSize box);

} // namespace qm::app
