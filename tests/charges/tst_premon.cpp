/*
 * These tests drive the prepayment window Tpremon through its toolbar handlers, edit boxes and
 * lookup buttons as an operator would, and call the prepayment rules (savePrepayment,
 * deletePrepayment, lockPrepayment, rewritePrepaymentBalance) directly. Each test starts from a
 * fresh database, seeds members and rows, and captures every message box through ScriptedDialogs,
 * which also supplies queued answers. Usage rows that other operators would write go through a
 * second connection, so the window's loaded usage grid does not see them until it reloads. init
 * resets the session and grants all six rights before each test, and cleanup removes the module
 * hooks that openDocumentByKind installs. invariantFaults is the shared consistency check, and
 * randomSequenceKeepsInvariants runs it after each of 80 seeded random steps.
 */
#include "charges/charges.h"
#include "charges/tpremon.h"
#include "core/docnumber.h"
#include "core/prepayments.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "report/reportlayout.h"
#include "report/reportpreview.h"
#include "shell/launcher.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The prepayment window driven as an operator would, its money rules called directly, and the
// usage rows other operators write meanwhile through a second connection.
class TestPremon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbering_data();
    void numbering();
    void clashAtSaveRenumbersSilently();
    void saveRules();
    void balanceCountsUsageSavedElsewhere();
    void deleteCountsUsageInTheDatabase();
    void buttonTable_data();
    void buttonTable();
    void approveAndUnlock();
    void postedPrepaymentAsksTwice();
    void openDocumentByKind();
    void lookupsNumberBoxAndClerks();
    void statementGolden();
    void randomSequenceKeepsInvariants();

private:
    // The main connection that assertions read back through; rows written with
    // otherConnection("other") arrive from a separate connection.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // A usage row as the charging or enrolment window writes it.
    static void addUsage(const QSqlDatabase &on, const QString &parNo, const QString &serNo, const QString &type,
                         qint64 amount, const QString &memo = {})
    {
        // Every row gets the same date and sn "1"; callers tell rows apart by ser_no, and par_mon
        // is the amount taken from the prepayment par_no.
        insertRow(on, "service_par",
                  {{"comp", company()},
                   {"ser_no", serNo},
                   {"ser_type", type},
                   {"par_no", parNo},
                   {"par_mon", amount},
                   {"par_date", "2024/05/03"},
                   {"par_meno", memo},
                   {"sn", "1"}});
    }
    // Enters and saves a prepayment of the member; returns its number.
    static QString record(Tpremon &w, const QString &member, qint64 amount)
    {
        // A window over an empty list is already adding, so a new record is started only when it
        // is not. typeAndLeave on the member box runs the member check that fills the name; the
        // amount only needs typing. The number is read back after the save, so it reflects any
        // renumbering that happened at save time.
        if (!w.isAdding())
            w.toolbarsbinsertClick();
        typeAndLeave(w.DBEdit3, member);
        typeInto(w.DBEdit5, QString::number(amount));
        w.toolbarsbpostClick();
        return w.premonQuery->text("par_no");
    }
    static QStringList invariantFaults(const QString &comp);
};

