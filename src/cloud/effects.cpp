#include "cloud/effects.h"

#include "cloud/platform.h"
#include "workbench/failure.h"
#include "workbench/save_and_open.h"

namespace qm::cloud {

const QList<Effect>& effectCatalogue()
{
    static const QList<Effect> catalogue = {
        {QStringLiteral("HeibaiTXShangse"),
         QStringLiteral("/rest/2.0/image-process/v1/colourize"),
         {},
         QStringLiteral("image"),
         QStringLiteral("%s-黑白图上色后.png")},
    };
    return catalogue;
}

const Effect& effectNamed(const QString& handler)
{
    for (const Effect& effect : effectCatalogue()) {
        if (effect.handler == handler) {
            return effect;
        }
    }
    throw Failure(QStringLiteral("没有这个效果：%1").arg(handler));
}

void runEffect(Workbench& wb, const Effect& effect)
{
    const QString token = platform::accessToken(wb, effect.credentials);
    const QByteArray picture = platform::postPicture(wb, effect.endpoint, token, wb.picture.path(),
                                                     effect.extraFields, effect.resultMember);
    saveAndOpen(wb, picture, effect.nameFormat);
}

void HeibaiTXShangse(Workbench& wb)
{
    runEffect(wb, effectNamed(QStringLiteral("HeibaiTXShangse")));
}

} // namespace qm::cloud
