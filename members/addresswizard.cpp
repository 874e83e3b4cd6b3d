/*
 * Keeps the state of an address picker over the ZIPCODE table: for each selector (city, district,
 * code, road, number), a chosen text and a list of offered items. Each chosen method records its
 * choice, clears the selectors it invalidates, refills the dependent lists with distinct values
 * filtered by what is already chosen, and calls compose. Choosing a number, a code or a whole row
 * also fills an English form of the address. FormShow resets everything and loads the city list
 * and, with no city yet, a combined district list. registerAddressWizard installs the Taddr1
 * dialog as the shell's address picker.
 */
#include "addresswizard.h"

#include "core/sqldialect.h"
#include "framework/shellservices.h"
#include "taddr1.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orl {

namespace {

// Column names in the order of Selector, so rowChosen can map each selector to its field by index.
const char *const kColumn[AddressWizard::SelectorCount] = {"CITY", "AREA", "ZIP", "ROAD", "NUM"};

} // namespace

AddressWizard::AddressWizard(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QStringList AddressWizard::list(const QString &column, const QStringList &conditions, const QVariantList &values) const
{
    // Each condition holds a "?" bound from values in the same order, so the two lists must line
    // up; the column name itself goes into the text.
    QString sql = QStringLiteral("select distinct %1 from ZIPCODE").arg(column);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by %1").arg(column);
    QSqlQuery q = exec(m_db, sql, values);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void AddressWizard::clear(Selector s)
{
    m_text[s].clear();
    m_chosen[s].clear();
    m_items[s].clear();
}

void AddressWizard::FormShow()
{
    for (int s = 0; s < SelectorCount; ++s)
        clear(Selector(s));
    m_address.clear();
    m_english.clear();
    loadCities();
}

void AddressWizard::loadCities()
{
    m_items[City].clear();
    // Cities in the order of their codes' first digit (north to south), then by name.
    QSqlQuery q = exec(m_db, QStringLiteral("select distinct substr(ZIP, 1, 1), CITY from ZIPCODE"
                                            " order by substr(ZIP, 1, 1), CITY"));
    while (q.next()) {
        const QString city = q.value(1).toString();
        // A city can span several leading digits; only its first appearance is kept, so rows (1,
        // A), (1, B), (2, A) give A, B.
        if (!m_items[City].contains(city))
            m_items[City] << city;
    }
    // With no city chosen, the district list is filled too.
    if (m_text[City].isEmpty())
        loadAllDistricts();
}

void AddressWizard::loadAllDistricts()
{
    // Before a city is chosen the district list is not empty: it offers every district with its
    // city, north to south, and choosing one chooses both.
    m_items[Area].clear();
    QSqlQuery q = exec(m_db, QStringLiteral("select CITY, AREA, min(ZIP) from ZIPCODE"
                                            " where coalesce(CITY, '') <> '' and coalesce(AREA, '') <> ''"
                                            " group by CITY, AREA order by 3, 1, 2"));
    while (q.next())
        m_items[Area] << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
}

void AddressWizard::cityChosen(const QString &city)
{
    for (Selector s : {Area, Zip, Road, Num})
        clear(s);
    choose(City, city);
    m_english.clear(); // it belonged to the place chosen before
    const QStringList where = {QStringLiteral("CITY = ?")};
    m_items[Area] = list(QStringLiteral("AREA"), where, {city});
    m_items[Zip] = list(QStringLiteral("ZIP"), where, {city});
    m_items[Road] = list(QStringLiteral("ROAD"), where, {city});
    compose();
}

void AddressWizard::areaChosen(const QString &choice)
{
    QString area = choice;
    // An entry from the all-districts list: with no city yet, "X Y" picks city X through
    // cityChosen, which clears and refills the rest, and district Y, everything after the first
    // space.
    if (m_text[City].isEmpty() && choice.contains(QLatin1Char(' '))) {
        cityChosen(choice.section(QLatin1Char(' '), 0, 0));
        area = choice.section(QLatin1Char(' '), 1);
    }
    clear(Zip);
    clear(Num);
    choose(Area, area);
    m_english.clear();
    const QString &city = m_text[City];
    const QString &road = m_text[Road];
    QStringList where = {QStringLiteral("AREA = ?"), QStringLiteral("CITY = ?")};
    QVariantList values = {area, city};
    // A road already chosen stays and narrows the codes; without one, the number list is queried
    // with an empty road.
    if (!road.isEmpty()) {
        where << QStringLiteral("ROAD = ?");
        values << road;
    }
    m_items[Zip] = list(QStringLiteral("ZIP"), where, values);
    m_items[Road] =
        list(QStringLiteral("ROAD"), {QStringLiteral("CITY = ?"), QStringLiteral("AREA = ?")}, {city, area});
    m_items[Num] =
        list(QStringLiteral("NUM"),
             {QStringLiteral("ROAD = ?"), QStringLiteral("CITY = ?"), QStringLiteral("AREA = ?")}, {road, city, area});
    compose();
}

void AddressWizard::roadChosen(const QString &road)
{
    clear(Num);
    choose(Road, road);
    const QString &city = m_text[City];
    m_items[Area] =
        list(QStringLiteral("AREA"), {QStringLiteral("CITY = ?"), QStringLiteral("ROAD = ?")}, {city, road});
    // A road that runs through several districts: the last of them, as the list is ordered.
    choose(Area, m_items[Area].value(m_items[Area].size() - 1));
    const QString &area = m_text[Area];
    m_items[Num] =
        list(QStringLiteral("NUM"),
             {QStringLiteral("ROAD = ?"), QStringLiteral("CITY = ?"), QStringLiteral("AREA = ?")}, {road, city, area});
    m_items[Zip] =
        list(QStringLiteral("ZIP"),
             {QStringLiteral("ROAD = ?"), QStringLiteral("CITY = ?"), QStringLiteral("AREA = ?")}, {road, city, area});
    // The code chosen before may not belong to this road, so it is cleared and the composed
    // address drops it.
    m_text[Zip].clear();
    compose();
}

void AddressWizard::numChosen(const QString &num)
{
    choose(Num, num);
    const QStringList where = {QStringLiteral("NUM = ?"), QStringLiteral("CITY = ?"), QStringLiteral("ROAD = ?"),
                               QStringLiteral("AREA = ?")};
    const QVariantList values = {num, m_text[City], m_text[Road], m_text[Area]};
    m_items[Zip] = list(QStringLiteral("ZIP"), where, values);
    // The last code of the sorted list is taken, or an empty one if none matches.
    choose(Zip, m_items[Zip].value(m_items[Zip].size() - 1));
    compose();
    QSqlQuery q =
        exec(m_db, QStringLiteral("select * from ZIPCODE where ") + where.join(QStringLiteral(" and ")), values);
    if (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i).toUpper(), q.value(i));
        englishFrom(row);
    }
}

