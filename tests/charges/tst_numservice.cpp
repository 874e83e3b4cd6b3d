/*
 * Exercises service documents from three sides: the charging window Tnumservice driven through its
 * buttons and fields, the totalling and saving functions called directly on Dataset-backed
 * documents, and edits made at the same time through second connections or threads on the same
 * prepayments. Private helpers insert items and prepayments, enter a new document through the
 * window, load a prepayment through the Tshpre lookup and read a prepayment's stored balance.
 * invariantFaults audits every row of the company after each step of the randomized test, so any
 * run of saves, refusals, cancels and deletes must leave balances, totals, received sums and row
 * numbering consistent.
 */
#include "charges/charges.h"
#include "charges/tnumservice.h"
#include "core/migrations.h"
#include "core/prepayments.h"
#include "core/referencedata.h"
#include "core/services.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/opendocument.h"
#include "framework/shellservices.h"
#include "report/reportlayout.h"
#include "report/reportpreview.h"
#include "shell/launcher.h"
#include "support/rows.h"
#include "support/servicedocs.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>
#include <thread>

using namespace orl;
using namespace orl::test;

// The charging window driven as an operator would, the money rules of service documents called
// directly, and other operators working on the same prepayments through connections of their own.
class TestNumservice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void totals_data();
    void totals();
    void portionKeyFromSchema3();
    void enterAndPayWithPrepayment();
    void loadingPortions();
    void saveRefusalsStoreNothing();
    void deleteRefusedWhilePaid();
    void oneSequenceForBothKinds();
    void clashRenumbersEveryRow();
    void overdrawSequential();
    void overdrawTwoThreads();
    void portionsBelongToTheMember();
    void staleHeaderIsNotWritten();
    void handOffs();
    void formGolden();
    void randomSequenceKeepsInvariants();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    static void addItem(const QString &cat, const QString &name, qint64 price)
    {
        insertRow(db(), "service_list",
                  {{"comp", company()}, {"item_cat", cat}, {"item_name", name}, {"item_p", price}});
    }
    // par_ar and par_armon both start at the amount, so the whole of it is undrawn until a saved
    // document draws on it.
    static QString addPrepayment(const QString &no, const QString &member, qint64 amount)
    {
        insertRow(db(), "premoney",
                  {{"comp", company()},
                   {"par_no", no},
                   {"par_date", "2024/05/01"},
                   {"par_ip", member},
                   {"par_name", "會員" + member},
                   {"par_ar", amount},
                   {"par_armon", amount}});
        return no;
    }
    // A new document of the member on 2024/05/01 with lines of these amounts.
    static void enter(Tnumservice &w, const QString &member, const QList<qint64> &amounts, const QString &tax = "外加")
    {
        if (!w.isAdding())
            w.toolbarsbinsertClick();
        w.Button1Click();
        w.MonthCalendar1->pick(QDate(2024, 5, 1));
        typeAndLeave(w.DBEdit3, member);
        w.serviceQuery->setValue("ser_invtype", tax);
        for (qint64 a : amounts) {
            w.itemQuery->append();
            w.itemQuery->setValue("item_cat", "課程");
            w.itemQuery->setValue("item_name", QStringLiteral("項目%1").arg(a));
            w.itemQuery->setValue("item_p", a);
            w.itemQuery->post();
        }
        w.DBComboBox1Change();
    }
    // The lookup is given the document's current member from ser_ip along with the prepayment
    // number.
    static void load(Tnumservice &w, const QString &parNo)
    {
        Tshpre lookup(nullptr, LookupArgs{{}, parNo, w.serviceQuery->text("ser_ip"), {}, {}});
        lookup.BitBtn2Click();
        w.prepaymentPicked(lookup);
    }
    // Reads par_armon from the database, so it shows only what saves have committed, not what a
    // window has loaded.
    static qint64 balance(const QString &parNo)
    {
        return scalar(db(), "select par_armon from premoney where comp = ? and par_no = ?", {company(), parNo})
            .toLongLong();
    }
    static QStringList invariantFaults(const QSqlDatabase &on);
};

void TestNumservice::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    windowRights() = RightsFlags{true, true, true, true, true, true};
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

// Undoes what handOffs installs: the openModule hook, which captures a launcher local to that
// test, and the numservice entry in modules().
void TestNumservice::cleanup()
{
    shellServices().openModule = nullptr;
    modules().remove("numservice");
}

