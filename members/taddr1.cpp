/*
 * Builds the address wizard dialog around an AddressWizard: five editable selector boxes, a
 * keypad, the address and English lines, and a button bar. Each action goes to the wizard through
 * step, which reports a failing database read and then calls showState. showState copies the
 * wizard's texts, lists and address back into the widgets, so the wizard, not the widgets, holds
 * the state. Enter in a selector is caught by an event filter and moves to the next box. On 確定 the
 * address, postal code and English line are kept for the opener to read.
 */
#include "taddr1.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "taddr2.h"
#include "taddr3.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// Indexed by Selector, so the captions must stay in the enum's order.
const char *const kSelectorCaption[AddressWizard::SelectorCount] = {"縣(市)", "鄉鎮區(市)", "郵遞區號", "街路村里",
                                                                    "號碼範圍"};

} // namespace

WizardCombo::WizardCombo(QWidget *parent)
    : QComboBox(parent)
{
    // Editable so a selector can be typed into; NoInsert keeps typed text out of the list the
    // wizard supplies.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
}

void WizardCombo::showPopup()
{
    // The warning is shown first, and then the list opens anyway.
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

const std::vector<QStringList> &Taddr1::keypadRows()
{
    static const std::vector<QStringList> rows = {
        {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "＊", "Ｂ", "～"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "，", "Ｆ", "－"},
        {"區", "里", "村", "鄰", "路", "段", "街", "巷", "弄", "衖", "號", "樓", "之"},
        {"東", "南", "西", "北", "院", "棟", "座", "間", "室", "郵政", "信箱"},
    };
    return rows;
}

QSqlDatabase Taddr1::defaultDatabase()
{
    return TDataModule1::ADOConnection1();
}

Taddr1::Taddr1(QWidget *parent, const QSqlDatabase &db)
    : QDialog(parent)
    , m_wizard(db)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("地址輸入精靈V22"));
    setFont(uiFont(11));

    auto *addressLabel = new QLabel(QStringLiteral("地址"));
    Memo1 = new QLineEdit;
    Memo1->setAccessibleName(QStringLiteral("地址"));
    Memo1->setFont(uiFont(14));
    addressLabel->setBuddy(Memo1);
    // textEdited fires only for the operator's own edits, so showState writing the line back does
    // not call this again.
    connect(Memo1, &QLineEdit::textEdited, this, [this](const QString &text) { m_wizard.setAddress(text); });
    auto *back = new QPushButton(QStringLiteral("<--"));
    back->setAccessibleName(QStringLiteral("倒退"));
    connect(back, &QPushButton::clicked, this, &Taddr1::SpeedButton1Click);
    auto *englishLabel = new QLabel(QStringLiteral("英文"));
    Memo2 = new QLineEdit;
    Memo2->setAccessibleName(QStringLiteral("英文地址"));
    englishLabel->setBuddy(Memo2);

    auto *lines = new QGridLayout;
    lines->addWidget(addressLabel, 0, 0);
    lines->addWidget(Memo1, 0, 1);
    lines->addWidget(back, 0, 2);
    lines->addWidget(englishLabel, 1, 0);
    lines->addWidget(Memo2, 1, 1, 1, 2);

    auto *selectors = new QGridLayout;
    for (int s = 0; s < AddressWizard::SelectorCount; ++s) {
        const auto sel = AddressWizard::Selector(s);
        auto *label = new QLabel(QString::fromUtf8(kSelectorCaption[s]));
        auto *combo = new WizardCombo;
        combo->setAccessibleName(label->text());
        label->setBuddy(combo);
        combo->beforePopup = [this, sel] { ComboBoxDropDown(sel); };
        connect(combo, &QComboBox::textActivated, this,
                [this, sel](const QString &text) { ComboBoxSelect(sel, text); });
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, sel](const QString &text) {
            // A typed postal code is acted on at every keystroke as if chosen. In the other boxes,
            // typing only records the text until a list entry is chosen.
            if (sel == AddressWizard::Zip)
                ComboBoxSelect(sel, text);
            else
                m_wizard.setText(sel, text);
        });
        ComboBox[s] = combo;
        // Keys reach the combo (its box's focus stands for it) before its box.
        combo->installEventFilter(this);
        // Both the box and its line edit are filtered, since the key may reach either, depending
        // on which holds focus.
        combo->lineEdit()->installEventFilter(this);
        selectors->addWidget(label, 0, s);
        selectors->addWidget(combo, 1, s);
        selectors->setColumnStretch(s, sel == AddressWizard::Road ? 3 : 2);
    }

    auto *keypad = new QGridLayout;
    keypad->setSpacing(4);
    const QFont keyFont = uiFont(13);
    for (int r = 0; r < int(keypadRows().size()); ++r) {
        const QStringList &row = keypadRows()[size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            auto *key = new QPushButton(row[c]);
            key->setFont(keyFont);
            key->setFixedSize(52, 40);
            key->setFocusPolicy(Qt::NoFocus); // the caret stays in the address line
            connect(key, &QPushButton::clicked, this, [this, caption = row[c]] { keypadClick(caption); });
            keypad->addWidget(key, r, c);
        }
    }

    auto *bar = new QHBoxLayout;
    const std::pair<const char *, void (Taddr1::*)()> buttons[] = {{"編修資料庫", &Taddr1::Button1Click},
                                                                   {"重新輸入", &Taddr1::Button2Click},
                                                                   {"快速輸入", &Taddr1::Button3Click},
                                                                   {"確定", &Taddr1::Button4Click}};
    for (const auto &[caption, handler] : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(caption));
        b->setMinimumSize(110, 36);
        connect(b, &QPushButton::clicked, this, handler);
        // 確定 is pushed right by a stretch and made the default button; Enter in a selector is
        // consumed by the filter, so it does not press it.
        if (handler == &Taddr1::Button4Click) {
            bar->addStretch();
            b->setDefault(true);
        }
        bar->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lines);
    layout->addSpacing(6);
    layout->addLayout(selectors);
    layout->addSpacing(6);
    layout->addLayout(keypad);
    layout->addSpacing(6);
    layout->addLayout(bar);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Run through step so a failing read of the city list is reported and the boxes still show the
    // cleared state.
    step([this] { m_wizard.FormShow(); });
}

