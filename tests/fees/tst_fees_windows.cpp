/*
 * Drives the agreement window Trent1_F and the receipt window Tacctlist2 through their boxes,
 * buttons, grid model and toolbar on a fresh database. ScriptedDialogs records each message and
 * answers questions in the order queued. Helpers build the usual state: a member's agreement with
 * a joining bill and two periodic bills, a receipt settling every open bill, or another operator
 * collecting a bill behind the window's back. Each test checks what the window shows and what
 * reached the tables. The last test runs a seeded random mix of both windows and a second
 * connection, checking the invariants after every step.
 */
#include "core/docnumber.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "feeinvariants.h"
#include "fees/feerules.h"
#include "fees/fees.h"
#include "fees/tacctlist2.h"
#include "fees/trent1_f.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The two fee windows driven as an operator would: agreements and their bills, receipts that
// settle them, and the messages of their rules.
class TestFeesWindows : public QObject
{
    Q_OBJECT

private slots:
    // Before each test the user is reset and all six rights are granted, so every toolbar action
    // is available unless a test takes the rights away.
    void init();

    void agreementGeneratesAndSavesBills();
    void agreementRules();
    void renumberedAgreementKeepsItsBills();
    void collectedBillIsNotChanged();
    void receiptRules_data();
    void receiptRules();
    void receiptSettlesAndDeleteReopens();
    void secondOperatorIsRefused();
    void postedReceiptAsksTwice();
    void rightsAndApproval();
    void documentToOpen();
    void lookupsHandBack();
    void billDateAddressAndPostedBill();
    void billsFollowTheAgreement_data();
    void billsFollowTheAgreement();
    void typedMemberIsCheckedAtSave();
    void billCollectedMeanwhileIsNotOverwritten_data();
    void billCollectedMeanwhileIsNotOverwritten();
    void fullDayRefusesNewDocuments();
    void documentWithoutNumberIsNotSaved();
    void postedBillEditsAskAndSave();
    void approvalWritesPendingAndLocksBills();
    void billingDay_data();
    void billingDay();
    void startDateForEveryNewAgreement();
    void overlongAddressIsRefused();
    void lookupsTakeTypedTextAndCloseWithoutPick();
    void newReceiptCannotBeDeleted();
    void randomSequenceKeepsInvariants();

private:
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    // A member with the phone and address an agreement copies.
    static void addMember(const QString &no, const QString &name)
    {
        test::addMember(session().company, no, name,
                        {{"cus_tel1", "02-2345-6789"}, {"cus_add", "臺北市大安區和平東路二段106號"}});
    }
    // A saved agreement of the member with a joining fee and two yearly bills; returns its number.
    static QString makeAgreement(const QString &member, bool taxable = true);
    // Fills the agreement shown (new) for the member and generates its three bills.
    static void fillAgreement(Trent1_F &w, const QString &member, bool taxable = true);
    // Enters a receipt of every open bill of the member and settles it, unsaved.
    static void settleAll(Tacctlist2 &w, const QString &member)
    {
        // Leaving the member box fills in the member, and Button4 loads the open bills with their
        // total shown in Edit1. Typing that total as cash makes Button3's settlement match
        // exactly.
        typeAndLeave(w.DBEdit3, member);
        w.Button4Click();
        typeInto(w.DBEdit6, w.Edit1->text());
        w.Button3Click();
    }
    // Another operator collects a bill: its receipt exists and the bill is settled.
    static void collectElsewhere(const QString &billNo, const QString &receiptNo);
    // Today's numbering stem for the kind of document; a two-digit sequence is appended to make a
    // number.
    static QString todayStem(DocumentKind kind) { return dayStem(numberingRule(kind), Session::today()); }
};

void TestFeesWindows::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    windowRights() = RightsFlags{true, true, true, true, true, true};
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

QString TestFeesWindows::makeAgreement(const QString &member, bool taxable)
{
    Trent1_F w(nullptr, windowContext());
    // A window opened on existing agreements shows one of them, so a new agreement is started
    // before filling.
    if (!w.isNew())
        w.toolbarsbinsertClick();
    fillAgreement(w, member, taxable);
    w.toolbarsbpostClick();
    // Read after the save because a clash can move the agreement to the next number.
    return w.rentQuery->text("rent_no");
}

void TestFeesWindows::collectElsewhere(const QString &billNo, const QString &receiptNo)
{
    // Writes straight to the tables, bypassing the rules, to reproduce what a finished collection
    // leaves: a receipt for the bill's open amount, with the bill moved from open to received.
    const QString member = scalar(db(), "select stock_ip from stock_m where stock_no = ?", {billNo}).toString();
    const qint64 open = scalar(db(), "select stock_ar from stock_m where stock_no = ?", {billNo}).toLongLong();
    insertRow(db(), "acct_m",
              {{"comp", session().company},
               {"acct_no", receiptNo},
               {"acct_date", Session::today()},
               {"acct_ip", member},
               {"acct_type", "應收"},
               {"acct_cash", open},
               {"acct_money", open},
               {"acct_re", open},
               {"acct_checknum", 0},
               {"acct_other", 0},
               {"acct_bank", 0}});
    // stock_re2 = stock_ar takes the open amount the row had before this update, because SQL
    // assignments read the row's prior values. It therefore gets the full amount before stock_ar
    // becomes 0.
    exec(db(), "update stock_m set acct_no = ?, acct_date = ?, stock_re2 = stock_ar, stock_ar = 0 where stock_no = ?",
         {receiptNo, Session::today(), billNo});
}

void TestFeesWindows::fillAgreement(Trent1_F &w, const QString &member, bool taxable)
{
    typeAndLeave(w.DBEdit3, member);
    // Setting the start and then calling startDateChange does what leaving the box would,
    // including deriving the billing day, 31 for a month-end start.
    w.rentQuery->setValue("rent_sdate", "2024/01/31");
    w.startDateChange();
    w.rentQuery->setValue("rent_money", 500);
    w.rentQuery->setValue("rent_money1", 1000);
    w.rentQuery->setValue("rent_invtype", taxable ? "應稅" : "免稅");
    w.rentQuery->setValue("rent_time", "2");
    // periodsChange recomputes the expiry from the periods just set. Button4 then generates the
    // joining bill and one bill per period, three in all.
    w.periodsChange();
    w.Button4Click();
}