void TestNumservice::totals_data()
{
    // The rows agree with a tax of five percent rounded half away from zero: 外加 adds it, 210 →
    // 10.5 → 11, 30 → 1.5 → 2, −10 → −0.5 → −1; 內含 takes it out of the sum, 210 = 200 + 10, −21 =
    // −20 + −1, and a sum of 1 keeps no tax.
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<qint64>>("expected"); // net, tax, gross
    QTest::newRow("210 外加") << qint64(210) << "外加" << QList<qint64>{210, 11, 221};
    QTest::newRow("210 內含") << qint64(210) << "內含" << QList<qint64>{200, 10, 210};
    QTest::newRow("210 免稅") << qint64(210) << "免稅" << QList<qint64>{210, 0, 210};
    QTest::newRow("1 內含") << qint64(1) << "內含" << QList<qint64>{1, 0, 1};
    QTest::newRow("30 外加") << qint64(30) << "外加" << QList<qint64>{30, 2, 32};
    QTest::newRow("-10 外加") << qint64(-10) << "外加" << QList<qint64>{-10, -1, -11};
    // 免開, like 免稅, passes the sum through with no tax.
    QTest::newRow("免開") << qint64(999) << "免開" << QList<qint64>{999, 0, 999};
    QTest::newRow("-21 內含") << qint64(-21) << "內含" << QList<qint64>{-20, -1, -21};
}

void TestNumservice::totals()
{
    QFETCH(qint64, sum);
    QFETCH(QString, kind);
    QFETCH(QList<qint64>, expected);
    const ServiceTotals t = serviceTotals(sum, kind);
    QCOMPARE((QList<qint64>{t.net, t.tax, t.gross}), expected);
}

void TestNumservice::portionKeyFromSchema3()
{
    // A second identical service_par row must throw DbError, showing a unique key on the portion
    // rows.
    ORL_FRESH_DB(fresh);
    const auto add = [&] {
        insertRow(db(), "service_par", {{"comp", company()}, {"ser_no", "R1"}, {"par_no", "P1"}, {"par_mon", 5}});
    };
    add();
    QVERIFY_THROWS_EXCEPTION(DbError, add());
    // A database of version 2 has no such key; the upgrade adds it and keeps the rows.
    rewindSchema(db(), 2);
    // Inserted while the key is absent, with another prepayment number, so the upgrade has a row
    // to keep.
    insertRow(db(), "service_par", {{"comp", company()}, {"ser_no", "R1"}, {"par_no", "P2"}, {"par_mon", 7}});
    ensureSchema(db(), SchemaSet::Membership);
    QCOMPARE(storedSchemaVersion(db()), currentSchemaVersion());
    // 5 + 7 = 12 shows both rows survived the upgrade, after which the key refuses duplicates
    // again.
    QCOMPARE(scalar(db(), "select sum(par_mon) from service_par").toInt(), 12);
    QVERIFY_THROWS_EXCEPTION(DbError, add());
}

