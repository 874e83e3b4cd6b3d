#pragma once

#include <QSqlDatabase>
#include <QString>

namespace orl::test {

// A throw-away accounting database beside the fresh membership one: an embedded file in the
// test folder, or a second PostgreSQL database when the tests run there. It has the tables and
// columns the voucher transfer uses, each with one column of the accounting system's own that we
// don't know, and no surrogate key. The fixture reaches it through a connection of its own; the
// program's accounting connection is closed with it.
class AccountingDatabase
{
public:
    // folder: the test's folder; the embedded file goes to its "acct" subfolder.
    explicit AccountingDatabase(const QString &folder);
    ~AccountingDatabase();
    AccountingDatabase(const AccountingDatabase &) = delete;
    AccountingDatabase &operator=(const AccountingDatabase &) = delete;

    QSqlDatabase db() const;
    // The Alink.txt line that opens this database.
    QString linkLine() const;
    // Writes the line into programFolder/fileName.
    void writeLinkFile(const QString &programFolder, const QString &fileName = QStringLiteral("Alink.txt")) const;

    // Two companies (the membership company and "分公司"), "NT" at rate 1 for the first and
    // balanced settings rows of every kind for the first.
    void seed() const;
    // Settings rows of one kind: code, side, account.
    void addSetting(const QString &comp, const QString &kind, const QString &code, const QString &side,
                    const QString &account) const;

private:
    QString m_folder;
    QString m_pgDatabase;
};

} // namespace orl::test