void TestFeesWindows::agreementGeneratesAndSavesBills()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.isNew()); // an empty list starts a new agreement
    const QString today = Session::today();
    // An agreement number is the two-digit year counted from 2000, then the month and day from
    // today's date, then a sequence. The first number of the day ends in 01.
    const QString stem = QString::number(QDate::currentDate().year() - 2000) + today.mid(5, 2) + today.mid(8, 2);
    QCOMPARE(w.rentQuery->text("rent_no"), stem + "01");
    // A new agreement starts with an expiry 120 months after today.
    QCOMPARE(w.rentQuery->text("rent_fdate"), addCalendarMonths(today, 120));
    QCOMPARE(w.rentQuery->text("rent_user"), QString("王小明"));
    typeAndLeave(w.DBEdit3, "M001");
    QCOMPARE(w.rentQuery->text("rent_name"), QString("陳怡君"));
    QCOMPARE(w.rentQuery->text("rent_add"), QString("臺北市大安區和平東路二段106號"));
    w.rentQuery->setValue("rent_sdate", "2024/01/31");
    w.startDateChange();
    QCOMPARE(w.rentQuery->text("rent_day"), QString("31"));
    w.rentQuery->setValue("rent_money", 500);
    w.rentQuery->setValue("rent_money1", 1000);
    w.rentQuery->setValue("rent_invtype", "應稅");
    // With one month per period and three periods, the expiry moves three months on from a
    // month-end start and is cut to the last day of the shorter month.
    w.rentQuery->setValue("rent_time_save", "1");
    w.rentQuery->setValue("rent_time", "3");
    QVERIFY(w.periodsChange());
    QCOMPARE(w.rentQuery->text("rent_fdate"), QString("2024/04/30"));
    w.Button4Click();
    // The joining bill plus three periodic bills make four.
    QCOMPARE(w.stockQuery->recordCount(), 4);
    QVERIFY(w.DBEdit15->isReadOnly()); // the joining fee is fixed once bills exist
    // Generating again while bills exist is refused with a message.
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), QString("已產生收費不可重複產生!"));
    w.toolbarsbpostClick();
    QVERIFY(!w.isNew());
    const QString no = stem + "01";
    // Each stored bill starts fully open: its total is copied into stock_acct and stock_ar.
    // rent_time_save holds the bill's period, and the member, fee kind and acct_type 1 are copied
    // onto every bill.
    QCOMPARE(stored("select stock_no, stock_date, stock_sum, stock_text, stock_total, stock_acct, stock_ar, "
                    "rent_time_save, stock_ip, stock_type, acct_type from stock_m where rent_no = ? order by stock_no",
                    {no}),
             QStringList({no + "00|2024/01/31|500|25|525|525|525|01|M001|會費|1",
                          no + "01|2024/01/31|1000|50|1050|1050|1050|01|M001|會費|1",
                          no + "02|2024/02/31|1000|50|1050|1050|1050|02|M001|會費|1",
                          no + "03|2024/03/31|1000|50|1050|1050|1050|03|M001|會費|1"}));
    // The save stamps the session user in rec_save.
    QCOMPARE(scalar(db(), "select rec_save from rent_m where rent_no = ?", {no}).toString(), QString("王小明"));

    // An agreement with bills is not deleted; without them it is, after the question.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可刪除!"));
    // Each press of Button5 deletes the current bill. Four presses remove them all, and the save
    // writes the deletions.
    for (int i = 0; i < 4; ++i)
        w.Button5Click();
    QVERIFY(w.toolbar->sbpost->isEnabled());
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select count(*) from stock_m").toInt(), 0);
    // Without bills the delete asks first. The queued yes lets it remove the agreement.
    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 0);
}

void TestFeesWindows::agreementRules()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    Trent1_F w(nullptr, windowContext());
    // An unknown member is refused as the box is left and the field stays empty. The save that
    // follows then refuses a blank member and writes nothing.
    typeAndLeave(w.DBEdit3, "M999");
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    QCOMPARE(w.rentQuery->text("rent_ip"), QString());
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("客戶不得為空白!"));
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 0);
    w.rentQuery->setValue("rent_sdate", QString());
    dialogs.clear();
    // Without a start date periodsChange returns false. Its message is the first one shown since
    // the clear, under the data-error title.
    QVERIFY(!w.periodsChange());
    QCOMPARE(dialogs.lastText(), QString("請先選擇起始日!"));
    QCOMPARE(dialogs.shown().front().title, QString("資料錯誤"));
}

void TestFeesWindows::renumberedAgreementKeepsItsBills()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    Trent1_F w(nullptr, windowContext());
    typeAndLeave(w.DBEdit3, "M001");
    w.rentQuery->setValue("rent_money1", 800);
    w.rentQuery->setValue("rent_time", "1");
    // The bills are generated while the agreement still holds its first proposed number.
    w.Button4Click();
    // The date changed through the calendar: the bills follow the new number.
    w.Button1Click();
    w.MonthCalendar1->pick(QDate(2024, 3, 5));
    // Picking a date in the calendar gives the agreement that day's first number, and the
    // generated bills are renumbered with it.
    QCOMPARE(w.rentQuery->text("rent_no"), QString("24030501"));
    w.stockQuery->first();
    QCOMPARE(w.stockQuery->text("stock_no"), QString("2403050100"));
    // Another operator takes the number before this save.
    exec(db(), "insert into rent_m (comp, rent_no, rent_date) values (?, '24030501', '2024/03/05')",
         {session().company});
    // The save meets the inserted clash, tells the operator it renumbered, and moves both the
    // agreement and its bills to the next sequence.
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.texts().contains("單號重複自動續編!"), qPrintable(dialogs.texts().join(';')));
    QCOMPARE(w.rentQuery->text("rent_no"), QString("24030502"));
    QCOMPARE(stored("select stock_no, rent_no from stock_m order by stock_no"),
             QStringList({"2403050200|24030502", "2403050201|24030502"}));
}

void TestFeesWindows::collectedBillIsNotChanged()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    const QString no = makeAgreement("M001");
    // Bill 00 becomes collected on a receipt, and bill 01 is given the unsettled marker, as a bill
    // whose receipt was deleted would be.
    exec(db(), "update stock_m set acct_no = 'A113030501', stock_ar = 0, stock_re2 = 525 where stock_no = ?",
         {no + "00"});
    exec(db(), "update stock_m set acct_no = ? where stock_no = ?", {kUnsettled, no + "01"});
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.showAgreement(no));
    QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
    m->setData(m->index(0, 2), 900); // 費用 of the collected bill
    // Editing the collected bill is refused, and its fee goes back to 500.
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可修改!"));
    QCOMPARE(w.stockQuery->value("stock_sum").toInt(), 500);
    w.Button5Click();
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可刪除!"));
    // A bill whose receipt was deleted is changed again, its tax and open amount following.
    w.stockQuery->moveTo(1);
    m->setData(m->index(1, 2), 2000);
    // A taxable 2000 gives 100 tax, so the total and the open amount become 2100.
    QCOMPARE(w.stockQuery->value("stock_text").toInt(), 100);
    QCOMPARE(w.stockQuery->value("stock_ar").toInt(), 2100);
    // The save writes the new sum, tax, total, account amount and open amount of bill 01 together.
    w.toolbarsbpostClick();
    QCOMPARE(stored("select stock_sum, stock_text, stock_total, stock_acct, stock_ar from stock_m where stock_no = ?",
                    {no + "01"}),
             QStringList{"2000|100|2100|2100|2100"});
}