// The whole round: items, tax, a prepayment, a receipt, giving it all back and deleting.
void TestNumservice::enterAndPayWithPrepayment()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addItem("課程", "素描", 100);
    addItem("課程", "水彩", 110);
    addPrepayment("P24050101", "M001", 100);
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    QVERIFY(w.isAdding()); // an empty list starts a document
    w.Button1Click();
    w.MonthCalendar1->pick(QDate(2024, 5, 1));
    QCOMPARE(w.number(), QString("R24050101"));
    typeAndLeave(w.DBEdit3, "M001");
    QCOMPARE(w.serviceQuery->text("ser_att"), QString("陳怡君"));
    std::unique_ptr<Tsbase> items(createLookup("Tshsitem2"));
    items->BitBtn2Click();
    items->DBGrid1CellClick(0);
    // Grid rows 0 and 1 pick both items, giving two lines.
    items->DBGrid1CellClick(1);
    w.itemsPicked(*items);
    QCOMPARE(stored(db(), "select 1"), QStringList{"1"});
    QCOMPARE(w.itemQuery->recordCount(), 2);
    // A line's item sets its amount from the charge item; none matching empties it.
    w.itemQuery->first();
    w.itemQuery->setValue("item_name", "水彩");
    QCOMPARE(w.itemQuery->text("item_p"), QString("110"));
    w.itemQuery->setValue("item_name", "沒有的");
    QVERIFY(w.itemQuery->value("item_p").isNull());
    w.itemQuery->setValue("item_name", "素描");
    w.itemQuery->post();
    // Sorted so the comparison does not depend on the order the names are offered in.
    QStringList offered = w.itemsOfLine();
    offered.sort();
    QCOMPARE(offered, (QStringList{"水彩", "素描"}));
    w.serviceQuery->setValue("ser_invtype", "外加");
    w.DBComboBox1Change();
    QCOMPARE(stored(db(), "select 1"), QStringList{"1"});
    // 100 + 110 = 210, with 外加 tax of 11, makes 221.
    QCOMPARE((QStringList{w.serviceQuery->text("ser_sum"), w.serviceQuery->text("ser_text"),
                          w.serviceQuery->text("ser_total")}),
             (QStringList{"210", "11", "221"}));
    // The prepayment holds 100 and 221 is due, so the whole 100 is taken.
    load(w, "P24050101");
    QCOMPARE(w.parQuery->text("par_mon"), QString("100"));
    // More than the balance is refused as typed.
    w.parQuery->setValue("par_mon", 150);
    QCOMPARE(dialogs.lastText(), QString("取用金額不得大於預收餘額!"));
    QCOMPARE(w.parQuery->text("par_mon"), QString("100"));
    dialogs.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // 221 total, 100 received through the prepayment, 121 still due; the prepayment's balance
    // drops to 0 once the save commits.
    QCOMPARE(stored("select ser_no, ser_total, ser_re, ser_ar from service_m"), QStringList{"R24050101|221|100|121"});
    QCOMPARE(balance("P24050101"), 0);

    w.Button7Click();
    // The new receipt offers the 121 still due.
    QCOMPARE(w.arQuery->text("ser_num"), QString("121"));
    w.toolbarsbpostClick();
    QCOMPARE(stored("select ser_re, ser_ar from service_m"), QStringList{"221|0"});
    QCOMPARE(stored("select sn, ser_num, ser_type from service_ar"), QStringList{"01|121|銷售"});
    QCOMPARE(stored("select sn, item_name, item_p from service_item order by sn"),
             (QStringList{"01|素描|100", "02|水彩|110"}));

    // Given back: the portion zeroed, the receipt deleted; the balance returns.
    w.Button9Click();
    w.Button8Click();
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // Zeroing the portion returns its 100 and removes its service_par row; with the receipt also
    // gone, nothing counts as received.
    QCOMPARE(balance("P24050101"), 100);
    QCOMPARE(stored("select count(*) from service_par"), QStringList{"0"});
    QCOMPARE(stored("select ser_re, ser_ar from service_m"), QStringList{"0|221"});
    // The delete asks for confirmation, so the yes answer is queued before the click.
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"0"});
    QCOMPARE(stored("select count(*) from service_item"), QStringList{"0"});
}

void TestNumservice::loadingPortions()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addPrepayment("P24050101", "M001", 500);
    addPrepayment("P24050102", "M001", 200);
    // prepaymentPortion takes the lesser of balance and due, and nothing when due is negative: 500
    // against 300 gives 300, 200 against 300 gives 200, 200 against −5 gives 0.
    QCOMPARE(prepaymentPortion(500, 300), 300);
    QCOMPARE(prepaymentPortion(200, 300), 200);
    QCOMPARE(prepaymentPortion(200, -5), 0);
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {300}, "免稅");
    load(w, "P24050101");
    QCOMPARE(w.parQuery->text("par_mon"), QString("300"));
    load(w, "P24050101"); // again: nothing
    QCOMPARE(w.parQuery->recordCount(), 1);
    // Nothing is due any more, whatever the totals shown say: the second one takes nothing.
    w.serviceQuery->setValue("ser_ar", 600);
    load(w, "P24050102");
    QCOMPARE(w.parQuery->recordCount(), 2);
    QCOMPARE(w.parQuery->text("par_mon"), QString("0"));
    QCOMPARE(w.parQuery->text("par_armon"), QString("200"));
    // 500 typed as taken from 300 due: refused, nothing stored.
    w.parQuery->setValue("par_mon", 200);
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("收款金額不得大於未收金額!"));
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"0"});
    QCOMPARE(balance("P24050102"), 200);
}

void TestNumservice::saveRefusalsStoreNothing()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    // An empty member fails the save's required check before anything is stored.
    enter(w, "", {100});
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("客戶及單據編號不可以為空!"));
    // An unknown member is refused as it is typed, before any save.
    typeAndLeave(w.DBEdit3, "M999");
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    typeAndLeave(w.DBEdit3, "M001");
    w.Button7Click();
    w.arQuery->setValue("ser_num", 200); // 105 due
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("收款金額不得大於未收金額!"));
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"0"});
    QCOMPARE(stored("select count(*) from service_ar"), QStringList{"0"});
    QVERIFY(w.isAdding());
    // A line without a category goes with the totals; a receipt of 0 goes too.
    w.arQuery->setValue("ser_num", 0);
    w.itemQuery->append();
    w.itemQuery->setValue("item_p", 50);
    dialogs.clear();
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // The category-less 50 line is left out: 100 with 外加 tax of 5 stays 105, one line is stored
    // and the zero receipt is not stored.
    QCOMPARE(stored("select ser_total, ser_re, ser_ar from service_m"), QStringList{"105|0|105"});
    QCOMPARE(stored("select count(*) from service_item"), QStringList{"1"});
    QCOMPARE(stored("select count(*) from service_ar"), QStringList{"0"});
}