void AddressWizard::zipChosen(const QString &zip)
{
    choose(Zip, zip);
    compose();
    // District rows have no number range to choose, so the English line comes with their code.
    if (m_text[Num].isEmpty() && !zip.isEmpty()) {
        QSqlQuery q =
            exec(m_db,
                 QStringLiteral("select ECITY, EAREA, EROAD from ZIPCODE"
                                " where ZIP = ? and CITY = ? and AREA = ? and coalesce(ROAD, '') = ?"),
                 {zip, m_text[City], m_text[Area], m_text[Road].isEmpty() ? QStringLiteral("") : m_text[Road]});
        if (q.next())
            englishFrom({{QStringLiteral("ECITY"), q.value(0)},
                         {QStringLiteral("EAREA"), q.value(1)},
                         {QStringLiteral("EROAD"), q.value(2)},
                         {QStringLiteral("ZIP"), zip}});
    }
}

void AddressWizard::rowChosen(const QVariantMap &row)
{
    for (int s = 0; s < SelectorCount; ++s)
        choose(Selector(s), row.value(QLatin1String(kColumn[s])).toString());
    compose();
    englishFrom(row);
}

void AddressWizard::englishFrom(const QVariantMap &row)
{
    QStringList parts;
    for (const char *column : {"EROAD", "EAREA"}) {
        const QString part = row.value(QLatin1String(column)).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    QString cityAndCode = row.value(QStringLiteral("ECITY")).toString().trimmed();
    if (!m_text[Zip].isEmpty())
        cityAndCode += QLatin1Char(' ') + m_text[Zip];
    parts << cityAndCode.trimmed();
    // Example: EROAD R, EAREA A, ECITY C and code Z give "R,A,C Z, Taiwan (R.O.C)"; blank road or
    // district parts are left out, and without a code the city stands alone.
    m_english = parts.join(QLatin1Char(',')) + QStringLiteral(", Taiwan (R.O.C)");
}

QString AddressWizard::dropDownWarning(Selector s) const
{
    // The message to show before a list opens while what it depends on is missing; an empty string
    // means the list may open.
    if ((s == Area || s == Zip || s == Road) && m_text[City].isEmpty())
        return QStringLiteral("請先選擇縣（市）！");
    if (s == Num && m_text[Road].isEmpty())
        return QStringLiteral("請先選擇街路村里！");
    return {};
}

QString AddressWizard::composed() const
{
    const QString place = m_text[City] + m_text[Area] + m_text[Road];
    if (m_text[Zip].isEmpty())
        return place;
    // With code Z, city C, district A and road R the result is "(Z)CAR"; without a code the
    // parentheses are left out.
    return QLatin1Char('(') + m_text[Zip] + QLatin1Char(')') + place;
}

void AddressWizard::backspace()
{
    if (m_address.isEmpty())
        return;
    // A character outside the basic plane (rare place-name characters) is two code units.
    const bool pair = m_address.size() >= 2 && m_address.back().isLowSurrogate() &&
                      m_address.at(m_address.size() - 2).isHighSurrogate();
    // Removing only one unit of such a pair would leave a lone high surrogate.
    m_address.chop(pair ? 2 : 1);
}

void registerAddressWizard()
{
    // The shell's address picker opens Taddr1 modally and returns its chosen address and code.
    shellServices().pickAddress = [](QWidget *parent) {
        Taddr1 dialog(parent);
        dialog.exec();
        return AddressPick{dialog.chosenAddress(), dialog.chosenZip()};
    };
}

} // namespace orl