void TestFeesWindows::receiptRules_data()
{
    // Each step string is a +-joined list of operator actions run in order, and message is the
    // last one shown. Order matters: typing cash before loading gives a different refusal than
    // loading without cash. The 100 typed never equals the open total 525 + 1050 + 1050 = 2625.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("save without member") << "save"
                                         << "客戶編號不可以為空!";
    QTest::newRow("load without member") << "load"
                                         << "請指定對象!";
    QTest::newRow("save without bills") << "member+save"
                                        << "沖帳明細不可以為空白!";
    QTest::newRow("settle without amount") << "member+load+settle"
                                           << "請輸入收款金額!";
    QTest::newRow("settle before loading") << "member+cash+settle"
                                           << "請載入帳款以便結帳!";
    QTest::newRow("amount differs") << "member+load+cash+settle"
                                    << "收款金額與未收款金額不符!";
    QTest::newRow("save before settling") << "member+load+save"
                                          << "請按下結帳鈕結帳!";
}

void TestFeesWindows::receiptRules()
{
    QFETCH(QString, step);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    ScriptedDialogs dialogs;
    Tacctlist2 w(nullptr, windowContext());
    QVERIFY(w.isNew());
    for (const QString &s : step.split('+')) {
        if (s == "member")
            typeAndLeave(w.DBEdit3, "M001");
        else if (s == "load")
            w.Button4Click();
        else if (s == "cash")
            typeInto(w.DBEdit6, "100");
        else if (s == "settle")
            w.Button3Click();
        else if (s == "save")
            w.toolbarsbpostClick();
    }
    QCOMPARE(dialogs.lastText(), message);
    QCOMPARE(dialogs.shown().back().title, QString("資料錯誤"));
    // Whatever the refusal, no receipt is written and no bill names one.
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 0);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no <> ''").toInt(), 0);
}

void TestFeesWindows::receiptSettlesAndDeleteReopens()
{
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
    const QString no = makeAgreement("M001"); // 525, 1050, 1050
    ScriptedDialogs dialogs;
    Tacctlist2 w(nullptr, windowContext());
    const QString receipt = w.acctQuery->text("acct_no");
    // Receipt numbers start with A followed by the year counted from 1911, as the expected prefix
    // computes.
    QVERIFY(receipt.startsWith("A" + QString::number(QDate::currentDate().year() - 1911)));
    typeAndLeave(w.DBEdit3, "M001");
    // Edit2 and Edit3 bound the loaded bills by date. Only the joining bill and the first periodic
    // bill fall in the start month, so 525 + 1050 = 1575. Cleared bounds load all three, 2625.
    w.Edit2->setText("2024/01/01");
    w.Edit3->setText("2024/01/31");
    w.Button4Click();
    QCOMPARE(w.stockQuery->recordCount(), 2); // the February bill is outside the period
    QCOMPARE(w.Edit1->text(), QString("1575"));
    w.Edit2->setText("");
    w.Edit3->setText("");
    w.Button4Click();
    QCOMPARE(w.Edit1->text(), QString("2625"));
    w.stockQuery->last();
    w.Button5Click(); // the last bill stays open
    QCOMPARE(w.Edit1->text(), QString("1575"));
    typeInto(w.DBEdit6, "1000");
    typeInto(w.DBEdit11, "500");
    typeInto(w.DBEdit7, "75"); // an allowance counts as money received
    // acct_money adds cash 1000, bank 500 and allowance 75 to 1575. This equals the open total
    // left after dropping the last bill, so settling is accepted.
    QCOMPARE(w.acctQuery->value("acct_money").toInt(), 1575);
    w.Button3Click();
    QVERIFY(w.isSettled());
    // Once settled, the amount boxes are read-only so the settlement cannot drift from the money
    // entered.
    QVERIFY(w.DBEdit6->isReadOnly());
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    // The bill left out keeps an empty receipt number and no date, unlike a bill collected and
    // later reopened.
    QCOMPARE(stored("select stock_no, stock_re2, stock_ar, acct_no, acct_date from stock_m order by stock_no"),
             QStringList({no + "00|525|0|" + receipt + "|" + Session::today(),
                          no + "01|1050|0|" + receipt + "|" + Session::today(), no + "02|0|1050||"}));
    QCOMPARE(stored("select acct_no, acct_type, acct_cash, acct_bank, acct_other, acct_money, acct_re, rec_save "
                    "from acct_m"),
             QStringList{receipt + "|應收|1000|500|75|1575|1575|王小明"});
    // After the save the receipt shows only its own two bills.
    QCOMPARE(w.stockQuery->recordCount(), 2);
    QVERIFY(w.toolbar->sbprint->isEnabled());

    // The report gets one header row, the receipt's two bill rows (the second received 1050) and a
    // row with the company's name.
    const ReportData data = w.receiptReportData(receipt);
    QCOMPARE(data.dataset("acct2rep1")->rowCount(), 1);
    QCOMPARE(data.dataset("acct2rep2")->rowCount(), 2);
    QCOMPARE(data.dataset("acct2rep2")->value(1, "stock_re2").toInt(), 1050);
    QCOMPARE(data.dataset("acct2rep3")->value(0, "comp_name").toString(), session().company);
    QWidget parent;
    TReportPreview *preview = showReport(&parent, "acct2.fr3", data);
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 1);

    dialogs.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 0);
    QCOMPARE(stored("select stock_no, stock_re2, stock_ar, acct_no from stock_m order by stock_no"),
             QStringList({no + "00|0|525|未結", no + "01|0|1050|未結", no + "02|0|1050|"}));
    QVERIFY(w.isNew());       // the list is empty again
    w.toolbarsbcancelClick(); // no receipt at all: no bills shown, nothing to delete
    QCOMPARE(w.stockQuery->recordCount(), 0);
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    // With an empty number deleteReceipt reopens nothing. The two bills reopened earlier still
    // carry the unsettled marker.
    QCOMPARE(deleteReceipt(db(), session().company, QString()), 0);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no = ?", {kUnsettled}).toInt(), 2);
    w.toolbarsbinsertClick();
    typeAndLeave(w.DBEdit3, "M001");
    w.Button4Click();
    // A new receipt loads all three bills, reopened and never collected alike, since both count as
    // open.
    QCOMPARE(w.stockQuery->recordCount(), 3);
}

void TestFeesWindows::secondOperatorIsRefused()
{
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
    // Three untaxed bills, 500 + 1000 + 1000 = 2500. Both windows load and settle all of them
    // before either saves.
    const QString no = makeAgreement("M001", false); // 500, 1000, 1000
    ScriptedDialogs dialogs;
    Tacctlist2 first(nullptr, windowContext());
    Tacctlist2 second(nullptr, windowContext());
    for (Tacctlist2 *w : {&first, &second}) {
        typeAndLeave(w->DBEdit3, "M001");
        w->Button4Click();
        typeInto(w->DBEdit6, "2500");
        w->Button3Click();
    }
    first.toolbarsbpostClick();
    QVERIFY(dialogs.shown().empty());
    // The first save succeeds silently. The second finds the bills changed and its message names
    // bill 00.
    second.toolbarsbpostClick();
    QVERIFY(dialogs.lastText().contains(no + "00"));
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 1);
    // The 2500 is received once only, on the first operator's receipt.
    QCOMPARE(scalar(db(), "select sum(stock_re2) from stock_m").toInt(), 2500);
    QVERIFY(second.isNew()); // the operator's receipt is kept to cancel or correct
}