void TestNumservice::deleteRefusedWhilePaid()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {100});
    w.toolbarsbpostClick();
    // A receipt another operator saved meanwhile is counted inside the delete.
    insertRow(fresh->otherConnection("other"), "service_ar",
              {{"comp", company()}, {"ser_no", w.number()}, {"ser_type", "銷售"}, {"ser_num", 5}, {"sn", "01"}});
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    // The lines are still stored, so the refused delete removed nothing.
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可刪除!"));
    QCOMPARE(stored("select count(*) from service_item"), QStringList{"1"});
    // With the receipt gone, the same delete goes through and takes the lines with it.
    exec(db(), "delete from service_ar");
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"0"});
    QCOMPARE(stored("select count(*) from service_item"), QStringList{"0"});
}

void TestNumservice::oneSequenceForBothKinds()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {100});
    w.toolbarsbpostClick();
    QCOMPARE(w.number(), QString("R24050101"));
    // An enrolment of the same day, saved through the same rules with its own lines.
    Dataset head(db(), "service_m"), lines(db(), "student_class"), ar(db(), "service_ar"), par(db(), "service_par");
    head.open("select * from service_m where 1 = 0");
    for (Dataset *d : {&lines, &ar, &par})
        d->open(QStringLiteral("select * from %1 where 1 = 0").arg(d->table()->name));
    head.append();
    head.setValue("comp", company());
    head.setValue("ser_type", "報名");
    head.setValue("ser_date", "2024/05/01");
    head.setValue("ser_ip", "M001");
    head.setValue("ser_invtype", "免稅");
    // calnonum gives the next number of the enrolment numbering rule for that day; the result
    // below shows it follows the charge just saved in one sequence.
    head.setValue("ser_no", calnonum(db(), numberingRule(DocumentKind::Enrolment), company(), "2024/05/01"));
    lines.append();
    lines.setValue("comp", company());
    lines.setValue("class_no", "C01");
    lines.setValue("class_p", 800);
    // The enrolment kind saves its lines into student_class rather than service_item.
    ServiceDocument doc{enrolmentKind(), head, lines, ar, par};
    // The test expects a false result from this save; the stored rows below show it went through
    // and gave the line sn 01.
    QVERIFY(!saveServiceDocument(company(), doc));
    QCOMPARE(stored("select ser_no, ser_type, ser_total from service_m order by ser_no"),
             (QStringList{"R24050101|銷售|105", "R24050102|報名|800"}));
    QCOMPARE(stored("select ser_no, ser_type, sn from student_class"), QStringList{"R24050102|報名|01"});
}

void TestNumservice::clashRenumbersEveryRow()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addPrepayment("P24050101", "M001", 50);
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {100, 200});
    load(w, "P24050101");
    w.DBComboBox1Change(); // the portion counts from the next totals on
    w.Button7Click();
    QCOMPARE(w.arQuery->text("ser_num"), QString("265"));
    QCOMPARE(w.number(), QString("R24050101"));
    // Another operator saved that number meanwhile.
    insertRow(fresh->otherConnection("other"), "service_m",
              {{"comp", company()}, {"ser_no", "R24050101"}, {"ser_type", "報名"}, {"ser_date", "2024/05/01"}});
    w.toolbarsbpostClick();
    // The save says it renumbered, moves to the next free number and writes that number on every
    // line, receipt and portion row.
    QCOMPARE(dialogs.lastText(), QString("單號重複自動續編!"));
    QCOMPARE(w.number(), QString("R24050102"));
    for (const char *table : {"service_item", "service_ar", "service_par"})
        QCOMPARE(stored(QStringLiteral("select distinct ser_no from %1").arg(QLatin1String(table))),
                 QStringList{"R24050102"});
    QCOMPARE(stored("select sn from service_item order by sn"), (QStringList{"01", "02"}));
    // Line numbering restarts at 01 under the new number, and the 50 portion still draws the
    // balance to 0.
    QCOMPARE(balance("P24050101"), 0);
}

