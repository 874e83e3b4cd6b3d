#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <array>

namespace orl {

// The rules of the address entry wizard over the postal-code table ZIPCODE: five selectors (city,
// district, postal code, road, number range), each a text and a list of choices; the Chinese
// address line composed from them and typed on; the English line. The dialog Taddr1 shows it.
// Reads throw DbError.
class AddressWizard
{
public:
    enum Selector { City, Area, Zip, Road, Num, SelectorCount };

    explicit AddressWizard(QSqlDatabase db);

    // Opening and "重新輸入": everything cleared, the city list filled and no city chosen.
    void FormShow();
    void restart() { FormShow(); }
    // Fills the city list again (after the table was edited), keeping what was chosen.
    void loadCities();

    // A choice from a selector's list (the postal code also when typed).
    void cityChosen(const QString &city);
    // A district; before a city is chosen, an entry "city district" of the list, which chooses both.
    void areaChosen(const QString &choice);
    void zipChosen(const QString &zip);
    void roadChosen(const QString &road);
    void numChosen(const QString &num);
    // A row of the quick lookup: every selector takes its value.
    void rowChosen(const QVariantMap &row);

    // Text typed into a selector without choosing from its list.
    void setText(Selector s, const QString &text) { m_text[s] = text; }
    QString text(Selector s) const { return m_text[s]; }
    // The selector's text is a choice the wizard acted on, not only typed.
    bool isChosen(Selector s) const { return !m_text[s].isEmpty() && m_text[s] == m_chosen[s]; }
    QStringList items(Selector s) const { return m_items[s]; }

    // The warning shown when a selector's list is opened too early; empty when there is none.
    QString dropDownWarning(Selector s) const;

    // "(" code ")" city district road, from the selectors' texts.
    QString composed() const;
    void compose() { m_address = composed(); }

    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }
    void append(const QString &text) { m_address += text; } // a keypad button
    void backspace();                                       // "<--"
    QString english() const { return m_english; }

private:
    QStringList list(const QString &column, const QStringList &conditions, const QVariantList &values) const;
    void loadAllDistricts();
    void clear(Selector s);
    void choose(Selector s, const QString &text) { m_text[s] = m_chosen[s] = text; }
    void englishFrom(const QVariantMap &row);

    QSqlDatabase m_db;
    std::array<QString, SelectorCount> m_text;
    std::array<QString, SelectorCount> m_chosen;
    std::array<QStringList, SelectorCount> m_items;
    QString m_address;
    QString m_english;
};

// Installs the wizard as the address picker of the windows with address buttons.
void registerAddressWizard();

} // namespace orl