void TestFeesWindows::postedReceiptAsksTwice()
{
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    ScriptedDialogs dialogs;
    Tacctlist2 w(nullptr, windowContext());
    settleAll(w, "M001");
    w.toolbarsbpostClick();
    const QString receipt = w.acctQuery->text("acct_no");
    // A voucher number on the receipt marks it posted, after which deleting or changing it asks
    // for confirmation.
    exec(db(), "update acct_m set finc_no = 'V001'");
    w.toolbarsbcancelClick();
    w.acctQuery->refresh();
    // The queued answers are yes to the first question and no to the second, so the delete asks
    // twice and stops at the second.
    dialogs.answerYes();
    dialogs.answerNo();
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.shown().size(), size_t(2));
    QVERIFY(dialogs.lastText().contains("傳票"));
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 1);
    // Changing its memo asks too.
    typeInto(w.DBEdit5, "已轉傳票");
    // Answering no leaves the changed memo unsaved. The next save, answered yes, writes it, and
    // the receipt keeps its three bills.
    dialogs.answerNo();
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select acct_memo1 from acct_m").toString(), QString());
    dialogs.answerYes();
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select acct_memo1 from acct_m").toString(), QString("已轉傳票"));
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no = ?", {receipt}).toInt(), 3);
}

void TestFeesWindows::rightsAndApproval()
{
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    Trent1_F w(nullptr, windowContext());
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    QVERIFY(w.toolbar->sblock->isEnabled());
    // Locking stamps the user into rec_lock and disables deleting the agreement and removing
    // bills. Unlocking clears the stamp.
    w.toolbarsblockClick();
    QCOMPARE(scalar(db(), "select rec_lock from rent_m").toString(), QString("王小明"));
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    QVERIFY(w.toolbar->sbunlock->isEnabled());
    QVERIFY(!w.Button5->isEnabled());
    w.toolbarsbunlockClick();
    QCOMPARE(scalar(db(), "select rec_lock from rent_m").toString(), QString());

    // With every right taken away, a receipt window with nothing to show starts nothing, and
    // neither window offers insert or lock.
    windowRights() = RightsFlags{false, false, false, false, false, false};
    Tacctlist2 r(nullptr, windowContext());
    QVERIFY(r.acctQuery->isEmpty()); // no receipt and no right to add: nothing started
    QVERIFY(!r.toolbar->sbinsert->isEnabled());
    Trent1_F noRights(nullptr, windowContext());
    QVERIFY(!noRights.toolbar->sbinsert->isEnabled());
    QVERIFY(!noRights.toolbar->sblock->isEnabled());
}

void TestFeesWindows::documentToOpen()
{
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
    addMember("M002", "林志明");
    const QString first = makeAgreement("M001");
    makeAgreement("M002");
    registerFeesModules();
    // The context carries the number to open. The registry builds the window named rent1_F, which
    // shows that agreement with its three bills.
    ModuleContext context = windowContext(first);
    context.windowName = "rent1_F";
    std::unique_ptr<QWidget> w(modules().create(context, nullptr));
    auto *rent = qobject_cast<Trent1_F *>(w.get());
    QVERIFY(rent);
    QCOMPARE(rent->rentQuery->text("rent_no"), first);
    QCOMPARE(rent->stockQuery->recordCount(), 3);
    QVERIFY(rent->takeDocumentToOpen().isEmpty()); // handed out once
}

void TestFeesWindows::lookupsHandBack()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    addMember("M002", "林志明");
    // The second member gets a contact and bank fields so the test can see which of them a pick
    // copies.
    exec(db(), "update custom set cus_att = '陳媽媽', cus_bank1 = '台灣銀行', cus_bank3 = '012-3456789' "
               "where cus_no = 'M002'");
    const QString first = makeAgreement("M001");
    {
        Trent1_F w(nullptr, windowContext());
        // On an existing agreement the member picker is disabled. On a new one it is enabled and
        // the agreement lookup is not.
        QVERIFY(!w.Button7->isEnabled()); // members are picked only for a new agreement
        w.toolbarsbinsertClick();
        QVERIFY(w.Button7->isEnabled());
        QVERIFY(!w.Button6->isEnabled());
        Tshcus members;
        members.Edit1->setText("M002");
        members.BitBtn2Click();
        members.DBGrid1DblClick(0);
        w.memberPicked(members);
        QCOMPARE(w.rentQuery->text("rent_name"), QString("林志明"));
        QCOMPARE(w.rentQuery->text("rent_att"), QString()); // a picked member leaves the contact empty
        // The bank account is copied from the picked member, while the contact is left empty.
        QCOMPARE(w.rentQuery->text("rent_bank3"), QString("012-3456789"));
        w.toolbarsbcancelClick();
        Tshrent agreements;
        agreements.Edit1->setText(first);
        agreements.BitBtn2Click();
        agreements.DBGrid1DblClick(0);
        // After cancelling the new agreement, picking the saved one from the agreement lookup
        // shows it with its bills.
        w.agreementPicked(agreements);
        QCOMPARE(w.rentQuery->text("rent_no"), first);
        QCOMPARE(w.stockQuery->recordCount(), 3);
    }
    Tacctlist2 r(nullptr, windowContext());
    Tshcus members;
    members.Edit1->setText("M002");
    members.BitBtn2Click();
    members.DBGrid1DblClick(0);
    r.memberPicked(members);
    QCOMPARE(r.acctQuery->text("acct_ip"), QString("M002"));
    QCOMPARE(r.acctQuery->text("acct_bank1"), QString("台灣銀行"));
    r.Button4Click();
    // M002 has no bills, so loading gives an empty list.
    QCOMPARE(r.stockQuery->recordCount(), 0);
    r.memberPicked(members); // the same member again keeps what was loaded
    Tshcus other;
    other.Edit1->setText("M001");
    other.BitBtn2Click();
    other.DBGrid1DblClick(0);
    // A different member replaces the first one, and loading brings in M001's three open bills,
    // which are then settled and saved.
    r.memberPicked(other);
    r.Button4Click();
    typeInto(r.DBEdit6, r.Edit1->text());
    r.Button3Click();
    r.toolbarsbpostClick();
    const QString saved = r.acctQuery->text("acct_no");
    r.toolbarsbinsertClick();
    r.toolbarsbcancelClick();
    // Insert then cancel leaves no receipt current. The lookup's first row is the only saved
    // receipt, and picking it reloads the receipt with its three bills.
    Tshacct receipts;
    receipts.BitBtn2Click();
    receipts.DBGrid1DblClick(0);
    r.receiptPicked(receipts);
    QCOMPARE(r.acctQuery->text("acct_no"), saved);
    QCOMPARE(r.stockQuery->recordCount(), 3);
}

