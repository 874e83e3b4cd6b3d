/*
 * Builds a throw-away accounting database for tests: a PostgreSQL database named after the process
 * id when usingPostgres() is true, otherwise an SQLite file at folder/acct/basedb.db, with the six
 * tables of kTables created on the fixture's own connection kConnection. After construction,
 * seed() and addSetting() fill rows through db(), and linkLine() or writeLinkFile() produce the
 * one-line text that points the program at the same database. The destructor closes and removes
 * the program's accounting connection before kConnection, so the program never keeps a connection
 * to a database the fixture has let go.
 */
#include "accountingdb.h"

#include "testdb.h"

#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <stdexcept>

namespace orl::test {

namespace {

// Kept apart from the program's own connection names, so both can be open on the same database and
// removed one by one.
const QString kConnection = QStringLiteral("orl-test-accounting");

// clang-format off
const char *const kTables[] = {
    "create table company (comp_name varchar(50), comp_boss varchar(20) default 'x')",
    "create table cuery (comp varchar(50), cuery_no varchar(10), cuery_num double precision, cuery_for varchar(20),"
    " cuery_memo varchar(20) default 'x')",
    "create table nosetup (comp varchar(50), no_type varchar(10), no_mark varchar(10), no_date varchar(10),"
    " no_num integer, no_memo varchar(20) default 'x')",
    "create table finset1 (comp varchar(50), fmc01c varchar(10), fmc02c varchar(30), fmc03c varchar(60),"
    " fmc04c varchar(1), fmc05c varchar(30), fmc06c varchar(30), fmc07c varchar(30), fmc08f double precision,"
    " fmc_keep varchar(20) default 'x')",
    "create table fincm (comp varchar(50) not null, finm_no varchar(20) not null, finm_dat varchar(10),"
    " finm_dat2 varchar(10), finm_type varchar(20), finm_pre varchar(100), finm_cur varchar(10),"
    " finm_num double precision, finm_for varchar(20), finm_user varchar(50), finm_dcou integer,"
    " finm_deb double precision, finm_ccou integer, finm_cre double precision, finm_memo1 varchar(255),"
    " finm_memo2 varchar(255), finm_memo3 varchar(255), finm_temp varchar(50), finm_post varchar(1) default 'N')",
    "create table fincd (comp varchar(50) not null, find_no varchar(20) not null, find_sn integer,"
    " find_dat varchar(10), find_mon varchar(7), find_acc varchar(30), find_acct varchar(4), find_name varchar(30),"
    " find_cur varchar(10), find_num double precision, find_for varchar(20), find_dec double precision,"
    " find_tdec double precision, find_cre double precision, find_tcre double precision, find_obj1 varchar(10),"
    " find_obj varchar(50), find_orgn varchar(50), find_pre varchar(100), find_dep varchar(20),"
    " find_temp varchar(50), find_post varchar(1) default 'N')",
};

// Balanced settings: each kind's debits and credits come to the same total.
const char *const kSettings[][4] = {
    {"S3", "0001", "D", "1123"}, {"S3", "0002", "C", "4111"}, {"S3", "0003", "C", "2171"},
    {"S2", "0001", "D", "1123"}, {"S2", "0002", "C", "4112"},
    {"S1", "0001", "D", "1111"}, {"S1", "0002", "C", "1123"},
    {"O2", "000006", "C", "1123"}, {"O2", "000200", "D", "1111"}, {"O2", "000100", "D", "1121"},
    {"O2", "000005", "D", "6112"},
    {"B1", "0001", "D", "1111"}, {"B1", "0002", "C", "2131"},
};
// clang-format on

[[noreturn]] void fail(const QString &what)
{
    // Turns every setup failure into a std::runtime_error, so a constructor that cannot finish
    // throws instead of leaving half a database behind a live object.
    throw std::runtime_error(what.toStdString());
}

} // namespace

AccountingDatabase::AccountingDatabase(const QString &folder)
    : m_folder(folder)
{
    if (usingPostgres()) {
        // The process id in the name keeps test processes running side by side on one server from
        // sharing a database.
        m_pgDatabase = QStringLiteral("orl_acct_%1").arg(QCoreApplication::applicationPid());
        // Clears a database of the same name left by an earlier process with the same id, so the
        // create below does not fail.
        pgAdminExec(QStringLiteral("drop database if exists %1").arg(m_pgDatabase));
        // PostgreSQL only accepts an encoding other than template1's when the copy is made from
        // template0.
        pgAdminExec(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(m_pgDatabase));
        openPgDatabase(kConnection, m_pgDatabase);
    } else {
        // SQLite creates the file but not its folder, so acct must exist before open().
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("acct")));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("acct/basedb.db")));
        // Waits up to 10000 ms on a locked file, which lets the program's connection and this one
        // write to the same file in turn instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            fail(db.lastError().text());
    }
    try {
        for (const char *sql : kTables)
            exec(db(), QString::fromLatin1(sql));
    } catch (const DbError &e) {
        // exec() reports SQL failures as DbError; its message is passed on through fail().
        fail(e.message());
    }
}

