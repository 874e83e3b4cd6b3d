/*
 * Provides a page for one company's mail settings. setCompany loads the settings and whether a
 * password is stored, then fills the boxes, always leaving the password box blank. saveButtonClick
 * writes typedSettings back, and testButtonClick sends one test message to the sender's own
 * address through m_run. While a test runs, m_testing disables both buttons; progressed keeps the
 * last status, which testFinished compares with kMailAccepted to tell delivery from refusal.
 * refresh derives the button states and the password note from m_comp, m_maySave, m_stored and
 * m_testing.
 */
#include "mailsetpage.h"

#include "core/datamodule.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/reporting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kTitle = QStringLiteral("郵件設定");

QLineEdit *box(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(255);
    return e;
}

} // namespace

MailSetPage::MailSetPage(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    hostEdit = box(this);
    portBox = new QSpinBox(this);
    portBox->setRange(1, 65535);
    securityBox = new QComboBox(this);
    // Items are added by their display text, and setCompany selects them again by that same text.
    for (MailSecurity s : {MailSecurity::StartTls, MailSecurity::Tls, MailSecurity::Plain})
        securityBox->addItem(securityText(s));
    userEdit = box(this);
    passwordEdit = box(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordNote = new QLabel(this);
    senderNameEdit = box(this);
    senderEdit = box(this);
    paceBox = new QSpinBox(this);
    paceBox->setRange(1, MailSettings::kMaxPerMinute);
    paceBox->setSuffix(QStringLiteral(" 封/分鐘"));
    addField(grid, 0, 0, QStringLiteral("郵件伺服器"), hostEdit);
    addField(grid, 0, 2, QStringLiteral("連接埠"), portBox);
    addField(grid, 1, 0, QStringLiteral("加密方式"), securityBox);
    addField(grid, 1, 2, QStringLiteral("發送速度"), paceBox);
    addField(grid, 2, 0, QStringLiteral("帳號"), userEdit);
    addField(grid, 2, 2, QStringLiteral("密碼"), passwordEdit);
    grid->addWidget(passwordNote, 3, 3);
    addField(grid, 4, 0, QStringLiteral("寄件人名稱"), senderNameEdit);
    addField(grid, 4, 2, QStringLiteral("寄件人地址"), senderEdit);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    saveButton = namedButton(QStringLiteral("mailSave"), QStringLiteral("存檔"), this);
    testButton = namedButton(QStringLiteral("mailTest"), QStringLiteral("測試"), this);
    saveButton->setAccessibleName(QStringLiteral("郵件設定存檔"));
    testButton->setAccessibleName(QStringLiteral("郵件設定測試"));
    buttons->addWidget(saveButton);
    buttons->addWidget(testButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(saveButton, &QPushButton::clicked, this, &MailSetPage::saveButtonClick);
    connect(testButton, &QPushButton::clicked, this, &MailSetPage::testButtonClick);
    // Each report overwrites the status, so only the last one is kept for testFinished.
    connect(&m_run, &MailRun::progressed, this,
            [this](int, const QString &status, const QString &) { m_testStatus = status; });
    connect(&m_run, &MailRun::finished, this, [this](const QString &error, bool) { testFinished(error); });
    refresh();
}

void MailSetPage::setCompany(const QString &comp, bool maySave)
{
    m_comp = comp;
    m_maySave = maySave;
    MailSettings s;
    // An empty company shows MailSettings defaults. On a failed load the method returns before
    // refilling the boxes and before refresh.
    if (!comp.isEmpty() && !reportFailures(this, [&] {
            const QSqlDatabase db = TDataModule1::CUSConnection1();
            s = loadMailSettings(db, comp);
            m_stored = hasStoredMailPassword(db, comp);
        }))
        return;
    hostEdit->setText(s.host);
    portBox->setValue(s.port);
    // A security value whose text is not in the list gives index -1, leaving no item selected.
    securityBox->setCurrentIndex(securityBox->findText(securityText(s.security)));
    userEdit->setText(s.user);
    passwordEdit->clear(); // never shown again
    senderNameEdit->setText(s.senderName);
    senderEdit->setText(s.senderAddress);
    paceBox->setValue(s.perMinute);
    refresh();
}

void MailSetPage::refresh()
{
    passwordNote->setText(m_stored ? QStringLiteral("已設定密碼, 留空表示不變更") : QStringLiteral("尚未設定密碼"));
    // Saving also needs m_maySave, while testing does not, so a page that may not save can still
    // test.
    saveButton->setEnabled(!m_comp.isEmpty() && m_maySave && !m_testing);
    testButton->setEnabled(!m_comp.isEmpty() && !m_testing);
}

MailSettings MailSetPage::typedSettings() const
{
    MailSettings s;
    s.host = hostEdit->text().trimmed();
    s.port = portBox->value();
    s.security = securityOf(securityBox->currentText());
    s.user = userEdit->text().trimmed();
    s.password = passwordEdit->text();
    s.senderName = senderNameEdit->text().trimmed();
    s.senderAddress = senderEdit->text().trimmed();
    s.perMinute = paceBox->value();
    return s;
}

void MailSetPage::saveButtonClick()
{
    if (m_comp.isEmpty() || !m_maySave)
        return;
    MailSettings s = typedSettings();
    // Without a user there is no login, and no password to keep.
    const bool keep = s.password.isEmpty() && !s.user.isEmpty();
    // After a save the company is reloaded, which updates m_stored and blanks the password box
    // again.
    if (!reportFailures(this, [&] { saveMailSettings(TDataModule1::CUSConnection1(), m_comp, s, keep); }))
        return;
    setCompany(m_comp, m_maySave);
    dialogs().message(this, kTitle, QStringLiteral("郵件設定已存檔"), MsgIcon::Information);
}

void MailSetPage::testButtonClick()
{
    if (m_comp.isEmpty() || m_testing)
        return;
    MailRun::Job job;
    job.settings = typedSettings();
    // A blank box with a stored password tests with the stored one, read from the database,
    // without showing it.
    if (job.settings.password.isEmpty() && m_stored && !reportFailures(this, [&] {
            job.settings.password = loadMailSettings(TDataModule1::CUSConnection1(), m_comp).password;
        }))
        return;
    // The refusal check runs after any stored password is filled in, so a blank box alone does not
    // block the test.
    if (const QString why = mailSettingsRefusal(job.settings); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    job.comp = m_comp;
    job.companyName = m_comp;
    job.subject = QStringLiteral("郵件設定測試");
    job.text = QStringLiteral("這是「[公司名稱]」的郵件設定測試信, 收到表示設定可以使用。");
    // The only recipient is the sender's own address, so a successful test arrives in the sender's
    // mailbox.
    job.recipients << MailRecipient{QString(), job.settings.senderName, job.settings.senderAddress, 0, QString()};
    job.log = false;
    // One message: the pace does not apply.
    m_testing = true;
    m_testStatus.clear();
    refresh();
    m_run.start(job);
}

void MailSetPage::testFinished(const QString &error)
{
    m_testing = false;
    refresh();
    // An error text means the run failed. A last status other than kMailAccepted means the server
    // refused the message, and only an accepted status counts as delivered.
    if (!error.isEmpty())
        dialogs().message(this, kTitle, QStringLiteral("測試失敗：\n") + error, MsgIcon::Error);
    else if (m_testStatus != QString::fromUtf8(kMailAccepted))
        dialogs().message(this, kTitle, QStringLiteral("測試信被拒收：\n") + m_testStatus, MsgIcon::Error);
    else
        dialogs().message(this, kTitle, QStringLiteral("測試信已寄到 %1").arg(typedSettings().senderAddress),
                          MsgIcon::Information);
}

} // namespace orl