void TestFeesWindows::billDateAddressAndPostedBill()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    const QString no = makeAgreement("M001");
    // The address picker is a shell service replaced here by a stub. It is reset afterwards so
    // later tests do not use it.
    shellServices().pickAddress = [](QWidget *) { return AddressPick{"新北市板橋區文化路一段1號", "220"}; };
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.btnAddress->isEnabled());
    w.btnAddressClick();
    QCOMPARE(w.rentQuery->text("rent_add"), QString("新北市板橋區文化路一段1號"));
    shellServices().pickAddress = nullptr;
    w.stockQuery->moveTo(1);
    // billDateClick opens the calendar for the current bill, row 1. The picked day becomes that
    // bill's date at save.
    w.billDateClick();
    w.MonthCalendar1->pick(QDate(2024, 2, 5));
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select stock_date from stock_m where stock_no = ?", {no + "01"}).toString(),
             QString("2024/02/05"));
    QCOMPARE(scalar(db(), "select rent_add from rent_m").toString(), QString("新北市板橋區文化路一段1號"));

    // A bill already posted as a voucher is changed only on a second word.
    exec(db(), "update stock_m set finc_no = 'V001' where stock_no = ?", {no + "01"});
    w.toolbarSpeedButton2Click();
    w.stockQuery->moveTo(1);
    QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
    // Column 7 of the grid is stored as stock_ivno. Changing it on the posted bill makes the save
    // ask first.
    m->setData(m->index(1, 7), "AB12345678");
    dialogs.clear();
    dialogs.answerNo();
    // Answered no, the save writes nothing and the invoice number stays empty. Answered yes, it is
    // written.
    w.toolbarsbpostClick();
    QVERIFY(dialogs.lastText().contains("傳票"));
    QCOMPARE(scalar(db(), "select stock_ivno from stock_m where stock_no = ?", {no + "01"}).toString(), QString());
    dialogs.answerYes();
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select stock_ivno from stock_m where stock_no = ?", {no + "01"}).toString(),
             QString("AB12345678"));
}

void TestFeesWindows::billsFollowTheAgreement_data()
{
    QTest::addColumn<bool>("leaveBoxes");
    // The toolbar's save takes no focus: boxes typed into and not left are taken at save too.
    QTest::newRow("boxes left") << true;
    QTest::newRow("saved from the toolbar") << false;
}

void TestFeesWindows::billsFollowTheAgreement()
{
    QFETCH(bool, leaveBoxes);
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    addMember("M002", "林志明");
    Trent1_F w(nullptr, windowContext());
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), QString("請先輸入會員編號"));
    QVERIFY(w.stockQuery->isEmpty());
    fillAgreement(w, "M001");
    QCOMPARE(w.stockQuery->recordCount(), 3);
    // The member corrected and the number typed after the bills were generated.
    const QString typedNo = todayStem(DocumentKind::Agreement) + "77";
    // Both the member and the number change after the bills exist. Leaving the boxes applies the
    // change at once, while only typing leaves it for the save to pick up.
    for (const auto &[box, text] : {std::pair{w.DBEdit3, QString("M002")}, std::pair{w.DBEdit2, typedNo}})
        leaveBoxes ? typeAndLeave(box, text) : typeInto(box, text);
    if (leaveBoxes) {
        w.stockQuery->first();
        QCOMPARE(w.stockQuery->text("stock_no"), typedNo + "00"); // the list follows at once
    }
    w.toolbarsbpostClick();
    // Either way, the agreement and all three bills end with the typed number, the corrected
    // member and that member's name.
    QCOMPARE(stored("select rent_no, rent_ip, rent_name from rent_m"), QStringList{typedNo + "|M002|林志明"});
    QCOMPARE(stored("select stock_no, rent_no, stock_ip, stock_name from stock_m order by stock_no"),
             QStringList({typedNo + "00|" + typedNo + "|M002|林志明", typedNo + "01|" + typedNo + "|M002|林志明",
                          typedNo + "02|" + typedNo + "|M002|林志明"}));
}

void TestFeesWindows::typedMemberIsCheckedAtSave()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    Trent1_F rent(nullptr, windowContext());
    rent.toolbarsbinsertClick();
    Tacctlist2 receipt(nullptr, windowContext());
    // In both windows an unknown member is typed without leaving the box. The save catches it with
    // a single message and empties the box.
    for (const auto &[window, box] : {std::pair<Tbase *, QLineEdit *>{&rent, rent.DBEdit3},
                                      std::pair<Tbase *, QLineEdit *>{&receipt, receipt.DBEdit3}}) {
        dialogs.clear();
        typeInto(box, "M999");
        window->toolbarsbpostClick();
        QCOMPARE(dialogs.texts(), QStringList{"客戶不存在!"});
        QCOMPARE(box->text(), QString());
    }
    // Loading bills takes the typed member too, with its name.
    typeInto(receipt.DBEdit3, "M001");
    receipt.Button4Click();
    QCOMPARE(receipt.acctQuery->text("acct_name"), QString("陳怡君"));
    QCOMPARE(receipt.stockQuery->recordCount(), 3);
    // Nothing beyond the agreement from makeAgreement is saved, and no receipt is written by
    // loading.
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 1);
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 0);
}

void TestFeesWindows::billCollectedMeanwhileIsNotOverwritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("fee changed") << "fee";
    QTest::newRow("bill deleted") << "delete";
}

void TestFeesWindows::billCollectedMeanwhileIsNotOverwritten()
{
    QFETCH(QString, change);
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    const QString no = makeAgreement("M001", false); // 500, 1000, 1000
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.showAgreement(no));
    w.stockQuery->moveTo(1);
    // The operator changes bill 01's fee, or deletes the bill, without saving. Moving to row 0
    // posts the fee edit.
    if (change == "fee") {
        QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
        m->setData(m->index(1, 2), 2000);
        w.stockQuery->moveTo(0);
    } else {
        w.Button5Click();
    }
    QVERIFY(dialogs.shown().empty());
    const QString receipt = dayStem(numberingRule(DocumentKind::Receipt), Session::today()) + "01";
    // Meanwhile another operator collects bill 01.
    collectElsewhere(no + "01", receipt);
    // The save is refused with a message naming bill 01. The database keeps the other operator's
    // collection and the untouched bills 00 and 02.
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.lastText().contains(no + "01"), qPrintable(dialogs.lastText()));
    QCOMPARE(dialogs.shown().back().title, QString("資料錯誤"));
    QCOMPARE(
        stored("select stock_no, stock_sum, stock_total, stock_ar, stock_re2, acct_no from stock_m "
               "order by stock_no"),
        QStringList({no + "00|500|500|500|0|", no + "01|1000|1000|0|1000|" + receipt, no + "02|1000|1000|1000|0|"}));
    QVERIFY(w.toolbar->sbcancel->isEnabled()); // the operator's change waits to be cancelled
}

void TestFeesWindows::fullDayRefusesNewDocuments()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    // The sequence has two digits. With 01 to 99 taken today for both agreements and receipts, no
    // number is left for a new document of either kind.
    for (int i = 1; i <= 99; ++i) {
        const QString seq = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        insertRow(db(), "rent_m",
                  {{"comp", session().company},
                   {"rent_no", todayStem(DocumentKind::Agreement) + seq},
                   {"rent_date", Session::today()}});
        insertRow(db(), "acct_m",
                  {{"comp", session().company},
                   {"acct_no", todayStem(DocumentKind::Receipt) + seq},
                   {"acct_date", Session::today()},
                   {"acct_type", "應收"}});
    }
    Trent1_F rent(nullptr, windowContext());
    Tacctlist2 receipt(nullptr, windowContext());
    for (DocumentWindow *w : std::initializer_list<DocumentWindow *>{&rent, &receipt}) {
        QVERIFY(!w->isAdding());
        dialogs.clear();
        w->toolbarsbinsertClick();
        // Insert shows a message naming 99. The window does not start adding, and stays browsing
        // the document numbered 99.
        QVERIFY2(dialogs.lastText().contains("99"), qPrintable(dialogs.lastText()));
        QVERIFY(!w->isAdding());
        QCOMPARE(w->header()->state(), Dataset::State::Browse);
        QCOMPARE(w->number().right(2), QString("99"));
    }
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 99);
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 99);
}

