// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "net/network_error.h"

#include <QString>

namespace qm {

class Failure;

// Every failure in the words the window and the command line show: the shared kinds are worded
// here and nowhere else, a step's fault comes with the sentence its feature made. The lower
// layers hand over values (a network cause, a codec's reason, a path) and each kind's sentence is
// built once, so a reason is never wrapped twice ("无法读取图片 无法读取 …"). Access tokens and
// the query forms of keys are masked on the way, a step's sentence too.
QString wordsFor(const Failure& failure);

// Why the codec refused a picture, without naming the file: the caller's sentence names it once.
QString pictureCause(const codec::CodecError& error);

// A path as the person's system writes it (backslashes on Windows).
QString shownPath(const QString& path);

// What a network failure was, briefly, with the address it happened at (host and path only):
// "连接被拒绝（Connection refused）：https://host/path".
QString networkCause(const net::NetworkError& error);

// A network failure as a whole sentence that names the host and says what to do.
QString networkSentence(const net::NetworkError& error);

// The settings dialog's key check when the platform could not be reached at all.
QString unreachablePlatform(const net::NetworkError& error);

} // namespace qm
