/*
 * Database connection dialog. It fills its fields from the link file when built. The confirm
 * button checks the settings in order: required fields, the temporary folder, then the embedded
 * database file. It then opens them and saves them, and accepts only when every step succeeds. The
 * leave button emits leaving() and rejects. Closing by the window frame or by Escape is refused.
 */
#include "frmsetup.h"

#include "core/datamodule.h"
#include "core/programfolder.h"
#include "framework/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// Pairs the combo's caption with the kind code it stores as item data. FormCreate looks up a saved
// kind by that data, and btbtnCheckClick reads it back.
struct KindItem {
    const char *text;
    const char *kind;
};
// "SQL" is SQL Server; the file database sits in the database folder.
const KindItem kKinds[] = {{"SQL", "1"}, {"SQLite", "2"}, {"PostgreSQL", "3"}};

} // namespace

TfrmSetup::TfrmSetup(TDataModule1 *dataModule, QWidget *parent)
    : QDialog(parent)
    , m_dm(dataModule)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("資料庫設定"));
    // No close box: the dialog ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *form = new QFormLayout;
    // Each caption also becomes its field's accessible name, and the label's buddy points at the
    // field.
    auto addRow = [&](const QString &caption, QWidget *w) {
        auto *label = new QLabel(caption);
        label->setBuddy(w);
        w->setAccessibleName(caption);
        form->addRow(label, w);
    };
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(false);
    for (const KindItem &k : kKinds)
        ComboBox1->addItem(QString::fromLatin1(k.text), QString::fromLatin1(k.kind));
    addRow(QStringLiteral("資料庫類別"), ComboBox1);
    Edit1 = new QLineEdit;
    addRow(QStringLiteral("資料庫主機"), Edit1);
    Edit2 = new QLineEdit;
    addRow(QStringLiteral("資料庫名稱"), Edit2);
    // Starts as "sa". FormCreate overwrites it with the saved user, even an empty one, whenever
    // the link file yields settings.
    Edit3 = new QLineEdit(QStringLiteral("sa"));
    addRow(QStringLiteral("資料庫帳號"), Edit3);
    Edit4 = new QLineEdit;
    Edit4->setEchoMode(QLineEdit::Password);
    addRow(QStringLiteral("資料庫密碼"), Edit4);
    Edit5 = new QLineEdit;
    addRow(QStringLiteral("圖檔路徑"), Edit5);
    Edit6 = new QLineEdit;
    addRow(QStringLiteral("資料庫路徑"), Edit6);
    // Shown so that a temporary folder the cleanup must not empty can be put right here.
    Edit7 = new QLineEdit(LinkSettings::defaultTempPath());
    addRow(QStringLiteral("暫存路徑"), Edit7);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->setMinimumWidth(260);

    btbtnCheck = new QPushButton(QStringLiteral("確定"));
    btbtnCheck->setAccessibleName(QStringLiteral("確定"));
    btbtnCheck->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("離開"));
    BitBtn1->setAccessibleName(QStringLiteral("離開"));
    connect(btbtnCheck, &QPushButton::clicked, this, &TfrmSetup::btbtnCheckClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSetup::BitBtn1Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btbtnCheck);
    buttons->addWidget(BitBtn1);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    // Runs last, because it writes into every field created above.
    FormCreate();
}

void TfrmSetup::FormCreate()
{
    // Without readable settings the fields keep their defaults. A saved kind missing from the list
    // leaves the first item, SQL, selected.
    const LinkReadResult read = readLinkFile(m_dm->linkFilePath());
    if (!read.settings)
        return;
    const LinkSettings &s = *read.settings;
    const int index = ComboBox1->findData(s.kind);
    if (index >= 0)
        ComboBox1->setCurrentIndex(index);
    Edit1->setText(s.host);
    Edit2->setText(s.database);
    Edit3->setText(s.user);
    Edit4->setText(s.password);
    Edit5->setText(s.picturePath);
    Edit6->setText(s.databasePath);
    Edit7->setText(s.tempPath);
    // The dialog has no port field, so the port goes straight into the data module's settings,
    // where btbtnCheckClick's copy picks it up.
    m_dm->settings().port = s.port;
}