void Taddr1::step(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const DbError &e) {
        dialogs().message(this, QStringLiteral("郵遞區號"), QStringLiteral("郵遞區號資料庫讀取失敗：\n") + e.message(),
                          MsgIcon::Error);
    }
    // showState runs even after a failed step, so the widgets show whatever the wizard held when
    // the read failed.
    showState();
}

void Taddr1::showState()
{
    for (int s = 0; s < AddressWizard::SelectorCount; ++s) {
        const auto sel = AddressWizard::Selector(s);
        WizardCombo *combo = ComboBox[s];
        // Blocks the box's signals while it is refilled, so the changes made here do not come back
        // as a choice.
        const QSignalBlocker block(combo);
        const QStringList items = m_wizard.items(sel);
        // The list is rebuilt only when it differs item by item; an unchanged list is left as it
        // is.
        bool same = combo->count() == items.size();
        for (int i = 0; same && i < items.size(); ++i)
            same = combo->itemText(i) == items[i];
        if (!same) {
            combo->clear();
            combo->addItems(items);
        }
        // A text not in the list gives index -1, and setEditText then puts the typed text back
        // into the box.
        combo->setCurrentIndex(items.indexOf(m_wizard.text(sel)));
        combo->setEditText(m_wizard.text(sel));
    }
    // Rewritten only when different, because setText would move the caret to the end while the
    // operator types in the middle.
    if (Memo1->text() != m_wizard.address())
        Memo1->setText(m_wizard.address());
    Memo2->setText(m_wizard.english());
}

