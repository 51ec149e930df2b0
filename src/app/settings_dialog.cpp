// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_dialog.h"

#include "app/key_check.h"
#include "cloud/credential_check.h"
#include "settings/setting_words.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::app {

// Shows the settings as one form and writes back only what the user changed. The constructor
// builds the groups through helpers, and those helpers file each line edit under its setting name
// in one map, through which the token check, focusing and saving find it; the two combo boxes
// stand outside that map and are compared separately. Saving tries the typed values on a copy and
// hands the differences to the configuration; an error keeps the dialog open. One flag, raised
// while a token check runs, blocks saving and tells cancelling to stop the check first.
SettingsDialog::SettingsDialog(Settings& settings, Configuration& configuration,
                               net::HttpClient& http, QWidget* parent)
    : QDialog(parent), settings_(settings), configuration_(configuration),
      keyCheck_(new KeyCheck(http.options(), this))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("设置"));

    storeNotice_ = new QLabel(this);
    storeNotice_->setObjectName(QStringLiteral("storeNotice"));
    storeNotice_->setWordWrap(true);
    // The system's own words, often English, under the sentence the user is meant to read.
    storeDetails_ = new QLabel(this);
    storeDetails_->setObjectName(QStringLiteral("storeDetails"));
    storeDetails_->setWordWrap(true);
    storeDetails_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    storeDetails_->setStyleSheet(QStringLiteral("color: #5f6368;"));
    showStoreState();

    auto* addresses = new QGroupBox(QStringLiteral("地址"), this);
    auto* addressForm = new QFormLayout(addresses);
    addressForm->addRow(QStringLiteral("AI 开放平台（bdhost）"),
                        addField(QStringLiteral("bdhost"), false));
    // Must follow the row above: the note looks up the bdhost line edit, which addField() has just
    // filed.
    addressForm->addRow(QString(), makeDefaultNote(QStringLiteral("bdhost")));
    addressForm->addRow(QStringLiteral("抠图服务（kthost）"),
                        addField(QStringLiteral("kthost"), false));
    addressForm->addRow(QStringLiteral("AI 创作网页（wxpage）"),
                        addField(QStringLiteral("wxpage"), false));

    // Created in reading order, which is also the order Tab walks through them.
    auto* columns = new QGridLayout;
    columns->addWidget(addresses, 0, 0);
    columns->addWidget(credentialGroup(QStringLiteral("图像特效：上色、风格、去雾、增强……"),
                                       CredentialSet::Effects, true),
                       1, 0);
    columns->addWidget(
        credentialGroup(QStringLiteral("文档去手写"), CredentialSet::Handwriting, true), 2, 0);
    columns->addWidget(
        credentialGroup(QStringLiteral("动物和植物识别"), CredentialSet::Recognition, true), 0, 1);
    columns->addWidget(credentialGroup(QStringLiteral("AI 创作"), CredentialSet::Painting, true), 1,
                       1);
    columns->addWidget(
        credentialGroup(QStringLiteral("AI 创作 SDK（BD-AI创作bkp）"), CredentialSet::Sdk, false),
        2, 1);
    auto* cutout = new QGroupBox(QStringLiteral("傻瓜抠图"), this);
    auto* cutoutRow = new QHBoxLayout;
    QLineEdit* cutoutKey = addField(QStringLiteral("API_KEYkt"), true);
    cutoutReveal_ = new QPushButton(QStringLiteral("显示"), cutout);
    cutoutReveal_->setCheckable(true);
    connect(cutoutReveal_, &QPushButton::toggled, this, [this, cutoutKey](bool on) {
        cutoutKey->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        cutoutReveal_->setText(on ? QStringLiteral("隐藏") : QStringLiteral("显示"));
    });
    cutoutRow->addWidget(new QLabel(QStringLiteral("API Key（API_KEYkt）"), cutout));
    cutoutRow->addWidget(cutoutKey, 1);
    cutoutRow->addWidget(cutoutReveal_);
    auto* cutoutColumn = new QVBoxLayout(cutout);
    cutoutColumn->addWidget(originLine(cutoutKeyOrigin(), QStringLiteral("cutoutOrigin")));
    cutoutColumn->addLayout(cutoutRow);
    columns->addWidget(cutout, 3, 0, 1, 2);

    auto* engineGroup = new QGroupBox(QStringLiteral("处理方式"), this);
    auto* engineRows = new QGridLayout(engineGroup);
    // A setting chosen from a few words, shown but locked when an environment variable gives it.
    const auto choice = [&](const QString& name, const QString& label,
                            const QList<std::pair<QString, QString>>& items, const QString& value,
                            const QString& tip) {
        auto* box = new QComboBox(engineGroup);
        box->setObjectName(name);
        for (const auto& [text, data] : items) {
            box->addItem(text, data);
        }
        box->setToolTip(tip);
        // findData() gives -1 for a word that is not in the list, and max() turns that into 0, so
        // an unknown stored value shows the first item.
        box->setCurrentIndex(std::max(box->findData(value), 0));
        if (configuration_.sourceOf(name) == SettingSource::Environment) {
            box->setEnabled(false);
            box->setToolTip(QStringLiteral("由环境变量 %1 提供，在这里改不了")
                                .arg(Configuration::environmentVariable(name)));
        }
        // An empty grid layout already reports one row, so the first choice goes to row 1 and the
        // second to row 2.
        const int row = engineRows->rowCount();
        engineRows->addWidget(new QLabel(label, engineGroup), row, 0);
        engineRows->addWidget(box, row, 1);
        return box;
    };
    // An empty setting is shown as auto. The fallback passed to chosen() in accept() must be the
    // same word, or saving an untouched dialog would record a change; the same goes for quality
    // below.
    engine_ =
        choice(QStringLiteral("engine"), QStringLiteral("有本地处理的效果（engine）"),
               {{QStringLiteral("自动：缺少密钥时在本机处理（auto）"), QStringLiteral("auto")},
                {QStringLiteral("AI 开放平台（cloud）"), QStringLiteral("cloud")},
                {QStringLiteral("本机处理（local）"), QStringLiteral("local")}},
               settings_.engine.isEmpty() ? QStringLiteral("auto") : settings_.engine,
               QStringLiteral("去雾、去噪、色彩和清晰度增强、无损放大、铅笔和卡通风格、"
                              "区域去除、去底纹可以在本机处理；其他效果只能用平台"));
    enlarge_ = choice(QStringLiteral("enlarge"), QStringLiteral("本机无损放大（enlarge）"),
                      {{QStringLiteral("神经网络，细节最多（quality）"), QStringLiteral("quality")},
                       {QStringLiteral("较小的神经网络，快一倍（fast）"), QStringLiteral("fast")},
                       {QStringLiteral("Lanczos 插值并锐化（plain）"), QStringLiteral("plain")}},
                      settings_.enlarge.isEmpty() ? QStringLiteral("quality") : settings_.enlarge,
                      QStringLiteral("神经网络要安装放大模型；没有它时请选 plain"));
    engineRows->setColumnStretch(1, 1);
    columns->addWidget(engineGroup, 4, 0, 1, 2);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("errorLine"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b3261e;"));

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(storeNotice_);
    layout->addWidget(storeDetails_);
    layout->addLayout(columns);
    layout->addWidget(error_);
    layout->addWidget(buttons_);
}

