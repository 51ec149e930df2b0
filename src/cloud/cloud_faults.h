// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "codec/picture.h"
#include "failures/failure.h"

#include <QSize>
#include <QString>

namespace qm::cloud {

// The platform's own refusals of what we would send, and the faults of its effects, each in the
// sentence a person reads.

// A painting title longer than the text-to-image service takes.
Failure titleTooLong(qsizetype characters, int most);

// A picture checked against a service's limits before it is sent. what names the picture;
// shownSize is its size as seen ("4000×3000"), service the service as the person knows it.
Failure undecodableNotSent(const QString& what, const codec::CodecError& error);
Failure notAPictureNotSent();
Failure tooSmall(const QString& shownSize, const QString& service, int minSide);
Failure tooNarrow(const QString& shownSize, const QString& service, double maxAspect);
Failure cannotCompress(const QString& shownSize, const QString& service,
                       const QString& mostMegabytes);

// The batch handwriting removal ended at file, done of total pictures finished, for reason.
Failure batchStopped(const QString& file, int done, int total, const QString& reason);

// Region removal: the entries' rectangle, and the picture the service sent back.
Failure regionOverflow();
Failure regionOutsideSent(QSize picture);
Failure regionReplyUndecodable();

// The settings dialog's key check. label names the setting as the dialog does; problem is what
// is wrong with it (settingProblem's words).
Failure keyCheckIncomplete(const QString& label, const QString& problem);
Failure keyCheckNotTokenService(int status);
Failure keyCheckUnknownApiKey();
Failure keyCheckWrongSecretKey();
Failure keyCheckNoToken(int status);
// answer: the platform's refusal in our words (platformSentence).
Failure keyCheckRefused(const QString& answer);

} // namespace qm::cloud
