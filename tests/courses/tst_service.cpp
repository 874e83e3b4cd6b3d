/*
 * Drives the enrolment window Tservice through its toolbar, button and lookup handlers as an
 * operator would, then checks the stored rows, report data and dialog texts. Each test builds its
 * own database with ORL_FRESH_DB, seeds members, classes and prepayments with the helpers below,
 * and captures or answers dialogs through ScriptedDialogs. A document is begun with startOn, gets
 * its member through DBEdit3 and its lines through pick, and is saved with toolbarsbpostClick.
 * invariantFaults rereads headers, lines, receipts and prepayments and lists every broken money or
 * enrolment rule, and the random sequence checks it after each of its 60 steps.
 */
#include "core/courses.h"
#include "core/docnumber.h"
#include "core/migrations.h"
#include "core/referencedata.h"
#include "core/services.h"
#include "core/sqldialect.h"
#include "core/usererror.h"
#include "courses/courses.h"
#include "courses/tservice.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/opendocument.h"
#include "framework/shellservices.h"
#include "framework/tttoolbar.h"
#include "report/reportsource.h"
#include "shell/launcher.h"
#include "support/golden.h"
#include "support/rows.h"
#include "support/servicedocs.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The enrolment window driven as an operator would, with the rules it adds to service documents:
// lines that are the members' enrolments, their fees, and what may not be removed while charged.
class TestService : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function, so each test starts with the same company,
    // user, full rights and program folder, whatever an earlier test changed.
    void init();

    void lineFee_data();
    void lineFee();
    void enrolPayPrintAndFind();
    void linesPickedBeforeTheMember();
    void deleteRefusals_data();
    void deleteRefusals();
    void storedLineWithChargesStays();
    void rightsOfTheCodeOpenedWith();
    void documentHandOff();
    void randomSequenceKeepsInvariants();

private:
    // The helpers seed through the connection named "CUSConnection1"; invariantFaults takes its
    // connection as a parameter instead.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString company() { return session().company; }
    // Stores the fee in class_mon1 for the current company; the tests pass as type the same
    // strings they later pass as kind to pick.
    static void addClass(const QString &type, const QString &no, const QString &name, double fee)
    {
        insertRow(db(), "class_m",
                  {{"comp", company()},
                   {"class_type", type},
                   {"class_no", no},
                   {"class_name", name},
                   {"class_mon1", fee},
                   {"class_state", "否"}});
    }
    // Sets par_ar and par_armon to the same amount, so the prepayment starts with nothing drawn;
    // invariantFaults requires par_armon to equal par_ar less every service_par portion drawn on
    // it.
    static void addPrepayment(const QString &no, const QString &member, qint64 amount)
    {
        insertRow(db(), "premoney",
                  {{"comp", company()},
                   {"par_no", no},
                   {"par_date", "2024/05/01"},
                   {"par_ip", member},
                   {"par_ar", amount},
                   {"par_armon", amount}});
    }
    // Picks these codes of one kind in "選取課程活動".
    static void pick(Tservice &w, const QString &kind, const QStringList &codes)
    {
        // The lookup is owned here and destroyed on return, after classesPicked has read its
        // selection.
        std::unique_ptr<Tsbase> lookup(createLookup("Tshclass2", &w));
        lookup->ComboBox1->setCurrentText(kind);
        // The change handler is called directly after the kind is set, before BitBtn2Click runs
        // the query.
        lookup->ComboBox1Change();
        lookup->BitBtn2Click();
        // The field index is read once; each row whose class_no is among codes is clicked, and
        // codes missing from the result are skipped.
        const int f = lookup->query()->fieldIndex("class_no");
        for (int row = 0; row < lookup->query()->recordCount(); ++row)
            if (codes.contains(lookup->query()->valueAt(row, f).toString()))
                lookup->DBGrid1CellClick(row);
        // The window takes over the lookup's clicked rows; enrolPayPrintAndFind shows that a code
        // already listed is not added a second time.
        w.classesPicked(*lookup);
    }
    static void startOn(Tservice &w, const QDate &date)
    {
        // A window opened with no document is already adding, so insert is clicked only when it is
        // not; clicking it twice would not match that start.
        if (!w.isAdding())
            w.toolbarsbinsertClick();
        w.Button1Click();
        w.MonthCalendar1->pick(date);
    }
    // Returns one text per broken rule read through the given connection, empty when all hold.
    static QStringList invariantFaults(const QSqlDatabase &on);
};

