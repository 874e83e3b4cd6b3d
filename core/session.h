#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QString>

namespace orl {

// Rights of the current user in the module being opened; a module copies them when created.
struct RightsFlags {
    bool add = false;
    bool save = false;
    bool del = false;
    bool print = false;
    bool lock = false;
    bool cost = false;
};

// Values that live for the whole run and that every module reads.
class Session
{
public:
    static Session &instance();

    QString company;     // company name: the value of every comp column
    QString userNo;      // current user number
    QString loginUserNo; // user number the rights check uses
    QString userName;    // display name, written into the operator columns of documents
    QSqlRecord companyRow;
    QString programFolder;

    // Dates are text "yyyy/mm/dd" everywhere.
    static constexpr const char *kDateFormat = "yyyy/MM/dd";
    static QString dateText(const QDate &date) { return date.toString(QLatin1String(kDateFormat)); }
    static QString today() { return dateText(QDate::currentDate()); }
};

inline Session &session()
{
    return Session::instance();
}

} // namespace orl