void TestNumservice::overdrawSequential()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addPrepayment("P24050101", "M001", 500);
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {300}, "免稅");
    load(w, "P24050101"); // loaded at 500: takes 300
    {
        // A second window saves its own 300 first and is destroyed at the end of the block.
        Tnumservice other(nullptr, windowContext());
        enter(other, "M001", {300}, "免稅");
        load(other, "P24050101");
        other.toolbarsbpostClick();
    }
    QCOMPARE(balance("P24050101"), 200);
    dialogs.clear();
    w.toolbarsbpostClick();
    // The first window's 300 is now more than the 200 left; the refusal names the prepayment and
    // that amount, and only the other window's document is stored.
    QCOMPARE(dialogs.lastText(), overdrawMessage("P24050101", 200));
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"1"});
    QCOMPARE(balance("P24050101"), 200);
    // What is left can be taken.
    w.parQuery->setValue("par_mon", 200);
    w.toolbarsbpostClick();
    QCOMPARE(balance("P24050101"), 0);
    // A prepayment deleted meanwhile can't be drawn on.
    addPrepayment("P24050102", "M001", 50);
    w.toolbarsbinsertClick();
    typeAndLeave(w.DBEdit3, "M001");
    w.itemQuery->append();
    w.itemQuery->setValue("item_cat", "課程");
    w.itemQuery->setValue("item_p", 80);
    w.DBComboBox1Change();
    load(w, "P24050102");
    // Deleted after loading: the save finds nothing to draw on and refuses with 0, leaving the two
    // documents already saved.
    exec(db(), "delete from premoney where par_no = 'P24050102'");
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), overdrawMessage("P24050102", 0));
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"2"});
}

void TestNumservice::overdrawTwoThreads()
{
    ORL_FRESH_DB(fresh);
    addPrepayment("P24050101", "M001", 500);
    // Each takes 300 of the 500 in a document of its own, on its own connection at the same time.
    std::atomic<int> ready{0};
    QString outcome[2];
    // Declared before work so work can call it; it is assigned below, before either thread starts.
    std::function<void(QSqlDatabase, int)> work1;
    const auto work = [&](int i) {
        // A connection of the thread's own, to the same database.
        const QString name = QStringLiteral("worker%1").arg(i);
        {
            QSqlDatabase on = QSqlDatabase::cloneDatabase(QStringLiteral("CUSConnection1"), name);
            // Under SQLite the busy timeout makes the second writer wait for the lock rather than
            // fail at once.
            if (on.driverName() == QLatin1String("QSQLITE"))
                on.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (!on.open()) {
                outcome[i] = on.lastError().text();
                return;
            }
            work1(on, i);
        }
        QSqlDatabase::removeDatabase(name);
    };
    work1 = [&](QSqlDatabase on, int i) {
        Dataset head(on, "service_m"), lines(on, "service_item"), ar(on, "service_ar"), par(on, "service_par");
        try {
            head.open("select * from service_m where 1 = 0");
            for (Dataset *d : {&lines, &ar, &par})
                d->open(QStringLiteral("select * from %1 where 1 = 0").arg(d->table()->name));
            head.append();
            head.setValue("comp", company());
            head.setValue("ser_type", "銷售");
            head.setValue("ser_date", "2024/05/01");
            head.setValue("ser_ip", "M001");
            head.setValue("ser_invtype", "免稅");
            // Numbers 01 and 02 keep the two documents from clashing on their keys.
            head.setValue("ser_no", QStringLiteral("R2405010%1").arg(i + 1));
            lines.append();
            lines.setValue("item_cat", "課程");
            lines.setValue("item_p", 300);
            par.append();
            par.setValue("par_no", "P24050101");
            // Both load the balance as 500 and each takes 300, so only one can be allowed.
            par.setValue("par_armon", 500);
            par.setValue("par_mon", 300);
            ServiceDocument doc{chargeKind(), head, lines, ar, par};
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            // Whichever save commits first wins; the other must find the committed 200 and be
            // refused.
            saveServiceDocument(company(), doc);
            outcome[i] = "saved";
        } catch (const UserError &e) {
            outcome[i] = e.message();
        } catch (const std::exception &e) {
            outcome[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    // Sorted because which thread wins differs from run to run.
    QStringList got{outcome[0], outcome[1]};
    got.sort();
    QCOMPARE(got, (QStringList{"saved", overdrawMessage("P24050101", 200)}));
    QCOMPARE(balance("P24050101"), 200);
    // Only the winner's 300 portion is stored.
    QCOMPARE(stored("select sum(par_mon) from service_par"), QStringList{"300"});
}

void TestNumservice::portionsBelongToTheMember()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addMember(company(), "M002", "林志明");
    addPrepayment("P24050101", "M001", 500);
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {100}, "免稅");
    load(w, "P24050101");
    QCOMPARE(w.parQuery->recordCount(), 1);
    // Another member: the portions not saved go.
    typeAndLeave(w.DBEdit3, "M002");
    QCOMPARE(w.parQuery->recordCount(), 0);
    // One slipped in anyway is refused by the save.
    ServiceDocument doc = w.document();
    QVERIFY(loadPrepaymentPortion(doc, {{"par_no", "P24050101"}, {"par_ar", 500}, {"par_armon", 500}}));
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("預收款 P24050101 不是會員 M002 的預收款!"));
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"0"});
    // The refused save leaves the 500 balance whole.
    QCOMPARE(balance("P24050101"), 500);
}

