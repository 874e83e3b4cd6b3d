/*
 * Routes every message, question, input box and file dialog through one replaceable service.
 * DialogService::instance hands out whatever service was installed with setInstance, or else a
 * single on-screen ScreenDialogs. ScreenDialogs shows Qt boxes with Chinese button texts and sends
 * texts of twenty or more line breaks to longTextBox instead of QMessageBox. ScriptedDialogs
 * installs itself while it lives, records each call in m_shown and answers from a queue that test
 * code fills in order.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace orl {

namespace {

// Not owned; null means the on-screen service is used.
DialogService *s_service = nullptr;

// MsgIcon::None falls out of the switch to NoIcon.
QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A message box grows with its text past the bottom of the screen; a longer text (a list of
// problem rows) keeps its first and last paragraphs and shows the middle in a scrolling box.
constexpr int kLongTextLines = 20;

// Counts line breaks, not lines: a text of 21 lines has 20 breaks and counts as long.
bool isLong(const QString &text)
{
    return text.count(QLatin1Char('\n')) >= kLongTextLines;
}

// Buttons: Ok alone, or Yes and No with No the default. True for Ok and Yes.
bool longTextBox(QWidget *parent, const QString &title, const QString &text, MsgIcon icon, bool question)
{
    // Paragraphs are split on blank lines. For "A\n\nB\n\nC\n\nD" the head is A, the tail is D and
    // the list shows "B\n\nC". With only two paragraphs the tail stays empty and the list holds
    // the second one. With no blank line at all, the head is the whole text and the list is empty.
    QStringList parts = text.split(QStringLiteral("\n\n"));
    const QString head = parts.takeFirst();
    const QString tail = parts.size() > 1 ? parts.takeLast() : QString();
    QDialog box(parent);
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    auto *grid = new QGridLayout(&box);
    if (icon != MsgIcon::None) {
        // None never reaches here, so Question is the only case the last branch is left for.
        const QStyle::StandardPixmap standard = icon == MsgIcon::Information ? QStyle::SP_MessageBoxInformation
                                                : icon == MsgIcon::Warning   ? QStyle::SP_MessageBoxWarning
                                                : icon == MsgIcon::Error     ? QStyle::SP_MessageBoxCritical
                                                                             : QStyle::SP_MessageBoxQuestion;
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        auto *pic = new QLabel;
        pic->setPixmap(box.style()->standardIcon(standard, nullptr, &box).pixmap(size, size));
        pic->setAlignment(Qt::AlignTop);
        // The icon spans the head, list and tail rows.
        grid->addWidget(pic, 0, 0, 3, 1);
    }
    auto *top = new QLabel(head);
    top->setWordWrap(true);
    grid->addWidget(top, 0, 1);
    auto *list = new QPlainTextEdit(parts.join(QStringLiteral("\n\n")));
    list->setReadOnly(true);
    // Gives the scrolling list the head's wording as its name for screen readers.
    list->setAccessibleName(head);
    list->setMinimumSize(480, 300);
    grid->addWidget(list, 1, 1);
    if (!tail.isEmpty()) {
        auto *bottom = new QLabel(tail);
        bottom->setWordWrap(true);
        grid->addWidget(bottom, 2, 1);
    }
    auto *buttons = new QDialogButtonBox;
    if (question) {
        QPushButton *yes = buttons->addButton(QStringLiteral("是(&Y)"), QDialogButtonBox::YesRole);
        QPushButton *no = buttons->addButton(QStringLiteral("否(&N)"), QDialogButtonBox::NoRole);
        QObject::connect(yes, &QPushButton::clicked, &box, &QDialog::accept);
        QObject::connect(no, &QPushButton::clicked, &box, &QDialog::reject);
        // No is both default and focused, so Enter answers No as in the short question box.
        no->setDefault(true);
        no->setFocus();
    } else {
        QPushButton *ok = buttons->addButton(QStringLiteral("確定"), QDialogButtonBox::AcceptRole);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        ok->setDefault(true);
    }
    grid->addWidget(buttons, 3, 0, 1, 2);
    // Only Yes or OK accept; closing the window rejects, which gives false for a question.
    return box.exec() == QDialog::Accepted;
}

} // namespace

DialogService &DialogService::instance()
{
    // Built on first use; an installed service takes precedence without destroying it.
    static ScreenDialogs screen;
    return s_service ? *s_service : screen;
}

void DialogService::setInstance(DialogService *service)
{
    s_service = service;
}

QString applicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

void ScreenDialogs::message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon)
{
    if (isLong(text)) {
        longTextBox(parent, title, text, icon, false);
        return;
    }
    // An empty title falls back to the application title.
    QMessageBox box(toIcon(icon), title.isEmpty() ? applicationTitle() : title, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("確定"));
    box.exec();
}

bool ScreenDialogs::question(QWidget *parent, const QString &title, const QString &text, MsgIcon icon)
{
    if (isLong(text))
        return longTextBox(parent, title, text, icon, true);
    QMessageBox box(toIcon(icon), title.isEmpty() ? applicationTitle() : title, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    // Escape and the close button answer No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> ScreenDialogs::input(QWidget *parent, const QString &title, const QString &prompt,
                                            const QString &value, bool password)
{
    QInputDialog dlg(parent);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(QStringLiteral("確定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    // Only a cancel gives nullopt; accepting an empty box gives an empty string.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString ScreenDialogs::openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString ScreenDialogs::saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

// The object must outlive every dialog call made while it is installed.
ScriptedDialogs::ScriptedDialogs()
{
    DialogService::setInstance(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Always restores the on-screen service, even if another service was installed after this one.
    DialogService::setInstance(nullptr);
}

// Consumes the front answer only when it holds T; otherwise the queue is left alone. For example,
// a queued file path followed by a question leaves the path in place for the next openFile, and
// the question answers No.
template <class T> std::optional<T> ScriptedDialogs::take()
{
    if (m_answers.empty() || !std::holds_alternative<T>(m_answers.front()))
        return std::nullopt;
    T value = std::get<T>(m_answers.front());
    m_answers.pop_front();
    return value;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

QString ScriptedDialogs::lastText() const
{
    return m_shown.empty() ? QString() : m_shown.back().text;
}

void ScriptedDialogs::message(QWidget *, const QString &title, const QString &text, MsgIcon icon)
{
    m_shown.push_back({Kind::Message, title, text, icon});
}

bool ScriptedDialogs::question(QWidget *, const QString &title, const QString &text, MsgIcon icon)
{
    m_shown.push_back({Kind::Question, title, text, icon});
    // An unscripted or mismatched question answers No.
    return take<bool>().value_or(false);
}

std::optional<QString> ScriptedDialogs::input(QWidget *, const QString &title, const QString &prompt, const QString &,
                                              bool)
{
    m_shown.push_back({Kind::Input, title, prompt, MsgIcon::None});
    // A scripted nullopt and a missing answer both come out as cancelled.
    return take<std::optional<QString>>().value_or(std::nullopt);
}

QString ScriptedDialogs::openFile(QWidget *, const QString &caption, const QString &, const QString &)
{
    // The caption is recorded as the title; the text stays empty.
    m_shown.push_back({Kind::OpenFile, caption, {}, MsgIcon::None});
    return take<QString>().value_or(QString());
}

QString ScriptedDialogs::saveFile(QWidget *, const QString &caption, const QString &, const QString &)
{
    m_shown.push_back({Kind::SaveFile, caption, {}, MsgIcon::None});
    return take<QString>().value_or(QString());
}

} // namespace orl