void Taddr1::ComboBoxSelect(AddressWizard::Selector s, const QString &text)
{
    step([&] {
        switch (s) {
        case AddressWizard::City:
            m_wizard.cityChosen(text);
            break;
        case AddressWizard::Area:
            m_wizard.areaChosen(text);
            break;
        case AddressWizard::Zip:
            m_wizard.zipChosen(text);
            break;
        case AddressWizard::Road:
            m_wizard.roadChosen(text);
            break;
        case AddressWizard::Num:
            m_wizard.numChosen(text);
            break;
        default:
            break;
        }
    });
}

void Taddr1::ComboBoxDropDown(AddressWizard::Selector s)
{
    const QString warning = m_wizard.dropDownWarning(s);
    if (!warning.isEmpty())
        dialogs().message(this, QStringLiteral("地址輸入精靈"), warning, MsgIcon::Warning);
}

void Taddr1::ComboBoxEnter(AddressWizard::Selector s)
{
    WizardCombo *combo = ComboBox[s];
    // MatchFixedString compares the whole text without regard to case, and the list's own spelling
    // of the match is what gets chosen.
    const int listed = combo->findText(combo->currentText(), Qt::MatchFixedString);
    const QString item = listed >= 0 ? combo->itemText(listed) : QString();
    // A box that holds its choice already keeps it: choosing again would clear what followed.
    if (listed >= 0 && !(m_wizard.isChosen(s) && m_wizard.text(s) == item))
        ComboBoxSelect(s, item);
    // From Road, focus moves to Num with its text selected; from Num, the last box, it goes to the
    // address line.
    if (s + 1 < AddressWizard::SelectorCount) {
        ComboBox[s + 1]->setFocus();
        ComboBox[s + 1]->lineEdit()->selectAll();
    } else {
        // The house number is typed on in the address line.
        Memo1->setFocus();
        Memo1->end(false);
    }
}

bool Taddr1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Return or Enter with no modifier but the keypad flag counts; returning true
        // consumes the key, so the dialog's default button is not pressed.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier))
            for (int s = 0; s < AddressWizard::SelectorCount; ++s)
                if (ComboBox[s] && (watched == ComboBox[s] || watched == ComboBox[s]->lineEdit())) {
                    ComboBoxEnter(AddressWizard::Selector(s));
                    return true;
                }
    }
    return QDialog::eventFilter(watched, event);
}

void Taddr1::keypadClick(const QString &caption)
{
    m_wizard.append(caption);
    showState();
    // Focus returns to the address line with the caret at the end, so typing continues after the
    // key's text.
    Memo1->setFocus();
    Memo1->end(false);
}

void Taddr1::SpeedButton1Click()
{
    m_wizard.backspace();
    showState();
}

void Taddr1::Button1Click()
{
    Taddr2 editor(this, m_db);
    editor.exec();
    // The city list is read again after the editor closes, since rows may have changed; choices
    // made so far are kept.
    step([this] { m_wizard.loadCities(); });
}

void Taddr1::Button2Click()
{
    step([this] { m_wizard.restart(); });
}

void Taddr1::Button3Click()
{
    Taddr3 lookup(this, m_db);
    lookup.exec();
    // Nothing happens when the lookup hands back no row.
    if (const auto row = lookup.pickedRow())
        step([&] { m_wizard.rowChosen(*row); });
}

void Taddr1::showEvent(QShowEvent *event)
{
    // Only a "確定" of this showing counts: leaving otherwise hands back nothing.
    m_result.clear();
    m_resultZip.clear();
    m_resultEnglish.clear();
    QDialog::showEvent(event);
}

void Taddr1::Button4Click()
{
    // The address line is taken as shown, including typing after composing; the postal code is the
    // wizard's selector text, chosen or typed.
    m_result = Memo1->text();
    m_resultZip = m_wizard.text(AddressWizard::Zip);
    m_resultEnglish = Memo2->text();
    accept();
}

} // namespace orl