void TestService::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    windowRights() = RightsFlags{true, true, true, true, true, true};
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

void TestService::lineFee_data()
{
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("100.6") << QVariant("100.6") << QVariant(qint64(101));
    QTest::newRow("100.5") << QVariant(100.5) << QVariant(qint64(101));
    QTest::newRow("100.4") << QVariant("100.4") << QVariant(qint64(100));
    QTest::newRow("-100.5 away from zero") << QVariant("-100.5") << QVariant(qint64(-101));
    QTest::newRow("empty stays empty") << QVariant("") << QVariant();
}

void TestService::lineFee()
{
    QFETCH(QVariant, typed);
    QFETCH(QVariant, stored);
    // QVariant comparison checks the type too: a whole number as qint64, and a null QVariant for
    // empty input.
    QCOMPARE(courses::enrolmentFee(typed), stored);
}

// The whole round: two courses and an activity, a receipt and a prepayment, the number after a charge
// document of the day, the print, the member under the course.
void TestService::enrolPayPrintAndFind()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君",
              {{"cus_tel1", "02-2345-6789"}, {"cus_tel2", "0912-345-678"}, {"cus_mail", "chen@example.tw"}});
    addClass("課程", "C01", "素描", 120);
    addClass("課程", "C02", "水彩", 80);
    addClass("活動", "A01", "寫生", 0);
    // 50 for M001, drawn in full by this test, so par_armon ends at 0.
    addPrepayment("P24050101", "M001", 50);
    // A charge document of the same day holds the first number of the day.
    insertRow(db(), "service_m",
              {{"comp", company()}, {"ser_no", "R24050101"}, {"ser_type", "銷售"}, {"ser_date", "2024/05/01"}});
    // The dialog texts collected here become the failure message if the save is refused.
    ScriptedDialogs dialogs;
    Tservice w(nullptr, windowContext());
    QVERIFY(w.isAdding()); // no enrolment document yet
    QVERIFY(!w.toolbar->SpeedButton10->isHidden());
    startOn(w, QDate(2024, 5, 1));
    typeAndLeave(w.DBEdit3, "M001");
    // 200 copies of one CJK character; the header memo is copied into every line's class_memo,
    // which is checked on all three lines below.
    const QString remark = QString(200, QChar(u'備'));
    w.serviceQuery->setValue("ser_memo", remark);
    pick(w, "課程", {"C01", "C02"});
    // Picking C01 again must leave two course lines, and the activity makes three.
    pick(w, "課程", {"C01"}); // already listed: not taken twice
    pick(w, "活動", {"A01"});
    QCOMPARE(w.classQuery->recordCount(), 3);
    // A retyped fee is kept whole.
    w.classQuery->moveTo(2);
    // Row 2 is the activity A01; "0.4" rounds to 0, so the lines sum to 120 + 80 + 0 = 200.
    w.classQuery->setValue("class_p", "0.4");
    QCOMPARE(w.classQuery->value("class_p").toLongLong(), 0);
    // Recomputes the header from that sum under the current tax type: 200 splits into 190 before
    // tax and 10 tax, with 200 in all.
    w.DBComboBox1Change();
    QCOMPARE(w.serviceQuery->text("ser_sum") + " " + w.serviceQuery->text("ser_text") + " " +
                 w.serviceQuery->text("ser_total"),
             QString("190 10 200"));
    // The new receipt starts at the whole 200 due and is lowered to 100, so the prepayment has
    // something left to cover.
    w.Button7Click();
    QCOMPARE(w.arQuery->value("ser_num").toLongLong(), 200);
    w.arQuery->setValue("ser_num", 100);
    w.arQuery->post();
    w.DBComboBox1Change();
    // Lists M001's prepayments; of the 100 still due after the 100 received, P24050101 covers its
    // 50, leaving ser_re 150 and ser_ar 50.
    Tshpre prepayments(nullptr, LookupArgs{{}, {}, "M001", {}, {}});
    prepayments.BitBtn2Click();
    w.prepaymentPicked(prepayments);
    w.toolbarsbpostClick();
    QVERIFY2(!w.isAdding(), qPrintable(dialogs.texts().join("; ")));
    // R24050101 is already used by the charge document of the same day, so the enrolment takes the
    // next number.
    QCOMPARE(w.number(), QString("R24050102"));
    QCOMPARE(stored("select ser_re, ser_ar from service_m where ser_no = 'R24050102'"), QStringList{"150|50"});
    QCOMPARE(stored("select par_armon from premoney"), QStringList{"0"});
    // Lines are numbered 01 to 03 in pick order and take the member's name, cus_tel2 (not
    // cus_tel1) and mail from the member. class_num is 1 only on the activity line here.
    QCOMPARE(stored("select sn, class_type, class_no, class_p, coalesce(class_num, 0), class_userno, class_username, "
                    "class_tel, "
                    "class_mail, class_date, ser_type from student_class order by sn"),
             (QStringList{"01|課程|C01|120|0|M001|陳怡君|0912-345-678|chen@example.tw|2024/05/01|報名",
                          "02|課程|C02|80|0|M001|陳怡君|0912-345-678|chen@example.tw|2024/05/01|報名",
                          "03|活動|A01|0|1|M001|陳怡君|0912-345-678|chen@example.tw|2024/05/01|報名"}));
    // The remark fits the line on every database.
    QCOMPARE(stored("select distinct class_memo from student_class"), QStringList{remark});

    // The report is built from the stored document, so it shows what was saved and not the edit
    // buffer. Its second dataset holds the lines in order, so row 1 is C02.
    const ReportData print = w.serviceReportData(w.number());
    QCOMPARE(print.datasetNames(), (QStringList{"service1rep1", "service1rep2", "service1rep3"}));
    QCOMPARE(print.dataset("service1rep2")->rowCount(), 3);
    QCOMPARE(print.dataset("service1rep2")->value(1, "class_name").toString(), QString("水彩"));
    // The prepayment portion and the money received are printed as separate variables: 50 and 100.
    QCOMPARE(print.variable("par_mon").toLongLong(), 50);
    QCOMPARE(print.variable("ser_num").toLongLong(), 100);
    // The form prints what was paid in money and from the prepayment apart: with what is due they
    // make the total.
    const QString differs =
        goldenCompare(QStringLiteral(ORLENTA_SOURCE_DIR "/tests/courses/golden/service1-form.txt"),
                      layoutDump(QStringLiteral(ORLENTA_SOURCE_DIR), QStringLiteral("service1.fr3"), print));
    // goldenCompare returns an empty text when the layout dump matches the golden file, and
    // otherwise the differences, which become the failure message.
    QVERIFY2(differs.isEmpty(), qPrintable(differs));

    // The member is enrolled under each course and the activity.
    QCOMPARE(stored("select class_no from student_class where comp = ? and class_userno = 'M001' order by class_no",
                    {company()}),
             (QStringList{"A01", "C01", "C02"}));
}

