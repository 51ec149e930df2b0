// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures/failure_words.h"

#include "failures/dialog_kind.h"
#include "failures/failure.h"
#include "settings/secret_mask.h"

#include <QDir>

namespace qm {

namespace {

const QString kGoToSettings = QStringLiteral("请点「去设置」（或按 Ctrl+,）");

QString hostOf(const net::NetworkError& error)
{
    const QString& host = error.details().host;
    return host.isEmpty() ? QStringLiteral("服务器") : host;
}

struct NetworkWords
{
    net::NetworkError::Kind kind;
    const char* text;  // %1: the host
    bool checkAddress; // the address may be what is wrong: the settings are offered
};

// What happened and what to do; a request that may have been counted is said not to be repeated.
constexpr NetworkWords kNetworkWords[] = {
    {net::NetworkError::Kind::BadAddress, "服务地址无效。", true},
    {net::NetworkError::Kind::Unreachable,
     "连不上 %1：网络不通，或对方拒绝了连接。请检查网络连接后再试。", false},
    {net::NetworkError::Kind::HostNotFound,
     "找不到服务器 %1（域名解析失败）。请检查网络连接；若网络正常，", true},
    {net::NetworkError::Kind::TimedOut,
     "%1 等了很久也没有回复。平台可能已经收到并计入了这次请求，所以没有自动重发；请稍后再试。",
     false},
    {net::NetworkError::Kind::Dropped,
     "与 %1 的连接在收到回复前断开了。平台可能已经收到并计入了这次请求，所以没有自动重发；"
     "请稍后再试。",
     false},
    {net::NetworkError::Kind::Untrusted,
     "%1 的证书不受信任，为了安全已停止连接。请检查电脑的日期和时间，以及网络里是否有拦截加密"
     "连接的设备或软件。",
     false},
    {net::NetworkError::Kind::Proxy,
     "代理服务器出错，请求没能经由代理到达 %1。请检查系统的代理设置，或确认代理服务器正在运行。",
     false},
    {net::NetworkError::Kind::Redirect, "%1 把请求转到了别的服务器，为了保护令牌和密钥已停止。",
     true},
    {net::NetworkError::Kind::TooLarge, "%1 的回复大得不正常，已停止接收。请稍后再试。", false},
};

QString briefCause(const net::NetworkError::Details& d)
{
    using Cause = net::NetworkError::Cause;
    switch (d.cause) {
    case Cause::InvalidAddress:
        return QStringLiteral("地址无效");
    case Cause::ConnectionRefused:
        return QStringLiteral("连接被拒绝");
    case Cause::ConnectionClosed:
        return QStringLiteral("连接被对方关闭，回复不完整");
    case Cause::HostNotFound:
        return QStringLiteral("找不到主机");
    case Cause::Silent:
        return QStringLiteral("%1 秒内没有收到数据").arg(d.number);
    case Cause::TlsRefused:
        return QStringLiteral("TLS 证书验证失败");
    case Cause::OffOriginRedirect:
        return QStringLiteral("拒绝跟随到其他主机的重定向");
    case Cause::TooManyRedirects:
        return QStringLiteral("重定向次数过多");
    case Cause::ProxyFailed:
        return d.proxy.isEmpty() ? QStringLiteral("代理服务器出错（网络错误 %1）").arg(d.number)
                                 : QStringLiteral("经代理服务器 %1 连接失败（网络错误 %2）")
                                       .arg(d.proxy)
                                       .arg(d.number);
    case Cause::NetworkDown:
        return QStringLiteral("网络不通（网络错误 %1）").arg(d.number);
    case Cause::ReplyTooLarge:
        return QStringLiteral("回复超过 %1 字节，已中止").arg(d.number);
    case Cause::Stopped:
        return QStringLiteral("已停止，请求没有再发出");
    case Cause::Other:
        break;
    }
    return QStringLiteral("网络错误 %1").arg(d.number);
}

QString fileWords(const Failure& f)
{
    const QString path = shownPath(f.subject());
    switch (f.fileStep()) {
    case Failure::FileStep::Read:
        return QStringLiteral("无法读取 %1：%2").arg(path, f.cause());
    case Failure::FileStep::Write:
        return QStringLiteral("无法写入 %1：%2").arg(path, f.cause());
    case Failure::FileStep::ListFolder:
        break;
    }
    return QStringLiteral("无法读取文件夹：%1").arg(path);
}

QString unmasked(const Failure& f)
{
    switch (f.kind()) {
    case Failure::Kind::Network:
        return networkSentence(*f.networkError());
    case Failure::Kind::File:
        return fileWords(f);
    case Failure::Kind::Picture:
        return QStringLiteral("%1 不是能读取的图片：%2").arg(f.subject(), f.cause());
    case Failure::Kind::Setting:
        return QStringLiteral("设置 %1 %2（%3）").arg(f.subject(), f.cause(), f.settingsFile());
    case Failure::Kind::Stopped:
        return QStringLiteral("已停止：%1，%2").arg(f.subject(), f.cause());
    case Failure::Kind::Cancelled:
        return QStringLiteral("已取消：%1").arg(notChosen(f.dialog()));
    case Failure::Kind::Entry:
        return f.expected().isEmpty()
                   ? QStringLiteral("“%1”处不是整数：%2").arg(f.subject(), f.cause())
                   : QStringLiteral("%1要是%2，现在是“%3”")
                         .arg(f.subject(), f.expected(), f.cause());
    case Failure::Kind::Program:
        return QStringLiteral("无法启动画图程序 %1").arg(shownPath(f.subject()));
    case Failure::Kind::Encoding:
        return QStringLiteral("%1无法编码为 %2：%3").arg(f.subject(), f.expected(), f.cause());
    case Failure::Kind::Platform:
        return platformSentence(*f.platformAnswer());
    case Failure::Kind::SettingsNeeded:
        return needSentence(f.subject(), *f.neededSettings());
    case Failure::Kind::Step:
    case Failure::Kind::Guard:
        break;
    }
    return f.cause();
}

} // namespace

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString wordsFor(const Failure& failure)
{
    return withoutSecrets(unmasked(failure));
}

QString networkCause(const net::NetworkError& error)
{
    const net::NetworkError::Details& d = error.details();
    QString cause = briefCause(d);
    if (!d.detail.isEmpty()) {
        cause += QStringLiteral("（%1）").arg(d.detail);
    }
    return d.where.isEmpty() ? cause : QStringLiteral("%1：%2").arg(cause, d.where);
}

QString networkSentence(const net::NetworkError& error)
{
    for (const NetworkWords& row : kNetworkWords) {
        if (row.kind != error.kind()) {
            continue;
        }
        QString sentence = QString::fromUtf8(row.text);
        if (sentence.contains(QLatin1String("%1"))) {
            sentence = sentence.arg(hostOf(error));
        }
        return row.checkAddress ? sentence + kGoToSettings + QStringLiteral("核对服务地址。")
                                : sentence;
    }
    return QStringLiteral("与 %1 通信失败。请检查网络后再试。").arg(hostOf(error));
}

QString unreachablePlatform(const net::NetworkError& error)
{
    // The cause names host and path only, never the query that carries the keys.
    return withoutSecrets(
        QStringLiteral("连不上平台：%1。请检查地址 bdhost 和网络。").arg(networkCause(error)));
}

} // namespace qm