void TestNumservice::staleHeaderIsNotWritten()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tnumservice first(nullptr, windowContext());
    enter(first, "M001", {100}, "免稅");
    first.toolbarsbpostClick();
    // The second window is given no document; the receipts below are taken on the stored one it
    // shows.
    Tnumservice second(nullptr, windowContext());
    // Both take a receipt of 60 of the 100; the second save finds the header changed.
    for (Tnumservice *w : {&first, &second}) {
        w->Button7Click();
        w->arQuery->setValue("ser_num", 60);
    }
    first.toolbarsbpostClick();
    dialogs.clear();
    second.toolbarsbpostClick();
    // The refusal names the document; only the first receipt's 60 is stored, leaving 40 due.
    QVERIFY(dialogs.lastText().contains("單據 R24050101"));
    QCOMPARE(stored("select ser_re, ser_ar from service_m"), QStringList{"60|40"});
    QCOMPARE(stored("select count(*) from service_ar"), QStringList{"1"});
    // A receipt with a voucher number asks the second confirmation when changed.
    exec(db(), "update service_ar set finc_no = 'V1'");
    first.toolbarsbcancelClick();
    first.arQuery->setValue("ser_num", 50);
    dialogs.clear();
    // Answering no to the 傳票確認 question keeps the stored receipt at 60.
    dialogs.answerNo();
    first.toolbarsbpostClick();
    QCOMPARE(dialogs.shown().back().title, QString("傳票確認"));
    QCOMPARE(stored("select ser_num from service_ar"), QStringList{"60"});
}

void TestNumservice::handOffs()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    QStringList numbers;
    {
        Tnumservice w(nullptr, windowContext());
        enter(w, "M001", {100});
        w.toolbarsbpostClick();
        numbers << w.number();
        enter(w, "M001", {200});
        w.toolbarsbpostClick();
        numbers << w.number();
    }
    // From here documents open through a launcher in an MDI area, as the shell does; cleanup
    // removes the hook again.
    registerChargesModules();
    QMdiArea area;
    ModuleLauncher launcher(&area, nullptr);
    shellServices().openModule = [&launcher](const QString &window, const QString &code, const QString &kind,
                                             const QString &document) {
        launcher.openModule(window, code, kind, true, true, document);
    };
    openServiceDocument(nullptr, "查詢單據", "銷售", numbers[0]);
    QCOMPARE(area.subWindowList().size(), 1);
    auto *w = qobject_cast<Tnumservice *>(area.subWindowList().front()->widget());
    QVERIFY(w);
    QCOMPARE(w->number(), numbers[0]);
    // Once shown, the handed document number is no longer kept in the window's context.
    QVERIFY(w->context().documentToOpen.isEmpty());
    // Open already: it moves to the handed document.
    openServiceDocument(nullptr, "查詢單據", "銷售", numbers[1]);
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(w->number(), numbers[1]);
    // With unsaved changes it stays and says so.
    w->serviceQuery->setValue("ser_memo", "改");
    openServiceDocument(nullptr, "查詢單據", "銷售", numbers[0]);
    QCOMPARE(w->number(), numbers[1]);
    QVERIFY(dialogs.lastText().contains("尚未存檔"));
    // Without the charging code's rights nothing opens.
    delete area.subWindowList().front();
    exec(db(), "delete from acctright where u_prog = 'G02'");
    openServiceDocument(nullptr, "查詢單據", "銷售", numbers[0]);
    QCOMPARE(dialogs.lastText(), QString("\n\r沒有權限!"));
    QCOMPARE(area.subWindowList().size(), 0);
}