// The member typed after the lines were picked still reaches them when the document is saved.
void TestService::linesPickedBeforeTheMember()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君", {{"cus_tel1", "02-1234"}, {"cus_tel2", "0933-111-222"}});
    addClass("課程", "C01", "素描", 120);
    ScriptedDialogs dialogs;
    Tservice w(nullptr, windowContext());
    startOn(w, QDate(2024, 5, 1));
    pick(w, "課程", {"C01"});
    // Before the member is typed the picked line has no member of its own.
    QCOMPARE(w.classQuery->text("class_userno"), QString());
    typeAndLeave(w.DBEdit3, "M001");
    w.toolbarsbpostClick();
    // The save goes through, and the line then carries the header member, with cus_tel2 as its
    // telephone.
    QVERIFY(!w.isAdding());
    QCOMPARE(stored("select class_userno, class_username, class_tel from student_class"),
             QStringList{"M001|陳怡君|0933-111-222"});
}

void TestService::deleteRefusals_data()
{
    // Each row names the table given a payment for the saved document, and the refusal text
    // expected, or empty when the delete must go through.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("receipt") << "service_ar"
                             << "已有收款紀錄不可刪除!";
    QTest::newRow("prepayment portion") << "service_par"
                                        << "已有收款紀錄不可刪除!";
    QTest::newRow("charges of the course") << "student_ar"
                                           << "已有收費紀錄不可刪除!";
    // other_ar seeds a charge for C02, a course not on this document, so it must not block the
    // delete.
    QTest::newRow("charges of another course") << "other_ar" << QString();
    QTest::newRow("nothing") << QString() << QString();
}

