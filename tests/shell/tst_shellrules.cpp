/*
 * Checks the company rules the shell relies on. ensureCompanyBasics fills in an account, admin's
 * A02 rights and a store for a company only where they are lacking. deleteCompany refuses a
 * company that still has members, also when another connection adds one during the delete.
 * protectedRightRefusal and operatorDeleteRefusal guard admin's use and save of A02 and admin's
 * account. Database tests start from ORL_FRESH_DB and use the connection named CUSConnection1,
 * while the rights test calls the two refusal functions alone.
 */
#include "core/datamodule.h"
#include "core/linksettings.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "shell/shellrules.h"
#include "support/rows.h"
#include "support/testdb.h"

#include <QtTest>
#include <chrono>
#include <future>
#include <thread>

using namespace orl;

class TestShellRules : public QObject
{
    Q_OBJECT

private slots:
    void basicsOnlyWhenMissing_data();
    void basicsOnlyWhenMissing();
    void memberAddedBeforeTheDelete();
    void memberAddedWhileDeleting();
    void protectedRights_data();
    void protectedRights();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    // Each row comes back as one string with its columns joined by '|' and a null as empty, as the
    // expected rows such as admin|G01|||| show.
    static QStringList stored(const QString &sql, const QVariantList &values = {})
    {
        return orl::test::stored(db(), sql, values);
    }
    static void addCompany(const QString &name)
    {
        // The name is stored as both comp_name and comp_title.
        exec(db(), "insert into company (comp_name, comp_title) values (?, ?)", {name, name});
    }
};

void TestShellRules::basicsOnlyWhenMissing_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QStringList>("rights"); // user, program and the flags 使用 新增 存檔 刪除
    QTest::addColumn<QStringList>("stores");
    QTest::newRow("nothing") << QStringList{} << QStringList{"admin"} << QStringList{"admin|A02|Y|Y|Y|Y"}
                             << QStringList{"總倉"};
    // Existing rows are kept: admin's G01 row keeps its empty flags and A02 is added beside it.
    // The store 倉庫 means no default store is added.
    QTest::newRow("admin deleted, rights kept")
        << QStringList{"insert into acctright (comp, user_no, u_prog) values ('分校', 'admin', 'G01')",
                       "insert into store (comp, store_no) values ('分校', '倉庫')"}
        << QStringList{"admin"} << QStringList{"admin|A02|Y|Y|Y|Y", "admin|G01||||"} << QStringList{"倉庫"};
    // Any existing account is enough for no admin account to be added, yet admin's A02 rights and
    // the default store are still added.
    QTest::newRow("other operator only")
        << QStringList{"insert into account (comp, user_no, user_name) values ('分校', 'amy', 'Amy')"}
        << QStringList{"amy"} << QStringList{"admin|A02|Y|Y|Y|Y"} << QStringList{"總倉"};
    // Existing Y N Y N flags on A02 are left as they are.
    QTest::newRow("everything there")
        << QStringList{"insert into account (comp, user_no, user_name, user_pas) values ('分校', 'admin', 'x', 'h')",
                       "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_save, u_delete)"
                       " values ('分校', 'admin', 'A02', 'Y', 'N', 'Y', 'N')",
                       "insert into store (comp, store_no) values ('分校', '總倉')"}
        << QStringList{"admin"} << QStringList{"admin|A02|Y|N|Y|N"} << QStringList{"總倉"};
    // Someone took admin's use and save of the rights window: the save gives them back, nothing else.
    QTest::newRow("rights administration taken")
        << QStringList{"insert into account (comp, user_no, user_name) values ('分校', 'admin', 'x')",
                       "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_save, u_delete)"
                       " values ('分校', 'admin', 'A02', 'N', 'N', 'N', 'N')",
                       "insert into store (comp, store_no) values ('分校', '總倉')"}
        << QStringList{"admin"} << QStringList{"admin|A02|Y|N|Y|N"} << QStringList{"總倉"};
}

void TestShellRules::basicsOnlyWhenMissing()
{
    QFETCH(QStringList, setup);
    ORL_FRESH_DB(fresh);
    addCompany("分校");
    for (const QString &sql : setup)
        exec(db(), sql);
    // Called twice, so the second call must add nothing and each expected list holds no duplicate.
    ensureCompanyBasics(db(), "分校");
    ensureCompanyBasics(db(), "分校");
    QTEST(stored("select user_no from account where comp = '分校' order by user_no"), "accounts");
    QTEST(stored("select user_no, u_prog, u_view, u_add, u_save, u_delete from acctright where comp = '分校'"
                 " order by u_prog"),
          "rights");
    QTEST(stored("select store_no from store where comp = '分校'"), "stores");
    // The other company is not touched.
    QCOMPARE(stored("select count(*) from store where comp = ?", {initialCompanyName()}), QStringList{"1"});
}