void TestPremon::init()
{
    // Tests change the rights and the company, so every test restarts from the same session
    // values.
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    // All six rights are granted; saveRules and buttonTable lower some of them for their own
    // cases.
    windowRights() = RightsFlags{true, true, true, true, true, true};
    // The program folder points at the source tree, so report templates such as rep/premon1.fr3
    // are found.
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

void TestPremon::cleanup()
{
    // openDocumentByKind registers these two modules and an openModule hook that captures its own
    // launcher; removing them keeps later tests from reaching a destroyed launcher.
    for (const char *name : {"numservice", "service"})
        modules().remove(QLatin1String(name));
    shellServices().openModule = nullptr;
}

// Returns one message for each broken rule in the given company; an empty list means every rule
// holds.
QStringList TestPremon::invariantFaults(const QString &comp)
{
    QStringList faults;
    // The correlated subquery sums usage per number, and coalesce makes a prepayment with no usage
    // count 0 taken. For example, par_ar 500 with usage 120 and 80 must hold par_armon 300.
    QSqlQuery q = exec(db(),
                       "select p.par_no, p.par_ar, p.par_armon, (select coalesce(sum(s.par_mon), 0) from service_par s "
                       "where s.comp = p.comp and s.par_no = p.par_no) from premoney p where p.comp = ?",
                       {comp});
    // The year has one or two digits with no leading zero, followed by month 01–12, day 01–31 and
    // a two-digit sequence. For example, 2024-05-01 gives P24050101, and 2009-01-02 gives
    // P9010201.
    const QRegularExpression shape("^P[1-9][0-9]?(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])[0-9]{2}$");
    while (q.next()) {
        const QString no = q.value(0).toString();
        if (q.value(2).toLongLong() != q.value(1).toLongLong() - q.value(3).toLongLong())
            faults << no + ": par_armon is not par_ar less what was taken";
        if (!shape.match(no).hasMatch())
            faults << no + ": not P + day stem + two digits";
    }
    // Usage whose prepayment is gone; the "^" replacement prefixes each returned number with the
    // message.
    faults << stored(db(),
                     "select par_no from service_par s where comp = ? and not exists (select 1 from premoney p "
                     "where p.comp = s.comp and p.par_no = s.par_no)",
                     {comp})
                  .replaceInStrings(QRegularExpression("^"), "usage of a missing prepayment ");
    // The same number stored twice in one company; numbers of other companies are left out.
    faults << stored(db(), "select par_no from premoney where comp = ? group by par_no having count(*) > 1", {comp})
                  .replaceInStrings(QRegularExpression("^"), "number twice ");
    return faults;
}

void TestPremon::numbering_data()
{
    // The company part ends at the first colon, and the number is everything after it.
    QTest::addColumn<QStringList>("existing"); // "company:number"
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("expected");
    const QString own = initialCompanyName() + ":";
    QTest::newRow("first of the day") << QStringList{} << QDate(2024, 5, 1) << "P24050101";
    QTest::newRow("second of the day") << QStringList{own + "P24050101"} << QDate(2024, 5, 1) << "P24050102";
    // The next sequence is one past the highest of that day, not a count: with 01 and 09 stored,
    // the next is 10, not 03.
    QTest::newRow("tenth of the day") << QStringList{own + "P24050101", own + "P24050109"} << QDate(2024, 5, 1)
                                      << "P24050110";
    // 2009-01-02 gives the stem P90102; the stored P24050101 is on another day, so the sequence
    // starts at 01.
    QTest::newRow("one-digit year") << QStringList{own + "P24050101"} << QDate(2009, 1, 2) << "P9010201";
    // Numbers held by another company do not advance this company's sequence.
    QTest::newRow("another company's numbers")
        << QStringList{"分公司:P24050101", "分公司:P24050102"} << QDate(2024, 5, 1) << "P24050101";
}

void TestPremon::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(QDate, picked);
    QFETCH(QString, expected);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    // Seeded rows all carry the same date; only their company and number vary per case.
    for (const QString &e : existing)
        insertRow(db(), "premoney",
                  {{"comp", e.section(':', 0, 0)},
                   {"par_no", e.section(':', 1)},
                   {"par_date", "2024/05/01"},
                   {"par_ar", 100},
                   {"par_armon", 100},
                   {"par_ip", "M001"}});
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    if (!w.isAdding())
        w.toolbarsbinsertClick();
    // A new prepayment is dated today and numbered from today's stem, before any date is picked.
    QCOMPARE(w.premonQuery->text("par_date"), Session::today());
    QCOMPARE(w.premonQuery->text("par_no"), dayStem(w.numbering(), Session::today()) + "01");
    QVERIFY(w.Button1->isEnabled());
    // Picking a date in the calendar re-dates the record and renumbers it from the new day's stem.
    w.Button1Click();
    w.MonthCalendar1->pick(picked);
    QCOMPARE(w.premonQuery->text("par_date"), picked.toString("yyyy/MM/dd"));
    QCOMPARE(w.DBEdit2->text(), expected);
    typeAndLeave(w.DBEdit3, "M001");
    typeInto(w.DBEdit5, "500");
    w.toolbarsbpostClick();
    // Any dialog here means the save was refused; its text becomes the failure message.
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    QCOMPARE(scalar(db(), "select count(*) from premoney where comp = ? and par_no = ?", {company(), expected}).toInt(),
             1);
    QVERIFY(!w.Button1->isEnabled()); // the date of a saved prepayment stays
}

