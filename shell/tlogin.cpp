/*
 * Runs the borderless login dialog: the constructor lays out three editable combo boxes, the
 * password box and two buttons, then FormCreate fills them from the last login, loads the picture
 * that shapes and paints the window, and lists companies, stores and users. Changing the company
 * text refills the store and user lists; 登入 hands the four values to LoginLogic and either accepts
 * or moves focus to the field it names. Enter steps through the fields, Escape is swallowed, and
 * dragging on the picture moves the window.
 */
#include "tlogin.h"

#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/reporting.h"
#include "framework/uifonts.h"
#include "loginlayout.h"

#include <QBitmap>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace orl {

namespace ll = loginlayout;

TTlogin::TTlogin(QSqlDatabase db, QSettings &registry, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_logic(db, registry)
{
    setObjectName(QStringLiteral("Tlogin"));
    setWindowTitle(QStringLiteral("使用者登入"));
    // No border and no close box: the picture is the window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(ll::kWidth, ll::kHeight);
    setFont(uiFont(11));

    // Editable without adding typed text to the list; the filter goes on the line edit because
    // that is the widget receiving the key presses.
    auto makeCombo = [this](const QString &name, int row) {
        auto *box = new QComboBox(this);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setAccessibleName(name);
        box->setGeometry(ll::fieldRect(row));
        box->lineEdit()->installEventFilter(this);
        return box;
    };
    ComboBox1 = makeCombo(QStringLiteral("公司名稱"), 0);
    ComboBox3 = makeCombo(QStringLiteral("倉庫"), 1);
    ComboBox2 = makeCombo(QStringLiteral("使用者"), 2);
    Edit1 = new QLineEdit(this);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setAccessibleName(QStringLiteral("密碼"));
    Edit1->setGeometry(ll::fieldRect(3));
    Edit1->installEventFilter(this);

    SpeedButton1 = new QPushButton(QStringLiteral("登入"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("離開"), this);
    SpeedButton1->setGeometry(ll::loginButtonRect());
    SpeedButton2->setGeometry(ll::leaveButtonRect());
    const QString buttonStyle = QStringLiteral(
        "QPushButton { color: white; border: none; border-radius: 6px; background: %1; font-size: 12pt; }"
        "QPushButton:hover { background: %2; } QPushButton:focus { border: 2px solid #f0c040; }");
    SpeedButton1->setStyleSheet(buttonStyle.arg(QStringLiteral("#1f6fa3"), QStringLiteral("#2a86c2")));
    SpeedButton2->setStyleSheet(buttonStyle.arg(QStringLiteral("#7b8794"), QStringLiteral("#93a0ad")));
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(SpeedButton1, &QPushButton::clicked, this, &TTlogin::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TTlogin::SpeedButton2Click);
    // Fires on every change of the company text, typed or chosen, so the store and user lists
    // follow each keystroke.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TTlogin::ComboBox1Change);
    setTabOrder(ComboBox1, ComboBox3);
    setTabOrder(ComboBox3, ComboBox2);
    setTabOrder(ComboBox2, Edit1);
    setTabOrder(Edit1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton2);

    FormCreate(programFolder);
}

void TTlogin::refill(QComboBox *box, const QStringList &items)
{
    // Refilling keeps what the operator typed.
    const QString text = box->currentText();
    // Blocks currentTextChanged while clearing and refilling, so refilling the company box does
    // not rerun ComboBox1Change.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

void TTlogin::FormCreate(const QString &programFolder)
{
    const LoginInput last = m_logic.prefill();
    ComboBox1->setEditText(last.company);
    ComboBox2->setEditText(last.user);
    ComboBox3->setEditText(last.store);

    const QString picture = QDir(programFolder).filePath(QStringLiteral("pic/login.png"));
    // Without the picture the dialog stays unmasked, paintEvent fills it with the window colour,
    // and the lists are never filled.
    if (!m_picture.load(picture)) {
        dialogs().message(this, QString(),
                          QStringLiteral("無法載入登入畫面圖檔 %1").arg(QDir::toNativeSeparators(picture)),
                          MsgIcon::Error);
        return;
    }
    // Pixels of the kTransparent colour become holes, so the window takes the picture's outline.
    setMask(m_picture.createMaskFromColor(ll::kTransparent, Qt::MaskInColor));

    reportFailures(this, [&] {
        refill(ComboBox1, m_logic.companies());
        // No company at all: offerFirstCompany is asked, and the name it returns, when not empty,
        // becomes the box's text after the refill.
        if (ComboBox1->count() == 0) {
            const QString created = m_logic.offerFirstCompany(this);
            refill(ComboBox1, m_logic.companies());
            if (!created.isEmpty())
                ComboBox1->setEditText(created);
        }
        // Nothing remembered yet: offer the first company and its first store.
        if (ComboBox1->currentText().isEmpty() && ComboBox1->count() > 0)
            ComboBox1->setEditText(ComboBox1->itemText(0));
        // Called directly because refill blocked the signal and the text may not have changed, so
        // the store and user lists would otherwise stay unfilled.
        ComboBox1Change();
        if (ComboBox3->currentText().isEmpty() && ComboBox3->count() > 0)
            ComboBox3->setEditText(ComboBox3->itemText(0));
        // Start where typing is needed: the password for a returning operator, otherwise the user.
        if (!ComboBox1->currentText().isEmpty())
            (ComboBox2->currentText().isEmpty() ? static_cast<QWidget *>(ComboBox2) : Edit1)->setFocus();
    });
}

void TTlogin::ComboBox1Change()
{
    reportFailures(this, [&] {
        refill(ComboBox3, m_logic.stores(ComboBox1->currentText()));
        refill(ComboBox2, m_logic.users(ComboBox1->currentText()));
    });
}

void TTlogin::SpeedButton1Click()
{
    const LoginInput input{ComboBox1->currentText(), ComboBox3->currentText(), ComboBox2->currentText(), Edit1->text()};
    // Kept for lastResult, so the caller can read the outcome after the dialog closes.
    m_result = m_logic.logIn(input, this);
    if (m_result.accepted()) {
        accept();
        return;
    }
    switch (m_result.focus) {
    case LoginLogic::Focus::User:
        ComboBox2->setFocus();
        break;
    case LoginLogic::Focus::Company:
        ComboBox1->setFocus();
        break;
    case LoginLogic::Focus::Password:
        Edit1->setFocus();
        // Selected so the retyped password replaces the rejected one.
        Edit1->selectAll();
        break;
    case LoginLogic::Focus::None:
        break;
    }
}

void TTlogin::SpeedButton2Click()
{
    // Tells the caller that this rejection asks the program to end.
    m_leave = true;
    reject();
}

void TTlogin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), palette().window());
    else
        p.drawPixmap(0, 0, m_picture);
}

void TTlogin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The offset between the cursor and the window corner, kept so moving does not make the
        // window jump under the cursor.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void TTlogin::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    else
        m_dragging = false;
    QDialog::mouseMoveEvent(event);
}

void TTlogin::keyPressEvent(QKeyEvent *event)
{
    // The dialog ends through its two buttons only.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TTlogin::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the next box, as the operator fills the dialog top to bottom.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the password box moves to 登入 rather than logging in; as an auto-default
            // button it then takes the next Enter.
            if (watched == Edit1)
                SpeedButton1->setFocus();
            else
                focusNextChild();
            // Consumed so the dialog's default-button handling never sees this Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orl