void TestService::deleteRefusals()
{
    QFETCH(QString, table);
    QFETCH(QString, refusal);
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addClass("課程", "C01", "素描", 120);
    ScriptedDialogs dialogs;
    Tservice w(nullptr, windowContext());
    startOn(w, QDate(2024, 5, 1));
    typeAndLeave(w.DBEdit3, "M001");
    pick(w, "課程", {"C01"});
    w.toolbarsbpostClick();
    const QString no = w.number();
    // service_ar and service_par are keyed by the document number, while student_ar is keyed by
    // member and course only.
    if (table == "service_ar")
        insertRow(db(), table, {{"comp", company()}, {"ser_no", no}, {"ser_type", "報名"}, {"ser_num", 10}});
    else if (table == "service_par")
        insertRow(db(), table, {{"comp", company()}, {"ser_no", no}, {"par_no", "P1"}, {"par_mon", 10}});
    else if (!table.isEmpty())
        insertRow(db(), "student_ar",
                  {{"comp", company()}, {"class_userno", "M001"}, {"class_no", table == "student_ar" ? "C01" : "C02"}});
    // Cleared so lastText can only come from the delete, and the confirmation prompt is answered
    // yes.
    dialogs.clear();
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    const int left = stored("select ser_no from service_m where ser_no = ?", {no}).size();
    const int lines = stored("select class_no from student_class where ser_no = ?", {no}).size();
    // A delete that goes through removes both the header and its line; a refused one leaves
    // exactly one of each.
    if (refusal.isEmpty()) {
        QCOMPARE(left + lines, 0);
    } else {
        QCOMPARE(dialogs.lastText(), refusal);
        QCOMPARE(left, 1);
        QCOMPARE(lines, 1);
    }
}

// A line deleted from a stored document goes at save unless its member has charges for its course.
void TestService::storedLineWithChargesStays()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    addClass("課程", "C01", "素描", 120);
    addClass("課程", "C02", "水彩", 80);
    ScriptedDialogs dialogs;
    Tservice w(nullptr, windowContext());
    startOn(w, QDate(2024, 5, 1));
    typeAndLeave(w.DBEdit3, "M001");
    pick(w, "課程", {"C01", "C02"});
    w.toolbarsbpostClick();
    // A charge for M001 on C01, added after the document was saved.
    insertRow(db(), "student_ar", {{"comp", company()}, {"class_userno", "M001"}, {"class_no", "C01"}});
    w.classQuery->moveTo(0);
    // Removes the current line, row 0 (C01); the removal is only checked when the document is
    // saved.
    w.Button5Click();
    dialogs.clear();
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("已有收費紀錄不可刪除!"));
    QCOMPARE(stored("select class_no from student_class order by class_no"), (QStringList{"C01", "C02"}));
    // The refused save keeps both lines and the total 120 + 80 = 200.
    QCOMPARE(stored("select ser_total from service_m"), QStringList{"200"});
    // The other line goes.
    w.toolbarsbcancelClick();
    w.classQuery->moveTo(1);
    w.Button5Click();
    w.toolbarsbpostClick();
    QCOMPARE(stored("select class_no from student_class"), QStringList{"C01"});
    // Only C01 is left, so the total falls to its 120.
    QCOMPARE(stored("select ser_total from service_m"), QStringList{"120"});
}