void TestPremon::clashAtSaveRenumbersSilently()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    QVERIFY(w.isAdding()); // an empty list starts a new prepayment at once
    const QString proposed = w.DBEdit2->text();
    // The second connection saves the proposed number first, as another operator would between
    // proposal and save.
    const QSqlDatabase other = fresh->otherConnection("other");
    insertRow(other, "premoney",
              {{"comp", company()},
               {"par_no", proposed},
               {"par_date", Session::today()},
               {"par_ar", 300},
               {"par_armon", 300},
               {"par_ip", "M001"}});
    typeAndLeave(w.DBEdit3, "M001");
    typeInto(w.DBEdit5, "500");
    // The save finds the number taken, moves to the next sequence and shows no message.
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // For example, a proposed P24050101 becomes P24050102.
    const QString renumbered = proposed.left(proposed.size() - 2) + "02";
    QCOMPARE(w.premonQuery->text("par_no"), renumbered);
    // Both rows survive, each with its own amount and a balance equal to that amount.
    QCOMPARE(stored("select par_no, par_ar, par_armon from premoney order by par_no"),
             QStringList({proposed + "|300|300", renumbered + "|500|500"}));
}

void TestPremon::saveRules()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君", {{"cus_tel1", "02-2345-6789"}});
    ScriptedDialogs dialogs;
    {
        // The add right is lowered only while this window is built, then restored so the next
        // window starts adding.
        windowRights().add = false;
        Tpremon none(nullptr, windowContext());
        QVERIFY(!none.isAdding()); // no right to add: nothing is started
        windowRights().add = true;
    }
    Tpremon w(nullptr, windowContext());
    QVERIFY(w.isAdding());
    // An empty save is refused with the data-error title.
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("會員編號及收款金額不可以為空!"));
    QCOMPARE(dialogs.shown().back().title, QString("資料錯誤"));
    typeAndLeave(w.DBEdit3, "M001");
    // A member alone is still refused, and the same message is shown.
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("會員編號及收款金額不可以為空!")); // the amount is missing
    QCOMPARE(w.premonQuery->text("par_name"), QString("陳怡君"));
    // Leaving the box with an unknown member is rejected at once, and the earlier accepted member
    // is kept.
    typeAndLeave(w.DBEdit3, "X999");
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    QCOMPARE(w.DBEdit3->text(), QString("M001")); // the accepted member stays
    typeInto(w.DBEdit5, "500");
    // The box is typed into but not left, so the member check runs only at save.
    typeInto(w.DBEdit3, "X998"); // typed, and saved before the box is left
    dialogs.clear();
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    // The refused save writes nothing and leaves the window adding.
    QCOMPARE(scalar(db(), "select count(*) from premoney").toInt(), 0);
    QVERIFY(w.isAdding());
    dialogs.clear();
    // This save stores M001, so the refused value does not persist.
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // The logged-in user name fills both par_user and rec_save, the save time is today, and the
    // balance starts equal to the amount.
    QCOMPARE(stored("select par_ip, par_name, par_ar, par_armon, par_user, rec_save, rec_savetime from premoney"),
             QStringList{"M001|陳怡君|500|500|王小明|王小明|" + Session::today()});
    // Once saved, the member of a prepayment can no longer be typed into.
    QVERIFY(w.DBEdit3->isReadOnly());
}

