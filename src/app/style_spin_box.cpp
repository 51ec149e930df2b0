// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/style_spin_box.h"

#include "core/catalogue.h"
#include "run/entry_fields.h"

#include <QLineEdit>
#include <algorithm>

namespace qm::app {

// Steps through a fixed name list with a clamped index and, separately, copies a recognised name
// into the style entry.
StyleSpinBox::StyleSpinBox(QStringList names, QWidget* parent)
    : QAbstractSpinBox(parent), names_(std::move(names))
{
    setReadOnly(true);
    setWrapping(false);
}

void StyleSpinBox::stepBy(int steps)
{
    // The first step, up or down, only selects name 0; with three names, index 2 plus 1 stays 2.
    // The list must not be empty.
    index_ = index_ < 0 ? 0 : std::clamp(index_ + steps, 0, int(names_.size()) - 1);
    lineEdit()->setText(names_.at(index_));
    emit stepped();
}

QString StyleSpinBox::currentText() const
{
    return lineEdit()->text();
}

QAbstractSpinBox::StepEnabled StyleSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void writeStyleName(EntryFields& entries, const QString& spinText)
{
    if (core::rikwketc().contains(spinText)) {
        entries.setText(Entry::Style, spinText);
    }
}

} // namespace qm::app
