// SPDX-License-Identifier: GPL-3.0-or-later
#include "painting/guard.h"
#include "painting/painting.h"
#include "painting/painting_faults.h"
#include "painting/text_to_image_sdk.h"
#include "painting/web_address.h"

#include <chrono>

namespace qm::painting {

namespace {

const QString kWaiting = QStringLiteral("耐心等待-30秒后调用浏览器打开2张你要的主题图片。");
const GuardBox kRetry{kTip, QStringLiteral("失败，再来一次.")};

} // namespace

void paintWithSdk(RunContext& wb)
{
    wb.requireSettings({QStringLiteral("bdhost"), QStringLiteral("wxpage")});
    wb.requireCredentials(CredentialSet::Sdk);

    const QString title = wb.entries.text(Entry::Title);
    const QString style = wb.entries.text(Entry::Style);

    TextToImageSdk sdk(wb.http, wb.sink, wb.settings.bdhost);
    sdk.setAccessKey(wb.settings.API_KEYwx);
    sdk.setSecretKey(wb.settings.SECRET_KEYwx);

    guarded(wb, kRetry, [&] {
        const QStringList addresses =
            sdk.createTextToImageJob(title, style, QStringLiteral("1024*1024"), 2);
        wb.sink.pause(std::chrono::seconds(3));
        // Said on the status line while the addresses are checked and opened: a box here would
        // hold the run until it was read, and after the run it would come too late.
        wb.sink.status(kWaiting);
        if (addresses.size() < 2) {
            throw tooFewAddresses(addresses.size());
        }
        // Both addresses are checked before anything opens, so a bad one opens nothing at all.
        for (const QString& address : addresses.first(2)) {
            if (const std::optional<Failure> problem = webAddressProblem(address)) {
                throw *problem;
            }
        }
        openWebAddress(wb, wb.settings.wxpage);
        wb.sink.pause(std::chrono::seconds(2));
        openWebAddress(wb, addresses[0]);
        openWebAddress(wb, addresses[1]);
    });
}

} // namespace qm::painting