void TestPremon::balanceCountsUsageSavedElsewhere()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    const QString no = record(w, "M001", 500);
    QCOMPARE(w.DBEdit6->text(), QString("500"));
    // Two documents draw on it after the window loaded it; the window's grid doesn't know them yet.
    const QSqlDatabase other = fresh->otherConnection("other");
    addUsage(other, no, "R24050301", "銷售", 120, "美術班");
    addUsage(other, no, "R24050302", "報名", 80);
    // The grid was loaded before the two rows were written, so it shows none of them.
    QCOMPARE(w.serparQuery->recordCount(), 0);
    // Even a memo-only change saves the balance derived from the usage in the database: 500 − (120
    // + 80) = 300. The usage grid reloads as part of the save.
    w.premonQuery->setValue("par_memo", "學期預繳");
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    QCOMPARE(scalar(db(), "select par_armon from premoney").toLongLong(), 300);
    QCOMPARE(w.DBEdit6->text(), QString("300"));
    QCOMPARE(w.serparQuery->recordCount(), 2);
    QCOMPARE(prepaymentUsed(db(), company(), no), 200);

    // A lower amount re-derives the balance; below what was taken it goes negative, as it may.
    typeInto(w.DBEdit5, "150");
    w.toolbarsbpostClick();
    QCOMPARE(stored("select par_ar, par_armon from premoney"), QStringList{"150|-50"});
    QCOMPARE(prepaymentBalance(db(), company(), no), -50);

    // The rule on its own: a dataset loaded before a further draw still saves the full balance.
    Dataset ds(db(), "premoney");
    ds.open("select * from premoney where comp = ?", {company()});
    addUsage(other, no, "R24050303", "銷售", 50);
    ds.setValue("par_ar", 1000);
    QVERIFY(!savePrepayment(company(), ds));
    // 1000 − (120 + 80 + 50) = 750, taken from the database rather than from the dataset's loaded
    // row.
    QCOMPARE(ds.value("par_armon").toLongLong(), 750);
    QVERIFY(!ds.hasPendingUpdates());
    QCOMPARE(scalar(db(), "select par_armon from premoney").toLongLong(), 750);
}

void TestPremon::deleteCountsUsageInTheDatabase()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    const QString drawn = record(w, "M001", 500);
    const QString later = record(w, "M001", 300);
    const QSqlDatabase other = fresh->otherConnection("other");
    addUsage(other, drawn, "R24050301", "銷售", 120);
    // showPrepayment moves the window to the number and loads its usage grid, here with one row.
    QVERIFY(w.showPrepayment(drawn));
    QCOMPARE(w.serparQuery->recordCount(), 1);
    dialogs.clear();
    w.toolbarsbdeleteClick(); // shown usage refuses before asking
    QCOMPARE(dialogs.texts(), QStringList{"已經取用預收款不得刪除!"});

    QVERIFY(w.showPrepayment(later));
    // The window has already loaded this prepayment, so its grid shows no usage and the delete
    // goes as far as the confirmation question.
    addUsage(other, later, "R24050302", "報名", 80); // drawn after this window loaded it
    QCOMPARE(w.serparQuery->recordCount(), 0);
    dialogs.clear();
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    // After the yes answer, the check against the database refuses the delete, and the grid
    // reloads with that row.
    QCOMPARE(dialogs.texts(), QStringList({"確定要刪除嗎?", "已經取用預收款不得刪除!"}));
    QCOMPARE(scalar(db(), "select count(*) from premoney").toInt(), 2);
    QCOMPARE(w.serparQuery->recordCount(), 1); // the window now shows what refused it
    // The rule called on its own throws for a prepayment with usage.
    QVERIFY_THROWS_EXCEPTION(PrepaymentDrawn, deletePrepayment(db(), company(), drawn));

    // Once the document sets its portion to nothing, its row goes and the prepayment can be deleted.
    exec(other, "delete from service_par where par_no = ?", {later});
    w.toolbarSpeedButton2Click();
    dialogs.clear();
    dialogs.answerYes();
    // With the usage row gone, only the confirmation question is shown, and the row is deleted.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.texts(), QStringList{"確定要刪除嗎?"});
    QCOMPARE(stored("select par_no from premoney"), QStringList{drawn});
}

