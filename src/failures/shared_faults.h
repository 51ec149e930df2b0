// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "failures/failure.h"

#include <QString>

namespace qm {

// The step faults that belong to no one feature: the current picture, a saved result nothing can
// open, a picture file that has gone, and a platform's reply that is not of the shape asked for
// (whichever feature sent the request). A feature's own faults are worded in its folder.

Failure noPictureChosen();
Failure savedButNoViewer(const QString& path);
Failure pictureMissing(const QString& path);

// step names what was asked in the sentence's words ("绘画 SDK 的令牌请求", "平台").
Failure replyWithoutContent(const QString& step, const QString& member);
Failure replyWithoutToken(const QString& step);
Failure tokenReplyWithoutToken();
Failure replyWithoutResult(const QString& member);
Failure resultNotBase64(const QString& member);
Failure replyNotJson(const QString& step, int status);
Failure hostReplyNotJson(const QString& host, int status);
// The platform refused a step; sentence is its answer in our words (platformSentence).
Failure stepRefused(const QString& step, const QString& sentence);

} // namespace qm