// The window checked and found nothing; another workstation adds a member before the operator
// confirms: the delete checks again and removes nothing.
void TestShellRules::memberAddedBeforeTheDelete()
{
    ORL_FRESH_DB(fresh);
    addCompany("分校");
    ensureCompanyBasics(db(), "分校");
    // The pre-check the window makes finds nothing to refuse.
    QCOMPARE(companyDeleteRefusal(db(), "分校", initialCompanyName()), QString());
    // A second connection, acting as another workstation, adds a member after that check.
    QSqlDatabase other = fresh->otherConnection("other");
    exec(other, "insert into custom (comp, cus_no, cus_name) values ('分校', 'A001', '王小明')");
    // deleteCompany checks again and refuses, leaving company, account and store at one row each.
    QCOMPARE(deleteCompany(db(), "分校", initialCompanyName()), QString("此公司尚有會員資料, 不可刪除!"));
    QCOMPARE(stored("select count(*) from company where comp_name = '分校'"), QStringList{"1"});
    QCOMPARE(stored("select count(*) from account where comp = '分校'"), QStringList{"1"});
    QCOMPARE(stored("select count(*) from store where comp = '分校'"), QStringList{"1"});
}

// Another workstation is in the middle of adding a member while the company is deleted: the
// delete waits for it and then refuses; the member never belongs to a company that is gone.
void TestShellRules::memberAddedWhileDeleting()
{
    ORL_FRESH_DB(fresh);
    addCompany("分校");
    ensureCompanyBasics(db(), "分校");
    // The thread opens its own connection from the same settings, since a Qt SQL connection may
    // only be used in the thread that made it.
    const LinkSettings settings = *parseLinkLine(fresh->linkLine()).settings;
    const QString folder = fresh->folder();
    std::promise<void> inserted;
    std::future<void> ready = inserted.get_future();
    QString failure;
    std::thread workstation([&] {
        const QString name = QStringLiteral("workstation");
        // signalled keeps set_value to a single call: a second call would throw, and a missing one
        // would leave the main thread waiting forever.
        bool signalled = false;
        try {
            if (!openConnection(name, settings, folder, &failure))
                throw std::runtime_error("no connection");
            QSqlDatabase other = QSqlDatabase::database(name, false);
            TransactionGuard guard(other);
            // The insert stays uncommitted while the promise releases the main thread; the 300 ms
            // sleep keeps it open so the delete meets it before the commit.
            exec(other, "insert into custom (comp, cus_no, cus_name) values ('分校', 'A001', '王小明')");
            signalled = true;
            inserted.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            guard.commit();
        } catch (const std::exception &e) {
            failure += QString::fromUtf8(e.what());
            if (!signalled)
                inserted.set_value();
        }
        // The connection is closed and removed inside the thread that opened it.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    });
    // Waits until the uncommitted insert exists, or until the thread failed before it.
    ready.wait();
    QString refusal;
    // A refusal may come back as the return value or as a DbError; either message is compared.
    try {
        refusal = deleteCompany(db(), "分校", initialCompanyName());
    } catch (const DbError &e) {
        refusal = e.message();
    }
    // Joined before the checks so failure holds everything the thread wrote.
    workstation.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(refusal, QString("此公司尚有會員資料, 不可刪除!"));
    // No member row may name a company that no longer exists.
    QCOMPARE(stored("select count(*) from custom c where not exists"
                    " (select 1 from company where comp_name = c.comp)"),
             QStringList{"0"});
}

void TestShellRules::protectedRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("field"); // empty: the row is deleted
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("admin loses use") << "admin"
                                     << "A02"
                                     << "u_view"
                                     << "N" << true;
    QTest::newRow("admin loses save") << "admin"
                                      << "A02"
                                      << "u_save"
                                      << "N" << true;
    QTest::newRow("admin's row deleted") << "admin"
                                         << "A02"
                                         << ""
                                         << "" << true;
    // Only u_view and u_save of admin's A02 row, or the whole row, are protected. Losing add,
    // regaining use, other programs and other operators all pass.
    QTest::newRow("admin may lose adding") << "admin"
                                           << "A02"
                                           << "u_add"
                                           << "N" << false;
    QTest::newRow("admin gets use back") << "admin"
                                         << "A02"
                                         << "u_view"
                                         << "Y" << false;
    QTest::newRow("admin, another program") << "admin"
                                            << "G01"
                                            << "u_view"
                                            << "N" << false;
    QTest::newRow("another operator") << "amy"
                                      << "A02"
                                      << ""
                                      << "" << false;
}

void TestShellRules::protectedRights()
{
    QFETCH(QString, user);
    QFETCH(QString, program);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QCOMPARE(!protectedRightRefusal(user, program, field, value).isEmpty(), refused);
    // operatorDeleteRefusal is checked in every row and refuses only admin, whatever program or
    // field the row names.
    QCOMPARE(!operatorDeleteRefusal(user).isEmpty(), user == "admin");
}

QTEST_MAIN(TestShellRules)
#include "tst_shellrules.moc"