void TestPremon::buttonTable_data()
{
    QTest::addColumn<RightsFlags>("rights");
    QTest::addColumn<QString>("state");
    // For example, browsing "1100110" enables insert, delete, print and lock; approved "1000101"
    // leaves only insert, print and unlock.
    QTest::addColumn<QString>("enabled"); // insert delete post cancel print lock unlock, "1"/"0"
    const RightsFlags all{true, true, true, true, true, true};
    QTest::newRow("browsing") << all << "browse"
                              << "1100110";
    QTest::newRow("entering a new one") << all << "adding"
                                        << "0011000";
    QTest::newRow("editing") << all << "editing"
                             << "1111100";
    QTest::newRow("approved") << all << "approved"
                              << "1000101";
    QTest::newRow("no rights") << RightsFlags{} << "browse"
                               << "0000000";
    // Only the second flag is set here, and of the seven buttons only post and cancel are enabled
    // while editing.
    QTest::newRow("save right only, editing") << RightsFlags{false, true, false, false, false, false} << "editing"
                                              << "0011000";
}

void TestPremon::buttonTable()
{
    QFETCH(RightsFlags, rights);
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    {
        // Scoped so this window saves the record and is destroyed before the rights change; the
        // seed save always runs with every right.
        Tpremon first(nullptr, windowContext());
        record(first, "M001", 500);
    }
    // Approval is set straight in the database by filling rec_lock and rec_locktime.
    if (state == "approved")
        exec(db(), "update premoney set rec_lock = '王小明', rec_locktime = '2024/05/01'");
    windowRights() = rights;
    Tpremon w(nullptr, windowContext());
    if (state == "adding")
        w.toolbarsbinsertClick();
    // Editing is entered by typing a new amount into the loaded record.
    if (state == "editing")
        typeInto(w.DBEdit5, "600");
    const Tttoolbar *t = w.toolbar;
    QString got;
    // The button order must match the seven-digit string in the data column.
    for (const QAbstractButton *b :
         {t->sbinsert, t->sbdelete, t->sbpost, t->sbcancel, t->sbprint, t->sblock, t->sbunlock})
        got += b->isEnabled() ? '1' : '0';
    QCOMPARE(got, enabled);
    // The date and member buttons serve a new prepayment, the number lookup a saved one.
    QCOMPARE(w.Button1->isEnabled(), state == "adding");
    QCOMPARE(w.Button3->isEnabled(), state == "adding");
    QCOMPARE(w.Button2->isEnabled(), state != "adding");
}

void TestPremon::approveAndUnlock()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    record(w, "M001", 500);
    // Approving records the user name and today's date on the row.
    w.toolbarsblockClick();
    QCOMPARE(stored("select rec_lock, rec_locktime from premoney"), QStringList{"王小明|" + Session::today()});
    QVERIFY(!w.toolbar->sbpost->isEnabled());
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    typeInto(w.DBEdit5, "900"); // typed into an approved one: still not saved
    QVERIFY(!w.toolbar->sbpost->isEnabled());
    // Cancel drops the typed 900; the unlock then clears both lock fields, and the stored amount
    // stays 500.
    w.toolbarsbcancelClick();
    w.toolbarsbunlockClick();
    QCOMPARE(stored("select rec_lock, rec_locktime, par_ar from premoney"), QStringList{"||500"});
    QVERIFY(w.toolbar->sbdelete->isEnabled());
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
}

void TestPremon::postedPrepaymentAsksTwice()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    {
        Tpremon first(nullptr, windowContext());
        record(first, "M001", 500);
    }
    // A non-empty finc_no marks the prepayment as carried into a voucher, which adds a
    // confirmation question before save and delete.
    exec(db(), "update premoney set finc_no = 'V24050101'");
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    typeInto(w.DBEdit5, "700");
    // A no to that question leaves the stored amount at 500.
    dialogs.answerNo();
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.shown().back().title, QString("傳票確認"));
    QCOMPARE(scalar(db(), "select par_ar from premoney").toInt(), 500);
    dialogs.answerYes();
    w.toolbarsbpostClick();
    // A yes saves the new amount, and the balance is re-derived as 700 because nothing was taken.
    QCOMPARE(stored("select par_ar, par_armon from premoney"), QStringList{"700|700"});
    dialogs.clear();
    // Answers are consumed in order: yes goes to the delete confirmation and no to the voucher
    // question, so the row stays.
    dialogs.answerYes();
    dialogs.answerNo();
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.shown().back().title, QString("傳票確認"));
    QCOMPARE(scalar(db(), "select count(*) from premoney").toInt(), 1);
}

