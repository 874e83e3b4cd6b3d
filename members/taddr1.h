#pragma once

#include "addresswizard.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace orl {

// A selector of the wizard: a combo box that accepts typing and warns when its list is opened
// before the selector it depends on is chosen (the list opens all the same).
class WizardCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit WizardCombo(QWidget *parent = nullptr);
    std::function<void()> beforePopup;
    void showPopup() override;
};

// "地址輸入精靈V22": composes an address from the postal-code table and the keypad and hands it
// to the window that opened it.
class Taddr1 : public QDialog
{
    Q_OBJECT
public:
    explicit Taddr1(QWidget *parent, const QSqlDatabase &db = defaultDatabase());

    static QSqlDatabase defaultDatabase();
    AddressWizard &wizard() { return m_wizard; }

    // The result: the address line as confirmed with "確定" (empty when left otherwise), its
    // postal code and English line.
    QString chosenAddress() const { return m_result; }
    QString chosenZip() const { return m_resultZip; }
    QString chosenEnglish() const { return m_resultEnglish; }

    QLineEdit *Memo1 = nullptr; // the address line
    QLineEdit *Memo2 = nullptr; // the English line
    WizardCombo *ComboBox[AddressWizard::SelectorCount] = {};

    void ComboBoxSelect(AddressWizard::Selector s, const QString &text);
    void ComboBoxDropDown(AddressWizard::Selector s);
    // Enter in a selector: takes the entry of its list that the box holds and moves on to the next
    // box, as Tab does; it never closes the wizard.
    void ComboBoxEnter(AddressWizard::Selector s);
    void keypadClick(const QString &caption);
    void SpeedButton1Click(); // "<--"
    void Button1Click();      // 編修資料庫
    void Button2Click();      // 重新輸入
    void Button3Click();      // 快速輸入
    void Button4Click();      // 確定

    // Captions of the keypad, row by row.
    static const std::vector<QStringList> &keypadRows();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs a step of the wizard and shows its state; a failing read is reported.
    void step(const std::function<void()> &fn);
    void showState();

    AddressWizard m_wizard;
    QSqlDatabase m_db;
    QString m_result;
    QString m_resultZip;
    QString m_resultEnglish;
};

} // namespace orl
