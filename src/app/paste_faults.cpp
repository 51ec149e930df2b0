// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/paste_faults.h"

#include "failures/failure_words.h"

namespace qm::app {

Failure clipboardEmpty()
{
    return Failure::step(QStringLiteral("剪贴板是空的"));
}

Failure clipboardWithoutPicture()
{
    return Failure::step(QStringLiteral("剪贴板里没有图片：先复制一张图片或图片文件，再按 Ctrl+V"));
}

Failure clipboardPictureEmpty()
{
    return Failure::step(QStringLiteral("剪贴板里的图片是空的"));
}

Failure pasteFolder(const QString& folder)
{
    return Failure::step(
        QStringLiteral("无法建立文件夹 %1，粘贴的图片没有保存").arg(shownPath(folder)));
}

} // namespace qm::app