void TestPremon::openDocumentByKind()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    ScriptedDialogs dialogs;
    QString no;
    {
        Tpremon first(nullptr, windowContext());
        no = record(first, "M001", 500);
    }
    // Written on the main connection before the window opens, so the grid already holds both rows.
    addUsage(db(), no, "R24050301", "報名", 80);
    addUsage(db(), no, "R24050302", "銷售", 120);
    Tpremon w(nullptr, windowContext());
    QVERIFY(w.Button4->isEnabled());
    // Neither window is there yet: the operator is told which.
    w.serparQuery->first();
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), QString("「報名作業」尚未提供，無法調閱這張單據。"));
    w.serparQuery->next();
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), QString("「收費作業」尚未提供，無法調閱這張單據。"));

    // Through the launcher as the program wires it: rights of the program code, the document handed over.
    QMdiArea area;
    ModuleLauncher launcher(&area, nullptr);
    // Routes the window's open requests into the launcher, passing the document number along.
    shellServices().openModule = [&launcher](const QString &window, const QString &code, const QString &kind,
                                             const QString &document) {
        launcher.openModule(window, code, kind, true, true, document);
    };
    QStringList opened;
    // Both factories record the window name, program code and document each open receives, instead
    // of building real windows.
    for (const char *name : {"numservice", "service"})
        modules().add(QLatin1String(name), [&opened](QWidget *parent, const ModuleContext &c) {
            opened << c.windowName + "/" + c.programCode + "/" + c.documentToOpen;
            return new QWidget(parent);
        });
    w.serparQuery->first();
    w.Button4Click();
    w.serparQuery->next();
    w.Button4Click();
    // The enrolment row opens service under C04, and the charging row opens numservice under G02
    // with its document.
    QCOMPARE(opened, QStringList({"service/C04/R24050301", "numservice/G02/R24050302"}));

    // An operator without the charging window's code gets no charging window.
    for (QMdiSubWindow *sub : area.subWindowList())
        delete sub;
    opened.clear();
    // Removing every acctright row for G02 takes that program's right away.
    exec(db(), "delete from acctright where u_prog = 'G02'");
    dialogs.clear();
    // The grid is still on the charging row, so this open is refused and its factory is never
    // called.
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), QString("\n\r沒有權限!"));
    QVERIFY(opened.isEmpty());
}

void TestPremon::lookupsNumberBoxAndClerks()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addMember(company(), "M002", "林志明");
    ScriptedDialogs dialogs;
    QString first;
    {
        Tpremon w(nullptr, windowContext());
        first = record(w, "M001", 500);
        record(w, "M002", 800);
    }
    Tpremon w(nullptr, windowContext());
    QCOMPARE(w.premonQuery->text("par_ip"), QString("M002")); // newest first
    // The number box moves on an exact number only.
    typeInto(w.toolbar->Edit1, first.left(first.size() - 1));
    QCOMPARE(w.premonQuery->text("par_ip"), QString("M002"));
    typeInto(w.toolbar->Edit1, first);
    QCOMPARE(w.premonQuery->text("par_ip"), QString("M001"));

    // The prepayment lookup is searched by member name and its first row is picked;
    // prepaymentPicked moves the window to that number.
    Tshpre prepayments;
    prepayments.Edit1->setText("林志明");
    prepayments.BitBtn2Click();
    prepayments.DBGrid1DblClick(0);
    w.prepaymentPicked(prepayments);
    QCOMPARE(w.premonQuery->text("par_ip"), QString("M002"));

    // The member lookup serves a new prepayment, and the pick fills the member's name.
    w.toolbarsbinsertClick();
    Tshcus members;
    members.Edit1->setText("M001");
    members.BitBtn2Click();
    members.DBGrid1DblClick(0);
    w.memberPicked(members);
    QCOMPARE(w.premonQuery->text("par_name"), QString("陳怡君"));

    // The clerk list is read each time it drops down.
    insertRow(db(), "account", {{"comp", company()}, {"user_no", "u9"}, {"user_name", "陳會計"}});
    w.DBComboBox1->showPopup();
    QVERIFY(w.DBComboBox1->findText("陳會計") >= 0);
    QCOMPARE(w.DBComboBox1->currentText(), QString("王小明")); // the clerk of the new prepayment stays
    w.DBComboBox1->hidePopup();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
}

