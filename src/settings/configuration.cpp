// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace qm {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QStringList secretNames()
{
    QStringList names = settingNames();
    names.removeIf([](const QString& name) { return !isSecretSetting(name); });
    return names;
}

// Created with owner-only permissions from the first byte: without a credential store the keys
// go in here, and an editor may add them by hand anyway.
bool createOwnerOnly(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        return false;
    }
    return file.write(text) == text.size();
}

// Whether other accounts may read the file. On Windows the folder's access list decides, and the
// permission bits Qt reports for a file say nothing about it: nothing to tighten there.
bool othersMayRead(const QString& path)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(path);
    return false;
#else
    return QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
#endif
}

bool holdsKey(const QString& path)
{
    const QSettings ini(path, QSettings::IniFormat);
    for (const QString& name : secretNames()) {
        if (!ini.value(name).toString().trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

QByteArray templateText(bool withSecrets)
{
    QByteArray text = "; Quillmere settings, read once at start.\n"
                      "; Addresses are https:// (http:// only for a server on this machine).\n";
    text +=
        withSecrets
            ? "; This machine has no credential store, so the API keys and secret keys go here:\n"
              "; keep this file readable by you only.\n"
            : "; The API keys and secret keys live in the system's credential store: enter\n"
              "; them in the settings dialog (Ctrl+,).\n";
    text += "[General]\n";
    for (const QString& name : settingNames()) {
        if (withSecrets || !isSecretSetting(name)) {
            text += name.toLatin1() + "=\n";
        }
    }
    return text;
}

} // namespace

Configuration::Configuration(const QString& filePath, SecretStore* store, Environment environment)
    : filePath_(QFileInfo(filePath).absoluteFilePath()), store_(store),
      environment_(std::move(environment)),
      changePermissions_([](const QString& path, QFileDevice::Permissions permissions) {
          return QFile::setPermissions(path, permissions);
      })
{
    if (!environment_) {
        environment_ = [](const QString& variable) {
            return qEnvironmentVariable(variable.toLatin1().constData());
        };
    }
}

QString Configuration::environmentVariable(const QString& name)
{
    return QStringLiteral("QUILLMERE_") + name;
}

Settings Configuration::load()
{
    QHash<QString, QString> stored;
    readStore(stored);
    if (!QFileInfo::exists(filePath_)) {
        createOwnerOnly(filePath_, templateText(storeState_ == StoreState::Absent));
    }
    // Before the keys move to a store: they were exposed all the same, and the user should know.
    guardFile();
    if (storeState_ == StoreState::Available) {
        moveFileSecretsToStore(stored);
    }

    QSettings ini(filePath_, QSettings::IniFormat);
    Settings s;
    s.filePath = filePath_;
    sources_.clear();
    for (const QString& name : settingNames()) {
        const QString fromEnvironment = environment_(environmentVariable(name)).trimmed();
        const QString fromFile = ini.value(name).toString().trimmed();
        const QString fromStore = stored.value(name);
        SettingSource source = SettingSource::None;
        QString value;
        if (!fromEnvironment.isEmpty()) {
            source = SettingSource::Environment;
            value = fromEnvironment;
        } else if (!fromStore.isEmpty()) {
            source = SettingSource::Store;
            value = fromStore;
        } else if (!fromFile.isEmpty()) {
            source = SettingSource::File;
            value = fromFile;
        } else if (!settingDefault(name).isEmpty()) {
            source = SettingSource::Default;
            value = settingDefault(name);
        }
        sources_.insert(name, source);
        s.set(name, value);
    }
    s.derive();
    noticeLocalEffects();
    refuseUnusable(s);
    return s;
}

void Configuration::noticeLocalEffects()
{
    if (!startNotice_.isEmpty()) {
        return;
    }
    for (const QString& name : secretNames()) {
        if (sources_.value(name) != SettingSource::None) {
            return;
        }
    }
    // A newcomer without an account should find what works before finding what does not.
    startNotice_ = QStringLiteral("没有账户也能用本地效果，例如图像去雾、图像去噪和无损放大。");
}

void Configuration::refuseUnusable(const Settings& s)
{
    startRefusal_.clear();
    const QString name = QStringLiteral("timeout_seconds");
    const QString problem = settingProblem(s, name);
    if (problem.isEmpty()) {
        return;
    }
    const QString where =
        sources_.value(name) == SettingSource::Environment
            ? QStringLiteral("环境变量 %1").arg(environmentVariable(name))
            : QStringLiteral("设置文件 %1").arg(QDir::toNativeSeparators(filePath_));
    startRefusal_ = QStringLiteral("设置 %1 %2（%3）。请改正后再启动。").arg(name, problem, where);
}

void Configuration::guardFile()
{
    startNotice_.clear();
    fileExposure_.clear();
    if (!othersMayRead(filePath_) || !holdsKey(filePath_)) {
        return;
    }
    // Like ssh with its key files, but mended rather than refused: a file copied in or written by
    // another program is the usual cause, and refusing would only lock the user out.
    if (changePermissions_(filePath_, kOwnerOnly) && !othersMayRead(filePath_)) {
        startNotice_ = QStringLiteral("设置文件里有密钥，别的用户也能读取；已改为只有你能读写：%1")
                           .arg(QDir::toNativeSeparators(filePath_));
        return;
    }
    fileExposure_ = QStringLiteral("权限没有改变");
}

void Configuration::readStore(QHash<QString, QString>& stored)
{
    storeState_ = StoreState::Absent;
    storeProblem_.clear(); // no store at all has no words of its own
    if (!store_) {
        return;
    }
    for (const QString& name : secretNames()) {
        const SecretStore::Read read = store_->read(name);
        if (read.status == SecretStore::Read::Failed) {
            // One failure says enough about the store; asking again would only repeat a prompt.
            storeState_ = read.refused ? StoreState::Refused : StoreState::Absent;
            storeProblem_ = read.error;
            stored.clear();
            return;
        }
        if (read.status == SecretStore::Read::Found) {
            stored.insert(name, read.value.trimmed());
        }
    }
    storeState_ = StoreState::Available;
    storeProblem_.clear();
}

void Configuration::moveFileSecretsToStore(QHash<QString, QString>& stored)
{
    QSettings ini(filePath_, QSettings::IniFormat);
    QStringList moved;
    for (const QString& name : secretNames()) {
        if (!ini.contains(name)) {
            continue;
        }
        const QString inFile = ini.value(name).toString().trimmed();
        const QString inStore = stored.value(name);
        if (!inFile.isEmpty() && inStore.isEmpty()) {
            if (!store_->write(name, inFile).done) {
                continue; // stays in the file, and is read from there
            }
            stored.insert(name, inFile);
        } else if (!inFile.isEmpty() && inStore != inFile) {
            continue; // two different keys: the store's is used and neither is lost
        }
        moved << name;
    }
    if (!moved.isEmpty()) {
        writeFile({}, moved);
    }
}

QString Configuration::writeFile(const QHash<QString, QString>& values, const QStringList& removals)
{
    // QSettings replaces the file through a temporary one that takes the old file's permissions,
    // so the file must exist owner-only before the first secret is written into it.
    if (!QFileInfo::exists(filePath_)) {
        createOwnerOnly(filePath_, templateText(storeState_ == StoreState::Absent));
    }
    bool writesKey = false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        writesKey = writesKey || (!it.value().isEmpty() && isSecretSetting(it.key()));
    }
    if (writesKey && othersMayRead(filePath_) &&
        (!changePermissions_(filePath_, kOwnerOnly) || othersMayRead(filePath_))) {
        return QStringLiteral("设置文件 %1 别的用户也能读取，而且没能改成只有你能读写，所以没有把"
                              "密钥写进去。请自己把它改成只有你能读写后再保存。")
            .arg(QDir::toNativeSeparators(filePath_));
    }
    {
        QSettings ini(filePath_, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it) {
            ini.setValue(it.key(), it.value());
        }
        for (const QString& name : removals) {
            ini.remove(name);
        }
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            return QStringLiteral("设置文件写不进去：%1").arg(filePath_);
        }
    }
    if (writesKey && othersMayRead(filePath_)) {
        return QStringLiteral("设置文件 %1 写好后别的用户也能读取，里面有密钥：请自己把它改成只有"
                              "你能读写。")
            .arg(QDir::toNativeSeparators(filePath_));
    }
    return {};
}