void TestFeesWindows::documentWithoutNumberIsNotSaved()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    Trent1_F rent(nullptr, windowContext());
    rent.toolbarsbinsertClick();
    typeAndLeave(rent.DBEdit3, "M001");
    // An emptied number box is refused at save, and only the earlier agreement exists.
    typeAndLeave(rent.DBEdit2, "");
    rent.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("單號不可以為空白!"));
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 1);

    // A receipt whose number went missing never settles its bills under an empty number.
    Tacctlist2 r(nullptr, windowContext());
    settleAll(r, "M001");
    // The receipt's number is cleared after settling. The save refuses, and every bill's open
    // amount still equals its account amount, so none was settled under an empty number.
    r.acctQuery->setValue("acct_no", QString());
    r.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("單號不可以為空白!"));
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 0);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where stock_ar = stock_acct").toInt(), 3);
}

void TestFeesWindows::postedBillEditsAskAndSave()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    const QString first = makeAgreement("M001");
    const QString second = makeAgreement("M001");
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.showAgreement(first));
    QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
    // Bill 02's fee is changed in the grid, and leaving the row posts it. The header stays
    // browsing, yet save and cancel are enabled and moving to the next agreement is not.
    m->setData(m->index(2, 2), 1200);
    w.stockQuery->moveTo(0); // the edit is posted by leaving the row
    QCOMPARE(w.rentQuery->state(), Dataset::State::Browse);
    QVERIFY(w.toolbar->sbpost->isEnabled());
    QVERIFY(w.toolbar->sbcancel->isEnabled());
    QVERIFY(!w.toolbar->sbnext->isEnabled());
    dialogs.answerNo();
    // Showing another agreement asks whether to leave. Answered no, the first agreement stays with
    // its edit.
    QVERIFY(!w.showAgreement(second));
    QCOMPARE(dialogs.lastText(), QString("確定要離開嗎?"));
    QCOMPARE(w.rentQuery->text("rent_no"), first);
    w.toolbarsbpostClick();
    // A taxable 1200 adds 60 tax, so the total and the open amount are 1260. After the save
    // nothing is left to save.
    QCOMPARE(stored("select stock_sum, stock_total, stock_ar from stock_m where stock_no = ?", {first + "02"}),
             QStringList{"1200|1260|1260"});
    QVERIFY(!w.toolbar->sbpost->isEnabled());
}

void TestFeesWindows::approvalWritesPendingAndLocksBills()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    const QString no = makeAgreement("M001");
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.Button4->isEnabled());
    QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
    // Bill 01's fee is edited and posted by leaving the row, and is still unsaved when lock is
    // pressed.
    m->setData(m->index(1, 2), 2000);
    w.stockQuery->moveTo(0);
    QVERIFY(w.toolbar->sblock->isEnabled());
    // Locking saves the pending edit first, without a question, so bill 01 holds 2000 plus 100
    // tax. Then it stamps rec_lock.
    w.toolbarsblockClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    QCOMPARE(stored("select rec_lock from rent_m"), QStringList{"王小明"});
    QCOMPARE(stored("select stock_sum, stock_ar from stock_m where stock_no = ?", {no + "01"}),
             QStringList{"2000|2100"});
    QVERIFY(!w.hasUnsavedChanges());
    // Approved: no bill is generated, changed or deleted.
    QVERIFY(!w.Button4->isEnabled());
    QVERIFY(!w.Button5->isEnabled());
    QVERIFY(w.TfrmColorDBGrid1->isReadOnly());
    QVERIFY(!(m->flags(m->index(1, 2)) & Qt::ItemIsEditable));
    QVERIFY(!w.toolbar->sbpost->isEnabled());
    w.toolbarsbunlockClick();
    QCOMPARE(stored("select rec_lock from rent_m"), QStringList{""});
    QVERIFY(w.Button4->isEnabled());
    QVERIFY(!w.TfrmColorDBGrid1->isReadOnly());
}

void TestFeesWindows::billingDay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << "0" << false;
    QTest::newRow("45") << "45" << false;
    QTest::newRow("1.") << "1." << false;
    QTest::newRow("31") << "31" << true;
    QTest::newRow("5") << "5" << true;
}

void TestFeesWindows::billingDay()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString refused = "帳款日只能是 1 到 31 日!";
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    Trent1_F w(nullptr, windowContext());
    typeAndLeave(w.DBEdit3, "M001");
    // DBEdit14 holds the billing day, and leaving the box checks what was typed.
    typeAndLeave(w.DBEdit14, typed);
    if (accepted) {
        QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
        w.Button4Click();
        w.stockQuery->last();
        // The last bill is dated on the typed day, padded to two digits.
        QCOMPARE(w.stockQuery->text("stock_date").right(2), QString("%1").arg(typed.toInt(), 2, 10, QChar('0')));
        w.toolbarsbpostClick();
        QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 1);
        return;
    }
    // A refused day gives its message once when the box is left. It is refused again when
    // generating, leaving no bills, and again at save, leaving no agreement.
    QCOMPARE(dialogs.texts(), QStringList{refused});
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), refused);
    QVERIFY(w.stockQuery->isEmpty());
    dialogs.clear();
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.texts(), QStringList{refused});
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 0);
}

void TestFeesWindows::startDateForEveryNewAgreement()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    Trent1_F w(nullptr, windowContext());
    fillAgreement(w, "M001");
    w.toolbarsbpostClick();
    QVERIFY(w.DBEdit10->isReadOnly()); // its bills were generated from it
    QVERIFY(!w.Button2->isEnabled());
    for (int i = 0; i < 2; ++i) {
        // Each new agreement makes the start date editable again, even right after saving one
        // whose bills fixed it.
        w.toolbarsbinsertClick();
        QVERIFY(!w.DBEdit10->isReadOnly());
        QVERIFY(w.Button2->isEnabled());
        typeAndLeave(w.DBEdit3, "M001");
        // Button2 opens the calendar for the start date. The day picked becomes the billing day.
        w.Button2Click();
        w.MonthCalendar1->pick(QDate(2024, 6, 15));
        QCOMPARE(w.rentQuery->text("rent_day"), QString("15"));
        w.toolbarsbpostClick();
    }
    QCOMPARE(stored("select rent_sdate from rent_m order by rent_no"),
             QStringList({"2024/01/31", "2024/06/15", "2024/06/15"}));
}

