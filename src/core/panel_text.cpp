// SPDX-License-Identifier: GPL-3.0-or-later
// What the panel's controls say and what a screen reader announces for them.
#include "core/catalogue.h"

namespace qm::core {

QString textOf(const Control& control)
{
    // Whether an entry is set decides, not the kind: a spin box without one shows its operation's
    // label.
    return control.entry ? placeholderOf(*control.entry) : control.operation.label;
}

QString accessibleNameOf(const Control& control)
{
    switch (control.kind) {
    case ControlKind::Button:
    case ControlKind::SpinBox:
        return control.operation.label;
    case ControlKind::Entry:
        break;
    }
    // An entry control with no meaning set is announced as the title. Each case returns, so a new
    // Entry value without a case of its own falls through to its example text below.
    switch (control.entry.value_or(Entry::Title)) {
    case Entry::Title:
        return QStringLiteral("AI创作的内容标题");
    case Entry::Style:
        return QStringLiteral("AI创作的风格");
    case Entry::Denoise:
        return QStringLiteral("去噪系数");
    case Entry::Left:
        return QStringLiteral("去除区域左边x坐标");
    case Entry::Top:
        return QStringLiteral("去除区域上边y坐标");
    case Entry::Right:
        return QStringLiteral("去除区域右边x坐标");
    case Entry::Bottom:
        return QStringLiteral("去除区域下边y坐标");
    case Entry::Rows:
        return QStringLiteral("切割的横排段数");
    case Entry::Columns:
        return QStringLiteral("切割的纵列条数");
    }
    return textOf(control);
}

const QStringList& rikwketc()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Position carries the order: 写实风格 is at index 0, 古风 at 1 and 超现实主义 at 13, so inserting a name
    // shifts the index of those after it.
    static const QStringList names = {
        QStringLiteral("写实风格"), QStringLiteral("古风"),       QStringLiteral("二次元"),
        QStringLiteral("油画"),     QStringLiteral("未来主义"),   QStringLiteral("水彩画"),
        QStringLiteral("卡通画"),   QStringLiteral("蒸汽波艺术"), QStringLiteral("浮世绘"),
        QStringLiteral("赛博朋克"), QStringLiteral("探索无限"),   QStringLiteral("像素风格"),
        QStringLiteral("概念艺术"), QStringLiteral("超现实主义"),
    };
    return names;
}

} // namespace qm::core
