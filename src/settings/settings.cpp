// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include "settings/token_request.h"

#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>
#include <QUrl>

namespace qm {

namespace {

QString& field(Settings& s, const QString& name)
{
    static QString none;
    if (name == u"bdhost")
        return s.bdhost;
    if (name == u"kthost")
        return s.kthost;
    if (name == u"wxpage")
        return s.wxpage;
    if (name == u"API_KEYtx")
        return s.API_KEYtx;
    if (name == u"SECRET_KEYtx")
        return s.SECRET_KEYtx;
    if (name == u"API_KEYsx")
        return s.API_KEYsx;
    if (name == u"SECRET_KEYsx")
        return s.SECRET_KEYsx;
    if (name == u"API_KEYdw")
        return s.API_KEYdw;
    if (name == u"SECRET_KEYdw")
        return s.SECRET_KEYdw;
    if (name == u"API_KEY")
        return s.API_KEY;
    if (name == u"SECRET_KEY")
        return s.SECRET_KEY;
    if (name == u"API_KEYwx")
        return s.API_KEYwx;
    if (name == u"SECRET_KEYwx")
        return s.SECRET_KEYwx;
    if (name == u"API_KEYkt")
        return s.API_KEYkt;
    if (name == u"engine")
        return s.engine;
    if (name == u"enlarge")
        return s.enlarge;
    none.clear();
    return none;
}

const char* suffixOf(CredentialSet set)
{
    switch (set) {
    case CredentialSet::Effects:
        return "tx";
    case CredentialSet::Handwriting:
        return "sx";
    case CredentialSet::Recognition:
        return "dw";
    case CredentialSet::Painting:
        return "";
    case CredentialSet::Sdk:
        return "wx";
    }
    return "";
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString addressProblem(const QString& value, bool wantsPath)
{
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return QStringLiteral("不是有效的网址");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http") {
        if (!isLoopbackHost(url.host())) {
            return QStringLiteral("必须以 https:// 开头（http:// 只用于本机服务器）");
        }
    } else if (scheme != u"https") {
        return QStringLiteral("必须以 https:// 开头");
    }
    if (!url.userInfo().isEmpty() || url.hasFragment()) {
        return QStringLiteral("不能含有用户名、密码或 # 部分");
    }
    if (!wantsPath && (!url.path().isEmpty() || url.hasQuery())) {
        return QStringLiteral("只能写协议和主机（例如 https://example.com），末尾不要 /");
    }
    return {};
}

} // namespace

QStringList settingNames()
{
    return {QStringLiteral("bdhost"),          QStringLiteral("kthost"),
            QStringLiteral("wxpage"),          QStringLiteral("API_KEYtx"),
            QStringLiteral("SECRET_KEYtx"),    QStringLiteral("API_KEYsx"),
            QStringLiteral("SECRET_KEYsx"),    QStringLiteral("API_KEYdw"),
            QStringLiteral("SECRET_KEYdw"),    QStringLiteral("API_KEY"),
            QStringLiteral("SECRET_KEY"),      QStringLiteral("API_KEYwx"),
            QStringLiteral("SECRET_KEYwx"),    QStringLiteral("API_KEYkt"),
            QStringLiteral("timeout_seconds"), QStringLiteral("engine"),
            QStringLiteral("enlarge")};
}

QString settingDefault(const QString& name)
{
    // The platform's base address as its API pages give it (the token and every service path
    // follow it); the cut-out service and the painting web page publish none for everyone.
    if (name == u"bdhost") {
        return QStringLiteral("https://aip.baidubce.com");
    }
    return {};
}

bool isSecretSetting(const QString& name)
{
    return name.startsWith(u"API_KEY") || name.startsWith(u"SECRET_KEY");
}

QString Settings::defaultPath()
{
    QString overridden = qEnvironmentVariable("QUILLMERE_CONFIG");
    if (!overridden.isEmpty()) {
        return overridden;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("quillmere/quillmere.ini"));
}

void Settings::set(const QString& name, const QString& value)
{
    if (name == u"timeout_seconds") {
        const QString text = value.trimmed();
        bool ok = false;
        const int seconds = text.toInt(&ok);
        const bool fits = ok && seconds >= 1 && seconds <= kMaxTimeoutSeconds;
        timeout_seconds = fits ? seconds : 60;
        rejectedTimeout = text.isEmpty() || fits ? QString() : text;
        return;
    }
    if (name == u"engine") {
        engine = value.trimmed().toLower();
        return;
    }
    if (name == u"enlarge") {
        enlarge = value.trimmed().toLower();
        return;
    }
    field(*this, name) = value.trimmed();
}

void Settings::derive()
{
    authhost = tokenAddress(CredentialSet::Effects);
}

QString Settings::apiKeyName(CredentialSet set) const
{
    return QStringLiteral("API_KEY") + QLatin1String(suffixOf(set));
}

QString Settings::secretKeyName(CredentialSet set) const
{
    return QStringLiteral("SECRET_KEY") + QLatin1String(suffixOf(set));
}

QString Settings::apiKey(CredentialSet set) const
{
    return value(apiKeyName(set));
}

QString Settings::secretKey(CredentialSet set) const
{
    return value(secretKeyName(set));
}

QString Settings::tokenAddress(CredentialSet set) const
{
    return qm::tokenAddress(bdhost, apiKey(set), secretKey(set));
}

QString Settings::value(const QString& name) const
{
    if (name == u"timeout_seconds") {
        return QString::number(timeout_seconds);
    }
    return field(const_cast<Settings&>(*this), name);
}

QString settingProblem(const Settings& settings, const QString& name)
{
    if (name == u"timeout_seconds") {
        if (settings.rejectedTimeout.isEmpty()) {
            return {};
        }
        return QStringLiteral("只能是 1 到 %1 之间的整数（秒），现在是“%2”")
            .arg(kMaxTimeoutSeconds)
            .arg(settings.rejectedTimeout);
    }
    const QString value = settings.value(name);
    if (value.isEmpty()) {
        return QStringLiteral("没有填写");
    }
    if (name == u"bdhost" || name == u"kthost") {
        return addressProblem(value, false);
    }
    if (name == u"wxpage") {
        return addressProblem(value, true);
    }
    if (name == u"engine") {
        if (value != u"auto" && value != u"cloud" && value != u"local") {
            return QStringLiteral("只能是 auto、cloud 或 local");
        }
        return {};
    }
    if (name == u"enlarge") {
        if (value != u"quality" && value != u"fast" && value != u"plain") {
            return QStringLiteral("只能是 quality、fast 或 plain");
        }
        return {};
    }
    if (!isKeyForm(value)) {
        return QStringLiteral("只能由英文字母和数字组成");
    }
    return {};
}

} // namespace qm