void TestFeesWindows::overlongAddressIsRefused()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    // Four copies of a stored address are too long. The single message names the address field and
    // the limit 50.
    const QString longAddress = QString("臺北市大安區和平東路二段106號").repeated(4);
    shellServices().pickAddress = [longAddress](QWidget *) { return AddressPick{longAddress, "106"}; };
    Trent1_F w(nullptr, windowContext());
    w.btnAddressClick();
    shellServices().pickAddress = nullptr;
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QCOMPARE(dialogs.shown().back().title, QString("資料錯誤"));
    QVERIFY2(dialogs.lastText().contains("連絡地址") && dialogs.lastText().contains("50"),
             qPrintable(dialogs.lastText()));
    // The old address stays, and the agreement has no unsaved change.
    QCOMPARE(w.rentQuery->text("rent_add"), QString("臺北市大安區和平東路二段106號"));
    QVERIFY(!w.hasUnsavedChanges());
}

namespace {

// Runs with the next modal lookup once it is shown: what it started with, then how it is closed.
void whenLookupShows(const std::function<void(Tsbase &)> &handle)
{
    // singleShot(0) fires once the lookup's modal loop is running, so the active modal widget is
    // the lookup. If handle leaves it open, reject makes the modal call return.
    QTimer::singleShot(0, [handle] {
        auto *lookup = qobject_cast<Tsbase *>(QApplication::activeModalWidget());
        QVERIFY(lookup);
        handle(*lookup);
        if (lookup->isVisible())
            lookup->reject();
    });
}

} // namespace

void TestFeesWindows::lookupsTakeTypedTextAndCloseWithoutPick()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    addMember("M002", "林志明");
    const QString no = makeAgreement("M001");
    Trent1_F rent(nullptr, windowContext());
    // The windows are shown so that modal lookups, activation and focus behave as they do for an
    // operator.
    rent.show();
    // The agreement lookup starts with what the toolbar's box holds.
    rent.toolbar->Edit1->setText(no.left(6));
    QString started;
    whenLookupShows([&](Tsbase &lookup) { started = lookup.Edit1->text(); });
    rent.Button6->click();
    QCOMPARE(started, no.left(6));

    // The member lookup starts with the typed text; its close box and Escape pick nothing.
    rent.toolbarsbinsertClick();
    rent.activateWindow();
    // The box needs focus so that clicking Button7 takes the focus away from it, as an operator's
    // click would.
    QVERIFY(QTest::qWaitForWindowActive(&rent));
    rent.DBEdit3->setFocus();
    QVERIFY(rent.DBEdit3->hasFocus());
    typeInto(rent.DBEdit3, "林");
    int listed = 0;
    whenLookupShows([&](Tsbase &lookup) {
        started = lookup.Edit1->text();
        listed = lookup.query()->recordCount();
        lookup.close();
    });
    // Pressing the button takes the focus from the box: the typed text is a search, not a number.
    QTest::mouseClick(rent.Button7, Qt::LeftButton);
    QCOMPARE(started, QString("林"));
    // Exactly one member's name contains the typed text, so the lookup lists one row. Closing it
    // picks nothing, and the name stays empty.
    QCOMPARE(listed, 1);
    QCOMPARE(rent.rentQuery->text("rent_name"), QString());

    Tacctlist2 receipt(nullptr, windowContext());
    receipt.show();
    // Escape in the receipt's member lookup picks nothing, fills no member or name, and shows no
    // message.
    whenLookupShows([&](Tsbase &lookup) { QTest::keyClick(&lookup, Qt::Key_Escape); });
    receipt.Button9->click();
    QCOMPARE(receipt.acctQuery->text("acct_ip"), QString());
    QCOMPARE(receipt.acctQuery->text("acct_name"), QString());
    QVERIFY(dialogs.shown().empty());
}

void TestFeesWindows::newReceiptCannotBeDeleted()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    makeAgreement("M001");
    Tacctlist2 w(nullptr, windowContext());
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    settleAll(w, "M001"); // settling posts the new receipt, still unsaved
    QVERIFY(w.isNew());
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    w.toolbarsbpostClick();
    // Only a saved receipt can be deleted.
    QVERIFY(w.toolbar->sbdelete->isEnabled());
}

namespace {

// A second operator's connection to the same database, closed before the database goes.
struct SecondConnection {
    QSqlDatabase db;
    SecondConnection()
    {
        // The clone shares the main connection's settings under its own name. If it cannot open,
        // the run stops, since no concurrent step could work.
        db = QSqlDatabase::cloneDatabase(QSqlDatabase::database("CUSConnection1"), "second");
        if (!db.open())
            qFatal("second connection: %s", qPrintable(db.lastError().text()));
    }
    ~SecondConnection()
    {
        // The handle is dropped before removeDatabase, because Qt warns about, and keeps, a
        // connection that is still referenced.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("second");
    }
};

// The second operator collects one bill on a receipt of its own, through the rules the receipt window
// saves with. Returns the receipt's number.
QString collectOn(const QSqlDatabase &db, const QString &billNo)
{
    const QString company = session().company;
    Dataset bills(db, "stock_m");
    bills.open("select * from stock_m where comp = ? and stock_no = ? and stock_type = ?", {company, billNo, kFeeKind});
    Dataset receipt(db, "acct_m");
    receipt.open("select * from acct_m where comp = ? and acct_no is null", {company});
    // One bill's open amount becomes both the receipt's money and the snapshot the save checks.
    // This makes the collection go through the same rules as the receipt window.
    const qint64 open = openTotal(bills);
    receipt.append();
    for (const auto &[field, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"comp", company},
             {"acct_no", calnonum(db, numberingRule(DocumentKind::Receipt), company, Session::today())},
             {"acct_date", Session::today()},
             {"acct_ip", bills.value("stock_ip")},
             {"acct_type", "應收"},
             {"acct_cash", open},
             {"acct_checknum", 0},
             {"acct_other", 0},
             {"acct_bank", 0},
             {"acct_money", open}})
        receipt.setValue(field, value);
    receipt.post();
    settleReceipt(receipt, bills);
    saveReceipt(company, receipt, bills, {{bills.value("rid").toLongLong(), open}});
    return receipt.text("acct_no");
}

// The rows of the agreement's bill list not yet collected.
std::vector<int> openRows(const Trent1_F &w)
{
    std::vector<int> rows;
    // isCollected decides from a bill's receipt number whether it is already collected. Only the
    // other rows may be changed or deleted.
    for (int r = 0; r < w.stockQuery->recordCount(); ++r)
        if (!isCollected(w.stockQuery->valueAt(r, w.stockQuery->fieldIndex("acct_no")).toString()))
            rows.push_back(r);
    return rows;
}

} // namespace

