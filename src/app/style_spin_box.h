// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/entry_fields.h"

#include <QAbstractSpinBox>
#include <QStringList>

namespace qm::app {

// A spin box over a fixed list of names that starts empty and does not wrap: a step past either
// end keeps that end's name, and still counts as a step.
class StyleSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit StyleSpinBox(QStringList names, QWidget* parent = nullptr);
    void stepBy(int steps) override;
    QString currentText() const;

signals:
    void stepped();

protected:
    StepEnabled stepEnabled() const override;

private:
    QStringList names_;
    int index_ = -1;
};

// A step that lands on a style name writes it into the style entry.
void writeStyleName(EntryFields& entries, const QString& spinText);

} // namespace qm::app