// Creates the line edit for one setting, filled from the current settings. Use each name once: a
// second insert would replace the first in fields_, and the earlier field would no longer be
// checked or saved.
QLineEdit* SettingsDialog::addField(const QString& name, bool secret)
{
    auto* field = new QLineEdit(settings_.value(name), this);
    field->setObjectName(name);
    if (secret) {
        field->setEchoMode(QLineEdit::Password);
    }
    if (configuration_.sourceOf(name) == SettingSource::Environment) {
        field->setReadOnly(true);
        field->setToolTip(QStringLiteral("由环境变量 %1 提供，在这里改不了")
                              .arg(Configuration::environmentVariable(name)));
    }
    fields_.insert(name, field);
    return field;
}

QLabel* SettingsDialog::originLine(const QString& text, const QString& objectName)
{
    auto* line = new QLabel(text, this);
    line->setObjectName(objectName);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: #5f6368;"));
    origins_.insert(objectName, line);
    return line;
}

QLabel* SettingsDialog::makeDefaultNote(const QString& name)
{
    // Says so while the field holds the published address (or nothing, which means it); a typed
    // address of one's own hides it.
    const QString published = settingDefault(name);
    auto* note = new QLabel(
        QStringLiteral("默认值：这是平台公布的地址，人人都一样，一般不用改；清空也会用它。"), this);
    note->setObjectName(name + QStringLiteral("Default"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #5f6368;"));
    QLineEdit* field = fields_.value(name);
    field->setPlaceholderText(published);
    const auto show = [note, published](const QString& text) {
        note->setVisible(text.trimmed().isEmpty() || text.trimmed() == published);
    };
    // With the note as context object, the connection ends when the label is destroyed, so the
    // lambda never touches a dead note.
    connect(field, &QLineEdit::textChanged, note, show);
    // textChanged reports later edits only, and the field got its text at creation, so the first
    // state is set by hand.
    show(field->text());
    defaultNotes_.insert(name, note);
    return note;
}

// One reveal button serves both keys. Buttons and answer label are filed under int(set) for the
// accessors and runCheck(); without checkable there is neither check button nor answer label, so
// checkButton() and checkResult() return null for that set.
QWidget* SettingsDialog::credentialGroup(const QString& title, CredentialSet set, bool checkable)
{
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);
    form->addRow(originLine(keyOrigin(set), QStringLiteral("origin%1").arg(int(set))));
    QLineEdit* apiKey = addField(settings_.apiKeyName(set), true);
    QLineEdit* secretKey = addField(settings_.secretKeyName(set), true);
    form->addRow(QStringLiteral("API Key（%1）").arg(settings_.apiKeyName(set)), apiKey);
    form->addRow(QStringLiteral("Secret Key（%1）").arg(settings_.secretKeyName(set)), secretKey);

    auto* row = new QHBoxLayout;
    auto* reveal = new QPushButton(QStringLiteral("显示"), group);
    reveal->setCheckable(true);
    connect(reveal, &QPushButton::toggled, this, [reveal, apiKey, secretKey](bool on) {
        const auto mode = on ? QLineEdit::Normal : QLineEdit::Password;
        apiKey->setEchoMode(mode);
        secretKey->setEchoMode(mode);
        reveal->setText(on ? QStringLiteral("隐藏") : QStringLiteral("显示"));
    });
    reveal_.insert(int(set), reveal);
    row->addWidget(reveal);
    if (checkable) {
        auto* check = new QPushButton(QStringLiteral("检查"), group);
        check->setToolTip(QStringLiteral("用这里填的地址和密钥向平台要一次令牌"));
        connect(check, &QPushButton::clicked, this, [this, set] { runCheck(set); });
        check_.insert(int(set), check);
        row->addWidget(check);
    }
    row->addStretch(1);
    form->addRow(row);
    if (checkable) {
        auto* result = new QLabel(group);
        result->setWordWrap(true);
        result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Room made from the start, so an answer fits the size the dialog opened with.
        result->setMinimumHeight(checkAnswerRoom(result));
        result->setMinimumWidth(result->fontMetrics().horizontalAdvance(QChar(0x5B57)) *
                                kAnswerWideChars);
        checkResult_.insert(int(set), result);
        form->addRow(result);
    }
    return group;
}

// Asks for a token with the text now in the fields, not with settings_, so unsaved keys can be
// tried. The answer arrives through the callback, which shows the verdict and then unlocks the
// dialog through endCheck().
void SettingsDialog::runCheck(CredentialSet set)
{
    // Not null here, because the button that leads here is created only together with this label.
    QLabel* result = checkResult_.value(int(set));
    showCheckVerdict(result, QStringLiteral("正在向平台要令牌…"), true);
    // One check at a time, and "保存" waits for it; Escape stops it and closes the dialog.
    checking_ = true;
    for (QPushButton* b : std::as_const(check_)) {
        b->setEnabled(false);
    }
    buttons_->button(QDialogButtonBox::Save)->setEnabled(false);
    // An emptied address field means the published address, as saving it would.
    const QString typedHost = fields_.value(QStringLiteral("bdhost"))->text().trimmed();
    // Started last, after the flag and the buttons are set, so that endCheck() finds everything
    // locked however soon the callback comes.
    keyCheck_->start(typedHost.isEmpty() ? settingDefault(QStringLiteral("bdhost")) : typedHost,
                     fields_.value(settings_.apiKeyName(set))->text(),
                     fields_.value(settings_.secretKeyName(set))->text(),
                     [this, result](const platform::CredentialCheck& verdict) {
                         showCheckVerdict(result, verdict.text,
                                          verdict.outcome == platform::CredentialCheck::Accepted);
                         endCheck();
                     });
}

// Undoes the lock of runCheck(). Both the callback and reject() call it; it sets fixed states, so
// a second call changes nothing.
void SettingsDialog::endCheck()
{
    for (QPushButton* b : std::as_const(check_)) {
        b->setEnabled(true);
    }
    buttons_->button(QDialogButtonBox::Save)->setEnabled(true);
    checking_ = false;
}

// Writes the notice in up to three parts: where keys are kept, a warning if others can read the
// file, and a line about environment variables. The constructor calls it, and so does accept()
// after save(), so the notice follows the state the save left.
void SettingsDialog::showStoreState()
{
    QString text;
    const QString file = QDir::toNativeSeparators(configuration_.filePath());
    const bool exposed = !configuration_.fileExposure().isEmpty();
    switch (configuration_.storeState()) {
    case Configuration::StoreState::Available:
        text = QStringLiteral("密钥保存在系统的凭据存储中（%1），设置文件里只有地址。")
                   .arg(configuration_.storeName());
        break;
    case Configuration::StoreState::Absent:
        text = QStringLiteral("这个桌面上没有运行系统凭据存储（%1）。")
                   .arg(configuration_.storeName());
        text += exposed ? QStringLiteral("密钥因此保存在设置文件中：%1").arg(file)
                        : QStringLiteral("密钥因此保存在设置文件中，只有你能读取：%1").arg(file);
        break;
    case Configuration::StoreState::Refused:
        text = QStringLiteral("系统凭据存储拒绝了访问。保存时会再试一次；密钥不会写进设置文件。");
        break;
    }
    if (exposed) {
        // Added for each store state, Available included. The two-argument arg() fills %1 and %2
        // in one pass, so a path that itself contains %2 is left as it is.
        text +=
            QStringLiteral("\n注意：设置文件 %1 里有密钥，别的用户也能读取，而且没能收紧它的权限"
                           "（%2）。请自己把它改成只有你能读写，或换到只有你能进的文件夹。")
                .arg(file, configuration_.fileExposure());
    }
    for (const QString& name : settingNames()) {
        if (configuration_.sourceOf(name) == SettingSource::Environment) {
            text += QStringLiteral("\n有些设置由环境变量 QUILLMERE_… 提供，在这里改不了。");
            break;
        }
    }
    storeNotice_->setText(text);

    const QString details = configuration_.storeState() == Configuration::StoreState::Available
                                ? QString()
                                : configuration_.storeProblem();
    storeDetails_->setText(details.isEmpty() ? QString() : QStringLiteral("详细信息：") + details);
    storeDetails_->setVisible(!details.isEmpty());
}

// The name is kept even when the dialog is hidden, so a call before show() takes effect in
// showEvent(). A name without a line edit, such as engine, is remembered but moves no focus.
void SettingsDialog::focusSetting(const QString& name)
{
    focusName_ = name;
    if (QLineEdit* field = fields_.value(name); field && isVisible()) {
        field->setFocus();
        field->selectAll();
    }
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    // The base class goes first. isVisible() is already true during a show event, so
    // focusSetting() passes its test; an empty focusName_ finds no field and leaves Qt's choice of
    // focus.
    QDialog::showEvent(event);
    // Before showing, the dialog would hand focus to its first field instead.
    focusSetting(focusName_);
}

// Checks the typed values in the order of settingNames(), stops at the first bad one, and saves
// only if none is bad. QDialog::accept() is reached last, so a refused value or a failed save
// leaves the dialog open with the text as typed.
void SettingsDialog::accept()
{
    if (checking_) {
        return;
    }
    // Values go into a copy, so a refusal halfway leaves settings_ as it was. settingProblem()
    // gets the copy and a name, so set() must come before it.
    Settings trial = settings_;
    QHash<QString, QString> changed;
    for (const QString& name : settingNames()) {
        QLineEdit* field = fields_.value(name);
        if (!field || configuration_.sourceOf(name) == SettingSource::Environment) {
            continue;
        }
        const QString value = field->text().trimmed();
        trial.set(name, value);
        // An empty field is allowed: that service stays unused until it is filled.
        const QString problem = value.isEmpty() ? QString() : settingProblem(trial, name);
        if (!problem.isEmpty()) {
            error_->setText(QStringLiteral("%1 %2").arg(name, problem));
            focusSetting(name);
            return;
        }
        // The trimmed text is compared: an added trailing space is no change, while clearing a
        // stored key puts an empty value into changed.
        if (value != settings_.value(name)) {
            changed.insert(name, value);
        }
    }
    // An empty setting counts as its fallback. With engine empty and auto showing, nothing is
    // recorded; picking local records local; with local stored, going back to auto records the
    // word auto.
    const auto chosen = [&](const QString& name, const QComboBox* box, const QString& fallback) {
        const QString now = settings_.value(name);
        if (configuration_.sourceOf(name) != SettingSource::Environment &&
            box->currentData().toString() != (now.isEmpty() ? fallback : now)) {
            changed.insert(name, box->currentData().toString());
        }
    };
    chosen(QStringLiteral("engine"), engine_, QStringLiteral("auto"));
    chosen(QStringLiteral("enlarge"), enlarge_, QStringLiteral("quality"));
    // Called even when changed is empty. The notice is refreshed before the error is tested, so it
    // is current after a failed save too.
    const QString errors = configuration_.save(changed, settings_);
    showStoreState();
    if (!errors.isEmpty()) {
        error_->setText(errors);
        return;
    }
    QDialog::accept();
}

void SettingsDialog::reject()
{
    // Cancel and Escape both come here. The check is stopped before the dialog closes, and
    // endCheck() unlocks the buttons in case the same dialog is shown again.
    if (checking_) {
        keyCheck_->stop();
        endCheck();
    }
    QDialog::reject();
}

} // namespace qm::app