// "學生消費" opens the same window under D01: the rights of that code drive it.
void TestService::rightsOfTheCodeOpenedWith()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    insertRow(db(), "service_m",
              {{"comp", company()}, {"ser_no", "R24050101"}, {"ser_type", "報名"}, {"ser_ip", "M001"}});
    // D01 may save but not add or delete; C04 may add and delete. The window is the same, and only
    // the code it is opened under differs.
    exec(db(), "update acctright set u_add = 'N', u_delete = 'N', u_save = 'Y' where u_prog = 'D01'");
    exec(db(), "update acctright set u_add = 'Y', u_delete = 'Y' where u_prog = 'C04'");
    registerCoursesModules();
    QMdiArea area;
    ModuleLauncher launcher(&area, nullptr);
    QMdiSubWindow *d01 = launcher.openModule("service", "D01", {}, true, true, {});
    QVERIFY(d01);
    auto *w = qobject_cast<Tservice *>(d01->widget());
    QVERIFY(w);
    QVERIFY(!w->toolbar->sbinsert->isEnabled());
    QVERIFY(!w->toolbar->sbdelete->isEnabled());
    // The sub-window is deleted before the next open, so C04 gets a fresh window.
    delete d01;
    QMdiSubWindow *c04 = launcher.openModule("service", "C04", {}, true, true, {});
    w = qobject_cast<Tservice *>(c04->widget());
    QVERIFY(w->toolbar->sbinsert->isEnabled());
    QVERIFY(w->toolbar->sbdelete->isEnabled());
    // With no rights row for D01 the launcher refuses to open it and returns null; the dialogs
    // must be scripted before that open to capture the message.
    exec(db(), "delete from acctright where u_prog = 'D01'");
    ScriptedDialogs dialogs;
    delete c04;
    QVERIFY(!launcher.openModule("service", "D01", {}, true, true, {}));
    QCOMPARE(dialogs.lastText(), QString("\n\r沒有權限!"));
}

// The open-document buttons of other windows reach this one through the launcher.
void TestService::documentHandOff()
{
    ORL_FRESH_DB(fresh);
    addMember(company(), "M001", "陳怡君");
    for (const char *no : {"R24050101", "R24050102"})
        insertRow(db(), "service_m", {{"comp", company()}, {"ser_no", no}, {"ser_type", "報名"}, {"ser_ip", "M001"}});
    ScriptedDialogs dialogs;
    registerCoursesModules();
    QMdiArea area;
    ModuleLauncher launcher(&area, nullptr);
    // Routes open-document requests of other windows to this launcher; the lambda holds the local
    // launcher by reference.
    shellServices().openModule = [&launcher](const QString &window, const QString &code, const QString &kind,
                                             const QString &document) {
        launcher.openModule(window, code, kind, true, true, document);
    };
    openServiceDocument(nullptr, "調閱單據", "報名", "R24050101");
    QCOMPARE(area.subWindowList().size(), 1);
    auto *w = qobject_cast<Tservice *>(area.subWindowList().front()->widget());
    QVERIFY(w);
    QCOMPARE(w->number(), QString("R24050101"));
    // The document to open is cleared once it is shown.
    QVERIFY(w->context().documentToOpen.isEmpty());
    // Open already: it moves there.
    openServiceDocument(nullptr, "調閱單據", "報名", "R24050102");
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(w->number(), QString("R24050102"));
    // Unsaved changes keep it where it is, and the operator is told.
    w->serviceQuery->setValue("ser_memo", "改");
    openServiceDocument(nullptr, "調閱單據", "報名", "R24050101");
    QCOMPARE(w->number(), QString("R24050102"));
    QVERIFY(dialogs.lastText().contains("尚未存檔"));
    // Reset, or a later call would reach the launcher after it is destroyed at the end of this
    // test.
    shellServices().openModule = nullptr;
}

