// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace qm::app {

void applyRadianceTheme(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor background(0xf6, 0xf4, 0xf2);
    const QColor text(0x3c, 0x3c, 0x3c);
    const QColor accent(0xe9, 0x77, 0x46);
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xef, 0xeb, 0xe7));
    p.setColor(QPalette::Button, QColor(0xed, 0xea, 0xe6));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x96, 0x92));
    p.setColor(QPalette::Link, accent.darker(120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa8, 0xa4, 0xa0));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa8, 0xa4, 0xa0));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa8, 0xa4, 0xa0));
    app.setPalette(p);
    app.setProperty("theme", QStringLiteral("radiance"));
}

} // namespace qm::app