AccountingDatabase::~AccountingDatabase()
{
    // The program's accounting connection goes with the database it was opened on.
    const QString program = QLatin1String(TDataModule1::kAccounting);
    // The program may never have opened its accounting connection, so it is only closed and
    // removed when it exists.
    if (QSqlDatabase::contains(program)) {
        QSqlDatabase::database(program, false).close();
        QSqlDatabase::removeDatabase(program);
    }
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
}

QSqlDatabase AccountingDatabase::db() const
{
    // The false keeps this from reopening the connection; it is already open after the
    // constructor.
    return QSqlDatabase::database(kConnection, false);
}

QString AccountingDatabase::linkLine() const
{
    if (usingPostgres())
        return QStringLiteral("3,%1,%2,%3,%4,,,%5,,")
            .arg(pgParam(QStringLiteral("host"), QStringLiteral("127.0.0.1")), m_pgDatabase,
                 pgParam(QStringLiteral("user"), QStringLiteral("postgres")), pgParam(QStringLiteral("password")),
                 pgParam(QStringLiteral("port"), QStringLiteral("5432")));
    // With m_folder "/tmp/t" this gives "2,,,,,,/tmp/t/acct/,,,", the folder with a trailing slash
    // in the seventh field.
    return QStringLiteral("2,,,,,,%1/,,,").arg(QDir(m_folder).filePath(QStringLiteral("acct")));
}

void AccountingDatabase::writeLinkFile(const QString &programFolder, const QString &fileName) const
{
    QFile f(QDir(programFolder).filePath(fileName));
    // Truncate replaces any earlier link file, so it holds just this one line.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(f.errorString());
    f.write(linkLine().toUtf8() + '\n');
}

void AccountingDatabase::seed() const
{
    const QString comp = initialCompanyName();
    // Three company rows; only comp gets a currency and settings rows below.
    exec(db(), QStringLiteral("insert into company (comp_name) values (?), (?), (?)"),
         {comp, QStringLiteral("分公司"), QString()});
    exec(db(), QStringLiteral("insert into cuery (comp, cuery_no, cuery_num, cuery_for) values (?, ?, ?, ?)"),
         {comp, QStringLiteral("NT"), 1.0, QStringLiteral("新台幣")});
    // Each row is kind, code, side, account, the order addSetting takes; S3, for one, has one
    // debit against two credits.
    for (const auto &s : kSettings)
        addSetting(comp, QString::fromLatin1(s[0]), QString::fromLatin1(s[1]), QString::fromLatin1(s[2]),
                   QString::fromLatin1(s[3]));
}

void AccountingDatabase::addSetting(const QString &comp, const QString &kind, const QString &code, const QString &side,
                                    const QString &account) const
{
    // {"S1","0001","D","1111"} is stored as fmc01c S1, fmc02c 1111, fmc04c D, fmc05c 科目1111,
    // fmc07c 0001; the other columns keep their defaults or stay null.
    exec(db(),
         QStringLiteral("insert into finset1 (comp, fmc01c, fmc02c, fmc04c, fmc05c, fmc07c) values (?, ?, ?, ?, ?, ?)"),
         {comp, kind, account, side, QStringLiteral("科目") + account, code});
}

} // namespace orl::test