QStringList TestService::invariantFaults(const QSqlDatabase &on)
{
    QStringList faults;
    const QString c = company();
    // For each prepayment, par_armon must equal par_ar less the sum of all its service_par
    // portions, from any document, and must not be negative; for example 300 with 120 drawn must
    // read 180.
    faults << stored(on,
                     "select par_no from premoney p where comp = ? and (par_armon <> par_ar - (select "
                     "coalesce(sum(s.par_mon), 0) from service_par s where s.comp = p.comp and s.par_no = p.par_no) "
                     "or par_armon < 0)",
                     {c})
                  .replaceInStrings(QRegularExpression("^"), "balance ");
    QSqlQuery q = exec(on,
                       "select ser_no, ser_type, ser_invtype, ser_sum, ser_text, ser_total, ser_re, ser_ar, ser_ip, "
                       "ser_name from service_m where comp = ?",
                       {c});
    while (q.next()) {
        const QString no = q.value(0).toString();
        const bool enrolment = q.value(1).toString() == "報名";
        // Enrolments sum class_p in student_class, and other documents sum item_p in service_item.
        const qint64 lines =
            scalar(on,
                   enrolment ? "select coalesce(sum(class_p), 0) from student_class where comp = ? and ser_no = ?"
                             : "select coalesce(sum(item_p), 0) from service_item where comp = ? and ser_no = ?",
                   {c, no})
                .toLongLong();
        // Recomputes before tax, tax and total from the line sum and ser_invtype, and compares
        // them with ser_sum, ser_text and ser_total.
        const ServiceTotals t = serviceTotals(lines, q.value(2).toString());
        if (t.net != q.value(3).toLongLong() || t.tax != q.value(4).toLongLong() || t.gross != q.value(5).toLongLong())
            faults << no + ": totals";
        // Received is the receipts plus the prepayment portions; for example 100 + 50 must equal
        // ser_re 150, and with 200 due ser_ar must be 50 and never below 0.
        const qint64 received =
            scalar(on, "select coalesce(sum(ser_num), 0) from service_ar where comp = ? and ser_no = ?", {c, no})
                .toLongLong() +
            scalar(on, "select coalesce(sum(par_mon), 0) from service_par where comp = ? and ser_no = ?", {c, no})
                .toLongLong();
        if (received != q.value(6).toLongLong() || q.value(7).toLongLong() != q.value(5).toLongLong() - received ||
            q.value(7).toLongLong() < 0)
            faults << no + ": received";
        // The line numbering and member rules below apply only to enrolments.
        if (!enrolment)
            continue;
        const QStringList rows =
            stored(on,
                   "select sn, class_userno, class_username from student_class where comp = ? and ser_no = ? "
                   "order by sn",
                   {c, no});
        // Lines must be numbered 01, 02, … with no gap in sn order, and each must carry the
        // header's ser_ip and ser_name.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i] != QStringLiteral("%1|%2|%3")
                               .arg(i + 1, 2, 10, QLatin1Char('0'))
                               .arg(q.value(8).toString(), q.value(9).toString()))
                faults << no + ": line " + rows[i];
    }
    // Lines naming a document number that no header has.
    faults << stored(on,
                     "select ser_no from student_class s where comp = ? and coalesce(ser_no, '') <> '' and not exists "
                     "(select 1 from service_m m where m.comp = s.comp and m.ser_no = s.ser_no)",
                     {c})
                  .replaceInStrings(QRegularExpression("^"), "line without header ");
    // A document number used twice within the company.
    faults << stored(on, "select ser_no from service_m where comp = ? group by ser_no having count(*) > 1", {c})
                  .replaceInStrings(QRegularExpression("^"), "number twice ");
    return faults;
}