void TestNumservice::formGolden()
{
    ORL_FRESH_DB(fresh);
    // The company header and member details are printed on the form, so the expected text depends
    // on these values.
    exec(db(),
         "update company set comp_title = '晨光藝術教育協會', comp_add = '臺北市大安區和平東路二段106號3樓', "
         "comp_tel = '02-2700-1234', comp_fax = '02-2700-5678', comp_web = 'www.chenguang.org.tw' "
         "where comp_name = ?",
         {company()});
    addMember(company(), "M001", "陳怡君", {{"cus_add", "臺北市信義區松仁路100號"}, {"cus_tel1", "0912-345-678"}});
    addPrepayment("P24050101", "M001", 100);
    ScriptedDialogs dialogs;
    Tnumservice w(nullptr, windowContext());
    enter(w, "M001", {100, 110});
    load(w, "P24050101");
    w.Button7Click();
    w.arQuery->setValue("ser_num", 50);
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    const ReportData data = w.serviceReportData(w.number());
    // Paid in money, taken from the prepayment and still due add up to the total (221).
    QCOMPARE(data.variable("ser_num").toInt(), 50);
    QCOMPARE(data.variable("par_mon").toInt(), 100);
    QCOMPARE(w.serviceQuery->text("ser_ar"), QString("71"));
    ReportTemplate t;
    QString error;
    QVERIFY2(t.load(QStringLiteral(ORLENTA_SOURCE_DIR "/rep/nservice1.fr3"), &error), qPrintable(error));
    LayoutOptions options;
    // A fixed time keeps any printed time stable in the dump.
    options.now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    options.programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    const QString dump = layoutReport(t, data, options).dump();
    const QString golden = QStringLiteral(ORLENTA_SOURCE_DIR "/tests/charges/golden/nservice1-form.txt");
    // With ORLENTA_UPDATE_GOLDEN set the dump is first written over the expected file, so the
    // comparison that follows passes with the new text.
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QFile f(golden);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
    }
    QFile f(golden);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(dump, QString::fromUtf8(f.readAll()));
    // The preview is built from the same data and must fit on one page.
    QWidget parent;
    TReportPreview *preview = showReport(&parent, "nservice1.fr3", data);
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 1);
}