void TestPremon::statementGolden()
{
    ORL_FRESH_DB(fresh);
    // Fills the company header fields that the statement prints.
    exec(db(),
         "update company set comp_title = '晨光藝術教育協會', comp_add = '臺北市大安區和平東路二段106號3樓', "
         "comp_web = 'www.chenguang.org.tw' where comp_name = ?",
         {company()});
    // Inserted directly with a balance of 300, which matches 500 − 120 − 80 from the two usage
    // rows below.
    insertRow(db(), "premoney",
              {{"comp", company()},
               {"par_no", "P24050101"},
               {"par_date", "2024/05/01"},
               {"par_ip", "M001"},
               {"par_name", "陳怡君"},
               {"par_ar", 500},
               {"par_armon", 300},
               {"par_memo", "學期預繳"}});
    addUsage(db(), "P24050101", "R24050301", "銷售", 120, "兒童美術班五月學費");
    addUsage(db(), "P24050101", "R24050302", "報名", 80);
    Tpremon w(nullptr, windowContext());
    const ReportData data = w.prepaymentReportData("P24050101");
    ReportTemplate t;
    QString error;
    QVERIFY2(t.load(QStringLiteral(ORLENTA_SOURCE_DIR "/rep/premon1.fr3"), &error), qPrintable(error));
    LayoutOptions options;
    // A fixed time and program folder keep the dump the same from run to run.
    options.now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    options.programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    const QString dump = layoutReport(t, data, options).dump();
    const QString golden = QStringLiteral(ORLENTA_SOURCE_DIR "/tests/charges/golden/premon1-statement.txt");
    // With the variable set, the golden file is rewritten from this dump before the comparison, so
    // the comparison then passes.
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QFile f(golden);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
    }
    QFile f(golden);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(dump, QString::fromUtf8(f.readAll()));
    // The print shows the same statement in the preview.
    QVERIFY(w.toolbar->sbprint->isEnabled());
    QWidget parent;
    // The same data shown in the preview must fit on one page.
    TReportPreview *preview = showReport(&parent, "premon1.fr3", data);
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 1);
}