// Enrolment and charge documents, receipts, prepayment loads and deletes in random order keep the
// money and the enrolments consistent.
void TestService::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    const QStringList members{"M001", "M002"};
    for (const QString &m : members)
        addMember(company(), m, "會員" + m);
    // Four prepayments of 300, P24050101 to P24050104, with odd i going to M002 and even i to
    // M001.
    for (int i = 1; i <= 4; ++i)
        addPrepayment(QStringLiteral("P2405010%1").arg(i), members[i % 2], 300);
    // C01 to C04, with odd numbers as 課程 and even as 活動, and fees of 50, 100, 150 and 200.
    for (int i = 1; i <= 4; ++i)
        addClass(i % 2 ? "課程" : "活動", QStringLiteral("C0%1").arg(i), QStringLiteral("班%1").arg(i), 50 * i);
    ScriptedDialogs dialogs;
    Tservice w(nullptr, windowContext());
    // A second connection stands for another operator saving charge documents during the run.
    const QSqlDatabase other = fresh->otherConnection("CUSConnection1_other");
    // A fixed seed makes every run take the same steps, so a failure names a step that can be
    // repeated.
    QRandomGenerator rng(20240502);
    // Lists prepayments for this number and the window's current member, then hands them to the
    // window.
    const auto loadPrepayment = [&](const QString &parNo) {
        Tshpre lookup(nullptr, LookupArgs{{}, parNo, w.serviceQuery->text("ser_ip"), {}, {}});
        lookup.BitBtn2Click();
        w.prepaymentPicked(lookup);
    };
    for (int step = 0; step < 60; ++step) {
        dialogs.clear();
        const QStringList docs =
            stored("select ser_no from service_m where comp = ? and ser_type = '報名'", {company()});
        // While no enrolment exists the step must create one; after that, 0 to 4 are equally
        // likely, and 4 falls to the delete.
        const int what = docs.isEmpty() ? 0 : int(rng.bounded(5));
        switch (what) {
        case 0: { // a new enrolment, perhaps with a prepayment and a receipt
            startOn(w, QDate(2024, 5, 1));
            // Typing the member before or after the lines covers both paths, including the one
            // linesPickedBeforeTheMember checks.
            const bool memberFirst = rng.bounded(2);
            const QString member = members[int(rng.bounded(2))];
            if (memberFirst)
                typeAndLeave(w.DBEdit3, member);
            pick(w, rng.bounded(2) ? "課程" : "活動", {"C01", "C02", "C03", "C04"});
            if (!memberFirst)
                typeAndLeave(w.DBEdit3, member);
            w.serviceQuery->setValue("ser_invtype", rng.bounded(2) ? "外加" : "內含");
            w.DBComboBox1Change();
            if (rng.bounded(2))
                loadPrepayment(QStringLiteral("P2405010%1").arg(1 + rng.bounded(4)));
            if (rng.bounded(2)) {
                w.Button7Click();
                w.arQuery->setValue("ser_num", qint64(rng.bounded(150)));
            }
            w.toolbarsbpostClick();
            // A refused save is cancelled so the next step starts without a half-made document.
            if (w.isAdding())
                w.toolbarsbcancelClick();
            break;
        }
        case 1: { // a fee retyped or a receipt added
            // docs was read at the start of this step, so the document exists unless something in
            // this step removed it.
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            if (!w.classQuery->isEmpty() && rng.bounded(2))
                w.classQuery->setValue("class_p", QString::number(rng.bounded(3000) / 10.0));
            else
                w.Button7Click();
            w.toolbarsbpostClick();
            // Cancel after every save, so a refused one leaves no pending edit behind.
            w.toolbarsbcancelClick();
            break;
        }
        case 2: { // a portion zeroed or a prepayment loaded
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            if (w.parQuery->isEmpty())
                loadPrepayment(QStringLiteral("P2405010%1").arg(1 + rng.bounded(4)));
            else
                w.Button9Click();
            w.toolbarsbpostClick();
            w.toolbarsbcancelClick();
            break;
        }
        case 3: { // a charge document of the other operator draws on a prepayment of the day
            const QString parNo = QStringLiteral("P2405010%1").arg(1 + rng.bounded(4));
            // 0 to 110 in tens, drawn on a prepayment through the other connection, so balances
            // change outside the window.
            saveChargeElsewhere(other, company(), "2024/05/01", parNo, qint64(10 * rng.bounded(12)));
            break;
        }
        default: { // a delete, refused while paid
            QVERIFY(w.showService(docs[int(rng.bounded(docs.size()))]));
            // The delete is confirmed; a refusal while paid is still expected to leave every rule
            // holding.
            dialogs.answerYes();
            w.toolbarsbdeleteClick();
            break;
        }
        }
        // Checked on the main connection after every step; the message names the step, the action
        // taken and the faults.
        const QStringList faults = invariantFaults(db());
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what).arg(faults.join("; "))));
    }
    // Both kinds of document must exist at the end, so enrolments and charge documents were both
    // exercised.
    QVERIFY(!stored("select ser_no from service_m where ser_type = '報名'").isEmpty());
    QVERIFY(!stored("select ser_no from service_m where ser_type = '銷售'").isEmpty());
}

// Creates the application and runs every private slot in order, calling init before each one.
QTEST_MAIN(TestService)
#include "tst_service.moc"
