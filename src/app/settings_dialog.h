// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/http_client.h"
#include "settings/configuration.h"
#include "settings/settings.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QDialogButtonBox;

namespace qm::app {

class KeyCheck;

// The addresses and every credential set in one place. Keys are masked unless the user asks to
// see them; "检查" asks the platform for a token with what is typed, before anything is saved.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(Settings& settings, Configuration& configuration, net::HttpClient& http,
                   QWidget* parent = nullptr);

    // True while "检查" waits for the platform's answer.
    bool checking() const { return checking_; }

    // Puts the cursor in that setting's field.
    void focusSetting(const QString& name);

    QLineEdit* field(const QString& name) const { return fields_.value(name); }
    QPushButton* revealButton(CredentialSet set) const { return reveal_.value(int(set)); }
    QPushButton* cutoutRevealButton() const { return cutoutReveal_; }
    QPushButton* checkButton(CredentialSet set) const { return check_.value(int(set)); }
    QLabel* checkResult(CredentialSet set) const { return checkResult_.value(int(set)); }
    QLabel* storeNotice() const { return storeNotice_; }
    QLabel* storeDetails() const { return storeDetails_; }
    QLabel* errorLine() const { return error_; }
    // The line of a group that says where its keys come from; the cut-out's has its own.
    QLabel* originOf(CredentialSet set) const
    {
        return origins_.value(QStringLiteral("origin%1").arg(int(set)));
    }
    QLabel* cutoutOrigin() const { return origins_.value(QStringLiteral("cutoutOrigin")); }
    // Shown while an address field holds the published default.
    QLabel* defaultNote(const QString& name) const { return defaultNotes_.value(name); }
    // auto, cloud or local.
    QComboBox* engineChoice() const { return engine_; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addField(const QString& name, bool secret);
    QWidget* credentialGroup(const QString& title, CredentialSet set, bool checkable);
    QLabel* originLine(const QString& text, const QString& objectName);
    QLabel* makeDefaultNote(const QString& name);
    void runCheck(CredentialSet set);
    void endCheck();
    void showStoreState();

    Settings& settings_;
    Configuration& configuration_;
    QHash<QString, QLineEdit*> fields_;
    QHash<int, QPushButton*> reveal_;
    QHash<int, QPushButton*> check_;
    QHash<int, QLabel*> checkResult_;
    QHash<QString, QLabel*> origins_;
    QHash<QString, QLabel*> defaultNotes_;
    QPushButton* cutoutReveal_ = nullptr;
    QComboBox* engine_ = nullptr;
    QComboBox* enlarge_ = nullptr;
    QLabel* storeNotice_ = nullptr;
    QLabel* storeDetails_ = nullptr;
    QLabel* error_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    bool checking_ = false;
    KeyCheck* keyCheck_ = nullptr;
    QString focusName_;
};

} // namespace qm::app