QString Configuration::save(const QHash<QString, QString>& values, Settings& settings)
{
    QStringList errors;
    QHash<QString, QString> toFile;
    QStringList leaveFile;
    const QSettings file(filePath_, QSettings::IniFormat);
    for (const QString& name : settingNames()) {
        if (!values.contains(name) || sources_.value(name) == SettingSource::Environment) {
            continue;
        }
        const QString value = values.value(name).trimmed();
        if (!isSecretSetting(name) || storeState_ == StoreState::Absent || !store_) {
            toFile.insert(name, value);
            continue;
        }
        const SecretStore::Change change =
            value.isEmpty() ? store_->remove(name) : store_->write(name, value);
        if (!change.done) {
            errors << QStringLiteral("%1 没有存进系统凭据存储：%2").arg(name, change.error);
            continue;
        }
        storeState_ = StoreState::Available;
        storeProblem_.clear();
        if (file.contains(name)) {
            leaveFile << name; // an older copy in the file must not outlive the new one
        }
        settings.set(name, value);
        sources_.insert(name, value.isEmpty() ? SettingSource::None : SettingSource::Store);
    }
    if (!toFile.isEmpty() || !leaveFile.isEmpty()) {
        const QString error = writeFile(toFile, leaveFile);
        if (!error.isEmpty()) {
            errors << error;
        } else {
            for (auto it = toFile.begin(); it != toFile.end(); ++it) {
                // An emptied address falls back to the published one, as at the next start.
                const QString fallback = settingDefault(it.key());
                const bool empty = it.value().isEmpty();
                settings.set(it.key(), empty ? fallback : it.value());
                sources_.insert(it.key(), !empty               ? SettingSource::File
                                          : fallback.isEmpty() ? SettingSource::None
                                                               : SettingSource::Default);
            }
        }
    }
    settings.derive();
    return errors.join(QLatin1Char('\n'));
}

} // namespace qm