// Random work of two operators through the windows (and a second connection collecting at the same
// time): after every step each bill, receipt and agreement still agree with each other.
void TestFeesWindows::randomSequenceKeepsInvariants()
{
    ORL_FRESH_DB(fresh);
    SecondConnection second;
    ScriptedDialogs dialogs;
    const QStringList members{"M001", "M002", "M003"};
    for (const QString &m : members)
        addMember(m, "會員" + m);
    Trent1_F rent(nullptr, windowContext());
    Tacctlist2 receipt(nullptr, windowContext());
    // A fixed seed makes every run take the same steps, so a fault reported at a given step can be
    // replayed.
    QRandomGenerator rng(20240305);
    const auto coin = [&rng] { return rng.bounded(2) == 1; };
    // The coin decides whether a box is left or only typed into. Both the leave handlers and the
    // pickup at save are exercised.
    const auto type = [&](QLineEdit *box, const QString &text) {
        coin() ? typeAndLeave(box, text) : typeInto(box, text);
    };
    const auto pickAgreement = [&] {
        const QStringList all = stored("select rent_no from rent_m order by rent_no");
        return all.isEmpty() ? QString() : all[int(rng.bounded(all.size()))];
    };
    // A new receipt with the member's open bills loaded; false (and cancelled) when there are none.
    const auto loadReceipt = [&](const QString &member) {
        if (!receipt.isNew())
            receipt.toolbarsbinsertClick();
        type(receipt.DBEdit3, member);
        receipt.Button4Click();
        if (!receipt.stockQuery->isEmpty())
            return true;
        receipt.toolbarsbcancelClick();
        return false;
    };
    QStringList receipts;
    // Typed agreement sequences count up from 60, so each typed number is new. A clash with an
    // automatic number is answered by renumbering, and that message is always allowed.
    int typedSequence = 60;
    int refusedConcurrent = 0;
    for (int step = 0; step < 60; ++step) {
        dialogs.clear();
        // Any message outside allowed fails the step. Each case adds the messages it expects to
        // show.
        QStringList allowed{renumberedMessage()};
        const QString member = members[int(rng.bounded(members.size()))];
        const int what = int(rng.bounded(6));
        switch (what) {
        case 0: { // a new agreement: bills tried before the member, member corrected, number typed
            if (!rent.isNew())
                rent.toolbarsbinsertClick();
            if (coin()) {
                rent.Button4Click();
                allowed << "請先輸入會員編號";
            }
            type(rent.DBEdit3, member);
            // Joining fee 0, 500 or 1000, periodic fee 700 to 1299, and 0 to 3 periods.
            rent.rentQuery->setValue("rent_money", qint64(rng.bounded(3)) * 500);
            rent.rentQuery->setValue("rent_money1", 700 + rng.bounded(600));
            rent.rentQuery->setValue("rent_time", QString::number(rng.bounded(4)));
            rent.rentQuery->setValue("rent_invtype", coin() ? "應稅" : "免稅");
            rent.Button4Click();
            if (coin())
                type(rent.DBEdit3, members[int(rng.bounded(members.size()))]);
            if (coin())
                type(rent.DBEdit2, todayStem(DocumentKind::Agreement) + QString::number(typedSequence++));
            rent.toolbarsbpostClick();
            // Every new agreement must be saved, whatever was corrected or typed after the bills
            // were generated.
            QVERIFY(!rent.isNew());
            break;
        }
        case 1: { // a receipt of a member's open bills, one possibly left out
            if (!loadReceipt(member))
                break;
            // A bill is left out only when more than one is loaded, so the receipt is never
            // emptied.
            if (receipt.stockQuery->recordCount() > 1 && coin()) {
                receipt.stockQuery->moveTo(int(rng.bounded(receipt.stockQuery->recordCount())));
                receipt.Button5Click();
            }
            typeInto(receipt.DBEdit6, receipt.Edit1->text());
            receipt.Button3Click();
            receipt.toolbarsbpostClick();
            QVERIFY(!receipt.isNew());
            receipts << receipt.acctQuery->text("acct_no");
            break;
        }
        case 2: { // a receipt deleted: its bills open again
            if (receipts.isEmpty())
                break;
            if (receipt.isNew())
                receipt.toolbarsbcancelClick();
            // takeAt drops the receipt from the list so it is never deleted twice. The queued yes
            // answers the delete question.
            QVERIFY(receipt.showReceipt(receipts.takeAt(int(rng.bounded(receipts.size())))));
            dialogs.answerYes();
            allowed << "確定要刪除嗎?";
            receipt.toolbarsbdeleteClick();
            break;
        }
        case 3:   // an open bill's fee changed or the bill deleted, and saved
        case 4: { // the same while the second operator collects that bill
            const QString no = pickAgreement();
            if (no.isEmpty() || !rent.showAgreement(no))
                break;
            const std::vector<int> open = openRows(rent);
            if (open.empty())
                break;
            const int row = open[size_t(rng.bounded(int(open.size())))];
            const QString billNo = rent.stockQuery->valueAt(row, rent.stockQuery->fieldIndex("stock_no")).toString();
            rent.stockQuery->moveTo(row);
            if (coin()) {
                QAbstractItemModel *m = rent.TfrmColorDBGrid1->model();
                m->setData(m->index(row, 2), 500 + rng.bounded(1000));
            } else {
                rent.Button5Click();
            }
            // In case 4 the second connection collects the chosen bill before the save, so the
            // save must be refused with a message naming it.
            if (what == 4) {
                receipts << collectOn(second.db, billNo);
                allowed = QStringList{};
            }
            rent.toolbarsbpostClick();
            if (what == 4) {
                QVERIFY2(dialogs.lastText().contains(billNo), qPrintable(dialogs.lastText()));
                ++refusedConcurrent;
                // The expected refusal is counted and cleared, and cancel drops the operator's
                // pending change so the next step starts clean.
                dialogs.clear();
                rent.toolbarsbcancelClick();
            }
            break;
        }
        default: { // a receipt settled while the second operator collects one of its bills
            if (!loadReceipt(member))
                break;
            // After loading, the second connection collects one of the receipt's bills. The
            // settlement then meets a changed bill, is refused naming it, and is cancelled.
            receipt.stockQuery->moveTo(int(rng.bounded(receipt.stockQuery->recordCount())));
            const QString billNo = receipt.stockQuery->text("stock_no");
            receipts << collectOn(second.db, billNo);
            typeInto(receipt.DBEdit6, receipt.Edit1->text());
            receipt.Button3Click();
            receipt.toolbarsbpostClick();
            QVERIFY2(dialogs.lastText().contains(billNo), qPrintable(dialogs.lastText()));
            ++refusedConcurrent;
            dialogs.clear();
            receipt.toolbarsbcancelClick();
            break;
        }
        }
        for (const QString &text : dialogs.texts())
            QVERIFY2(allowed.contains(text), qPrintable(QString("step %1 (%2): %3").arg(step).arg(what).arg(text)));
        // Bills, receipts and agreements must agree after every step, not only at the end.
        const QStringList faults = feeInvariantFaults(db(), session().company);
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString("after step %1 (%2):\n").arg(step).arg(what) + faults.join('\n')));
    }
    // The run must have met at least one refusal, saved a receipt and left some bill open (no
    // receipt number, or the unsettled marker), so the seed is known to have exercised those
    // paths.
    QVERIFY(refusedConcurrent > 0);
    QVERIFY(scalar(db(), "select count(*) from acct_m").toInt() > 0);
    QVERIFY(
        scalar(db(), "select count(*) from stock_m where acct_no is null or acct_no = '' or acct_no = ?", {kUnsettled})
            .toInt() > 0);
}

QTEST_MAIN(TestFeesWindows)
#include "tst_fees_windows.moc"