// Collects one text per broken rule across the company, each prefixed through replaceInStrings on
// "^" with what it concerns, so an empty list means every rule holds. It checks prepayment
// balances, each document's totals and received sums, row numbering in the child tables, portions
// drawn on another member's prepayment, and child rows that are orphaned or empty.
QStringList TestNumservice::invariantFaults(const QSqlDatabase &on)
{
    QStringList faults;
    const QString c = company();
    // par_armon must equal par_ar less every portion drawn on it and never go below 0: 300 with
    // portions of 100 and 50 must show 150.
    faults << stored(on,
                     "select par_no from premoney p where comp = ? and (par_armon <> par_ar - (select "
                     "coalesce(sum(s.par_mon), 0) from service_par s where s.comp = p.comp and s.par_no = p.par_no) "
                     "or par_armon < 0)",
                     {c})
                  .replaceInStrings(QRegularExpression("^"), "balance ");
    QSqlQuery q = exec(on,
                       "select ser_no, ser_invtype, ser_sum, ser_text, ser_total, ser_re, ser_ar, ser_ip from "
                       "service_m where comp = ?",
                       {c});
    while (q.next()) {
        const QString no = q.value(0).toString();
        const qint64 lines =
            scalar(on, "select coalesce(sum(item_p), 0) from service_item where comp = ? and ser_no = ?", {c, no})
                .toLongLong();
        // Totals are made again from the stored lines with the stored tax kind and must match
        // ser_sum, ser_text and ser_total.
        const ServiceTotals t = serviceTotals(lines, q.value(1).toString());
        if (t.net != q.value(2).toLongLong() || t.tax != q.value(3).toLongLong() || t.gross != q.value(4).toLongLong())
            faults << no + ": totals";
        // received is receipts plus portions; ser_re must equal it and ser_ar must be ser_total −
        // received and not negative, as in 221 − (50 + 100) = 71.
        const qint64 received =
            scalar(on, "select coalesce(sum(ser_num), 0) from service_ar where comp = ? and ser_no = ?", {c, no})
                .toLongLong() +
            scalar(on, "select coalesce(sum(par_mon), 0) from service_par where comp = ? and ser_no = ?", {c, no})
                .toLongLong();
        if (received != q.value(5).toLongLong() || q.value(6).toLongLong() != q.value(4).toLongLong() - received ||
            q.value(6).toLongLong() < 0)
            faults << no + ": received";
        // Row numbers in each child table must run 01, 02, … with no gap.
        for (const char *table : {"service_item", "service_ar", "service_par"}) {
            const QStringList sn = stored(
                on, QStringLiteral("select sn from %1 where comp = ? and ser_no = ? order by sn").arg(table), {c, no});
            for (int i = 0; i < sn.size(); ++i)
                if (sn[i] != QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')))
                    faults << no + ": sn of " + table;
        }
        // A portion must draw on a prepayment whose par_ip is the document's own member.
        faults << stored(
                      on,
                      "select s.par_no from service_par s join premoney p on p.comp = s.comp and p.par_no = s.par_no "
                      "where s.comp = ? and s.ser_no = ? and p.par_ip <> ?",
                      {c, no, q.value(7)})
                      .replaceInStrings(QRegularExpression("^"), no + ": another member's ");
    }
    // Every child row needs its header; lines need a category, and receipts and portions a nonzero
    // amount.
    for (const char *sql :
         {"select ser_no from service_item s where comp = ? and (coalesce(item_cat, '') = '' or not exists "
          "(select 1 from service_m m where m.comp = s.comp and m.ser_no = s.ser_no))",
          "select ser_no from service_ar s where comp = ? and (coalesce(ser_num, 0) = 0 or not exists "
          "(select 1 from service_m m where m.comp = s.comp and m.ser_no = s.ser_no))",
          "select ser_no from service_par s where comp = ? and (coalesce(par_mon, 0) = 0 or not exists "
          "(select 1 from service_m m where m.comp = s.comp and m.ser_no = s.ser_no))"})
        faults << stored(on, QLatin1String(sql), {c}).replaceInStrings(QRegularExpression("^"), "loose row ");
    return faults;
}

void TestNumservice::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    const QStringList members{"M001", "M002"};
    for (const QString &m : members)
        addMember(company(), m, "會員" + m);
    for (int i = 1; i <= 4; ++i)
        addPrepayment(QStringLiteral("P2405010%1").arg(i), members[i % 2], 300);
    ScriptedDialogs dialogs;
    // Two operators, each with a window on a connection of its own.
    Tnumservice one(nullptr, windowContext());
    // The other operator's saves go through this second connection, outside the window's datasets.
    const QSqlDatabase other = fresh->otherConnection("CUSConnection1_other");
    // A fixed seed gives the same sequence every run, so a failing step can be replayed.
    QRandomGenerator rng(20240501);
    for (int step = 0; step < 70; ++step) {
        dialogs.clear();
        const QStringList docs = stored("select ser_no from service_m where comp = ?", {company()});
        // Until a document exists only case 0 can run; then bounded(6) picks 0 to 5, with 5
        // falling to default.
        const int what = docs.isEmpty() ? 0 : int(rng.bounded(6));
        Tnumservice &w = one;
        switch (what) {
        case 0: { // a new document, perhaps with a prepayment and a receipt
            // Line amounts are multiples of 10 from 0 to 190.
            enter(w, members[int(rng.bounded(2))], {qint64(10 * rng.bounded(20)), qint64(10 * rng.bounded(20))},
                  rng.bounded(2) ? "外加" : "內含");
            if (rng.bounded(2))
                load(w, QStringLiteral("P2405010%1").arg(1 + rng.bounded(4)));
            if (rng.bounded(2)) {
                w.Button7Click();
                w.arQuery->setValue("ser_num", qint64(rng.bounded(150)));
            }
            w.toolbarsbpostClick();
            // A refused save leaves the window adding; cancelling drops that unsaved document
            // before the next step.
            if (w.isAdding())
                w.toolbarsbcancelClick();
            break;
        }
        case 1: { // an edit of lines or tax kind
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            if (!w.itemQuery->isEmpty())
                w.itemQuery->setValue("item_p", qint64(10 * rng.bounded(30)));
            w.serviceQuery->setValue("ser_invtype", rng.bounded(2) ? "免稅" : "外加");
            w.DBComboBox1Change();
            w.toolbarsbpostClick();
            // Saved or refused, cancel leaves the window out of editing for the next step.
            w.toolbarsbcancelClick();
            break;
        }
        case 2: { // a receipt added or removed
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            if (!w.arQuery->isEmpty() && rng.bounded(2))
                w.Button8Click();
            else
                w.Button7Click();
            w.toolbarsbpostClick();
            w.toolbarsbcancelClick();
            break;
        }
        case 3: { // a portion zeroed or changed
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            if (w.parQuery->isEmpty()) {
                load(w, QStringLiteral("P2405010%1").arg(1 + rng.bounded(4)));
            } else if (rng.bounded(2)) {
                w.Button9Click();
            } else {
                w.parQuery->setValue("par_mon", qint64(rng.bounded(100)));
            }
            w.toolbarsbpostClick();
            w.toolbarsbcancelClick();
            break;
        }
        case 4: { // the other operator draws on a prepayment at the same time
            const QString parNo = QStringLiteral("P2405010%1").arg(1 + rng.bounded(4));
            // The amount passed ranges over multiples of 10 from 0 to 110.
            saveChargeElsewhere(other, company(), "2024/05/02", parNo, qint64(10 * rng.bounded(12)));
            break;
        }
        default: { // a delete, refused while paid
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            dialogs.answerYes();
            w.toolbarsbdeleteClick();
            break;
        }
        }
        // The audit runs after every step, refused or not, and a failure names the step and which
        // action it took.
        const QStringList faults = invariantFaults(db());
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what).arg(faults.join("; "))));
    }
}

QTEST_MAIN(TestNumservice)
#include "tst_numservice.moc"
