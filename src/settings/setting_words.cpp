// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/setting_words.h"

#include "settings/configuration.h"

#include <QDir>

namespace qm {

namespace {

// One kind of key holder: an application on the platform, the platform account, or the cut-out
// service's account. The words come in the order a sentence needs them.
struct KeyHolder
{
    QStringList names;
    const char* owner;      // whose keys they are
    const char* apiKeyWord; // what the holder's own page calls the first key
    const char* origin;     // where that page is
    bool onPlatform = true;
};

KeyHolder applicationKeys(CredentialSet set, const char* owner)
{
    const Settings names;
    return {{names.apiKeyName(set), names.secretKeyName(set)},
            owner,
            "API Key",
            "在平台控制台创建应用后可以看到"};
}

const QList<KeyHolder>& holders()
{
    static const QList<KeyHolder> table = {
        applicationKeys(CredentialSet::Effects, "“图像特效”应用"),
        applicationKeys(CredentialSet::Handwriting, "“文字识别”应用"),
        applicationKeys(CredentialSet::Recognition, "“图像识别”应用"),
        applicationKeys(CredentialSet::Painting, "“智能创作平台”应用"),
        {{QStringLiteral("API_KEYwx"), QStringLiteral("SECRET_KEYwx")},
         "平台账户",
         "Access Key",
         "在平台控制台的“安全认证”页可以看到"},
        {{QStringLiteral("API_KEYkt")},
         "抠图服务账户",
         "API Key",
         "在抠图服务网站的账户页面可以看到",
         false},
    };
    return table;
}

const KeyHolder* holderOf(const QString& name)
{
    for (const KeyHolder& holder : holders()) {
        if (holder.names.contains(name)) {
            return &holder;
        }
    }
    return nullptr;
}

QString keyWord(const KeyHolder& holder, const QString& name)
{
    return name.startsWith(u"SECRET_KEY") ? QStringLiteral("Secret Key")
                                          : QString::fromUtf8(holder.apiKeyWord);
}

QString addressWord(const QString& name)
{
    if (name == u"kthost") {
        return QStringLiteral("抠图服务的地址");
    }
    if (name == u"wxpage") {
        return QStringLiteral("AI 创作网页的地址");
    }
    return QStringLiteral("AI开放平台的地址");
}

const NeededSettings::Lack* lackOf(const NeededSettings& settings, const QString& name)
{
    for (const NeededSettings::Lack& lack : settings.lacking) {
        if (lack.name == name) {
            return &lack;
        }
    }
    return nullptr;
}

} // namespace

QString keyOrigin(CredentialSet set)
{
    const Settings names;
    const KeyHolder* holder = holderOf(names.apiKeyName(set));
    return QStringLiteral("%1的 %2 和 Secret Key，%3。")
        .arg(QString::fromUtf8(holder->owner), QString::fromUtf8(holder->apiKeyWord),
             QString::fromUtf8(holder->origin));
}

QString cutoutKeyOrigin()
{
    const KeyHolder* holder = holderOf(QStringLiteral("API_KEYkt"));
    return QStringLiteral("抠图服务的 API Key，%1。").arg(QString::fromUtf8(holder->origin));
}

NeededSettings neededSettings(const Settings& settings, const QStringList& needed)
{
    NeededSettings result{needed, {}};
    for (const QString& name : needed) {
        const QString problem = settingProblem(settings, name);
        if (!problem.isEmpty()) {
            result.lacking.append({name, problem, settings.value(name).isEmpty()});
        }
    }
    return result;
}

QString needSentence(const QString& label, const NeededSettings& settings)
{
    const QStringList& needed = settings.needed;
    QStringList toFill;
    QStringList toMend;
    bool offPlatform = false;
    // Addresses first: without one, the keys are of no use.
    for (const QString& name : needed) {
        offPlatform =
            offPlatform || (holderOf(name) && !holderOf(name)->onPlatform) || name == u"kthost";
        const NeededSettings::Lack* lack = lackOf(settings, name);
        if (holderOf(name) || !lack) {
            continue;
        }
        if (lack->missing) {
            toFill << addressWord(name);
        } else {
            toMend << QStringLiteral("%1（它%2）").arg(addressWord(name), lack->problem);
        }
    }
    for (const KeyHolder& holder : holders()) {
        QStringList missing;
        for (const QString& name : holder.names) {
            const NeededSettings::Lack* lack = lackOf(settings, name);
            if (!needed.contains(name) || !lack) {
                continue;
            }
            if (lack->missing) {
                missing << keyWord(holder, name);
            } else {
                toMend << QStringLiteral("%1的 %2（它%3）")
                              .arg(QString::fromUtf8(holder.owner), keyWord(holder, name),
                                   lack->problem);
            }
        }
        if (!missing.isEmpty()) {
            toFill << QStringLiteral("%1的 %2（%3）")
                          .arg(QString::fromUtf8(holder.owner),
                               missing.join(QStringLiteral(" 和 ")),
                               QString::fromUtf8(holder.origin));
        }
    }
    QStringList asks;
    if (!toFill.isEmpty()) {
        asks << QStringLiteral("填上") + toFill.join(QStringLiteral("，还有"));
    }
    if (!toMend.isEmpty()) {
        asks << QStringLiteral("改正") + toMend.join(QStringLiteral("，还有"));
    }
    return QStringLiteral("“%1”要用%2：请在设置里%3。")
        .arg(label, offPlatform ? QStringLiteral("抠图服务") : QStringLiteral("AI开放平台"),
             asks.join(QStringLiteral("，再")));
}

QString needDetails(const Settings& settings, const QStringList& needed)
{
    QStringList lines;
    for (const QString& name : needed) {
        const QString problem = settingProblem(settings, name);
        if (!problem.isEmpty()) {
            lines << QStringLiteral("%1 %2（也可以用环境变量 %3 给出）")
                         .arg(name, problem, Configuration::environmentVariable(name));
        }
    }
    lines << QStringLiteral("设置文件：%1").arg(QDir::toNativeSeparators(settings.filePath));
    return lines.join(QLatin1Char('\n'));
}

} // namespace qm