void TfrmSetup::btbtnCheckClick()
{
    // The first empty box among these gets its message and the focus. The password and the paths
    // may stay empty.
    const struct {
        QLineEdit *box;
        const char *message;
    } required[] = {
        {Edit1, "伺服器名稱或位址資料未輸入!請在做確認"},
        {Edit2, "資料庫名稱資料未輸入!請在做確認"},
        {Edit3, "資料庫使用者資料未輸入!請在做確認"},
    };
    for (const auto &r : required) {
        if (r.box->text().isEmpty()) {
            dialogs().message(this, QString(), QString::fromUtf8(r.message), MsgIcon::None);
            r.box->setFocus();
            return;
        }
    }

    // Starting from the data module's settings carries over what the form does not show, such as
    // the port.
    LinkSettings s = m_dm->settings();
    s.kind = ComboBox1->currentData().toString();
    s.host = Edit1->text();
    s.database = Edit2->text();
    s.user = Edit3->text();
    s.password = Edit4->text();
    s.picturePath = Edit5->text();
    s.databasePath = Edit6->text();
    // A blank or all-space entry falls back to the default. Any other entry is kept untrimmed: "
    // " becomes the default, while " D:\tmp " stays exactly as typed.
    s.tempPath = Edit7->text().trimmed().isEmpty() ? LinkSettings::defaultTempPath() : Edit7->text();
    if (const QString refusal = tempFolderRefusal(s, m_dm->programFolder()); !refusal.isEmpty()) {
        dialogs().message(this, QStringLiteral("資料錯誤"), refusal, MsgIcon::Error);
        Edit7->setFocus();
        return;
    }

    const QString connectionError = QStringLiteral("資料庫連結錯誤請重新輸入");
    bool create = false;
    // An empty path skips these checks, and an existing file is simply opened. Only a missing file
    // inside an existing folder can lead to a new database.
    const QString file = m_dm->embeddedDatabaseFile(s);
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        // A folder that isn't there is taken for a typo; an empty one may get a new database.
        if (!QFileInfo(QFileInfo(file).path()).isDir()) {
            dialogs().message(this, QString(), connectionError, MsgIcon::Error);
            return;
        }
        if (!dialogs().question(
                this, QStringLiteral("資料庫設定"),
                QStringLiteral("資料庫不存在, 是否建立新資料庫?\n%1").arg(QDir::toNativeSeparators(file)),
                MsgIcon::Question))
            return;
        create = true;
    }

    // The file is written only for settings that work, and before the connections move.
    QString error;
    // The && chain stops at the first failure. canOpen runs first and creates the file when create
    // is set. Then the link file is written, and then the main and zip connections open. The error
    // text is not shown; every failure gets the same message.
    const bool ok = m_dm->canOpen(s, &error, create) && writeLinkFile(m_dm->linkFilePath(), s, &error) &&
                    m_dm->openMain(s, &error) && m_dm->openZip(&error);
    if (!ok) {
        dialogs().message(this, QString(), connectionError, MsgIcon::Error);
        return;
    }
    // Reached only after both connections opened, just before the dialog is accepted.
    m_dm->setRawLine(s.maskedLine());
    accept();
}

void TfrmSetup::BitBtn1Click()
{
    // m_leave lets closeEvent pass any later close. leaving() is emitted before the dialog is
    // rejected.
    m_leave = true;
    emit leaving();
    reject();
}

void TfrmSetup::closeEvent(QCloseEvent *event)
{
    // Only the buttons close the dialog.
    if (result() == QDialog::Accepted || m_leave)
        event->accept();
    else
        event->ignore();
}

void TfrmSetup::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the dialog behind the buttons' back.
    if (event->key() == Qt::Key_Escape)
        return;
    // Every other key, Enter included, goes to QDialog, so Enter still presses the default confirm
    // button.
    QDialog::keyPressEvent(event);
}

} // namespace orl