void TestPremon::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    const QStringList members{"M001", "M002", "M003"};
    for (const QString &m : members)
        addMember(company(), m, "會員" + m);
    // Another company's prepayment of the same number is no part of these sums.
    insertRow(
        db(), "premoney",
        {{"comp", "分公司"}, {"par_no", "P24050101"}, {"par_date", "2024/05/01"}, {"par_ar", 999}, {"par_armon", 999}});
    const QSqlDatabase other = fresh->otherConnection("other");
    insertRow(other, "service_par",
              {{"comp", "分公司"}, {"ser_no", "R1"}, {"par_no", "P24050101"}, {"par_mon", 1}, {"sn", "1"}});
    ScriptedDialogs dialogs;
    Tpremon w(nullptr, windowContext());
    // A fixed seed repeats the same 80 steps, so a failing step can be reproduced.
    QRandomGenerator rng(20240501);
    const auto pick = [&](const QStringList &from) { return from[int(rng.bounded(from.size()))]; };
    int documents = 0;
    for (int step = 0; step < 80; ++step) {
        dialogs.clear();
        const QStringList numbers = stored("select par_no from premoney where comp = ?", {company()});
        // With no prepayment yet, a new one is forced, since every other case picks an existing
        // number. Values 0–4 choose the case, and 4 falls to the delete.
        const int what = numbers.isEmpty() ? 0 : int(rng.bounded(5));
        switch (what) {
        case 0: { // a new prepayment, perhaps on another day
            w.toolbarsbinsertClick();
            if (rng.bounded(2)) {
                w.Button1Click();
                // Dates fall on 1, 2 or 3 May, so sequences grow within a day and restart on the
                // next.
                w.MonthCalendar1->pick(QDate(2024, 5, 1 + int(rng.bounded(3))));
            }
            typeAndLeave(w.DBEdit3, pick(members));
            // Amounts run from 100 to 1000 in steps of 100.
            typeInto(w.DBEdit5, QString::number(100 * (1 + rng.bounded(10))));
            w.toolbarsbpostClick();
            QVERIFY2(!w.isAdding(), qPrintable(dialogs.lastText()));
            break;
        }
        case 1: { // the amount changed, perhaps after the second operator drew on it
            QVERIFY(w.showPrepayment(pick(numbers)));
            if (rng.bounded(2))
                addUsage(other, w.number(), QStringLiteral("R%1").arg(++documents), "銷售", 10 * rng.bounded(30));
            // Amounts from 0 to 1450 may fall below what was taken; the balance then goes
            // negative, which the invariant allows.
            typeInto(w.DBEdit5, QString::number(50 * rng.bounded(30)));
            w.toolbarsbpostClick();
            QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
            break;
        }
        case 2: { // the second operator draws on one, and the charging save rewrites its balance
            const QString no = pick(numbers);
            // Copies the charging save: in one transaction the prepayment row is locked, usage is
            // added and the balance is rewritten before commit.
            TransactionGuard guard(other);
            QVERIFY(lockPrepayment(other, company(), no));
            addUsage(other, no, QStringLiteral("R%1").arg(++documents), rng.bounded(2) ? "銷售" : "報名",
                     10 * rng.bounded(40));
            rewritePrepaymentBalance(other, company(), no);
            guard.commit();
            break;
        }
        case 3: { // a document gives its portion back (its row goes) without touching the balance yet
            // Picks among this company's usage rows only; with none, the step does nothing.
            const QStringList rows = stored(other, "select rid from service_par where comp = ?", {company()});
            if (rows.isEmpty())
                break;
            const QString rid = pick(rows);
            const QString no = scalar(other, "select par_no from service_par where rid = ?", {rid}).toString();
            exec(other, "delete from service_par where rid = ?", {rid});
            // The prepayment's next save puts its balance right.
            QVERIFY(w.showPrepayment(no));
            w.premonQuery->setValue("par_memo", QStringLiteral("第 %1 步").arg(step));
            w.toolbarsbpostClick();
            break;
        }
        default: { // a delete, refused while anything was taken
            const QString no = pick(numbers);
            QVERIFY(w.showPrepayment(no));
            // Taken from the database, since the grid can be stale after the other connection's
            // writes.
            const bool drawn = prepaymentUsageCount(db(), company(), no) > 0;
            // A grid that shows usage refuses before any question, so an answer is queued only
            // when it is empty.
            if (w.serparQuery->isEmpty()) // usage shown refuses before the question
                dialogs.answerYes();
            w.toolbarsbdeleteClick();
            QCOMPARE(
                scalar(db(), "select count(*) from premoney where comp = ? and par_no = ?", {company(), no}).toInt(),
                drawn ? 1 : 0);
            break;
        }
        }
        // Checked after every step; the message names the step and the case that broke a rule.
        const QStringList faults = invariantFaults(company());
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what).arg(faults.join("; "))));
    }
    // No step touched the other company's prepayment, even though it shares a number with this
    // company's.
    QCOMPARE(stored("select par_armon from premoney where comp = '分公司'"), QStringList{"999"});
}

QTEST_MAIN(TestPremon)
#include "tst_premon.moc"
