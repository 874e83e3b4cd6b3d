#include "core/referencedata.h"
#include "core/sqldialect.h"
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

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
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
    if (!w.isNew())
        w.toolbarsbinsertClick();
    typeAndLeave(w.DBEdit3, member);
    w.rentQuery->setValue("rent_sdate", "2024/01/31");
    w.startDateChange();
    w.rentQuery->setValue("rent_money", 500);
    w.rentQuery->setValue("rent_money1", 1000);
    w.rentQuery->setValue("rent_invtype", taxable ? "應稅" : "免稅");
    w.rentQuery->setValue("rent_time", "2");
    w.periodsChange();
    w.Button4Click();
    w.toolbarsbpostClick();
    return w.rentQuery->text("rent_no");
}

void TestFeesWindows::agreementGeneratesAndSavesBills()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    addMember("M001", "陳怡君");
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.isNew()); // an empty list starts a new agreement
    const QString today = Session::today();
    const QString stem = QString::number(QDate::currentDate().year() - 2000) + today.mid(5, 2) + today.mid(8, 2);
    QCOMPARE(w.rentQuery->text("rent_no"), stem + "01");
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
    w.rentQuery->setValue("rent_time_save", "1");
    w.rentQuery->setValue("rent_time", "3");
    QVERIFY(w.periodsChange());
    QCOMPARE(w.rentQuery->text("rent_fdate"), QString("2024/04/30"));
    w.Button4Click();
    QCOMPARE(w.stockQuery->recordCount(), 4);
    QVERIFY(w.DBEdit15->isReadOnly()); // the joining fee is fixed once bills exist
    w.Button4Click();
    QCOMPARE(dialogs.lastText(), QString("已產生收費不可重複產生!"));
    w.toolbarsbpostClick();
    QVERIFY(!w.isNew());
    const QString no = stem + "01";
    QCOMPARE(stored("select stock_no, stock_date, stock_sum, stock_text, stock_total, stock_acct, stock_ar, "
                    "rent_time_save, stock_ip, stock_type, acct_type from stock_m where rent_no = ? order by stock_no",
                    {no}),
             QStringList({no + "00|2024/01/31|500|25|525|525|525|01|M001|會費|1",
                          no + "01|2024/01/31|1000|50|1050|1050|1050|01|M001|會費|1",
                          no + "02|2024/02/31|1000|50|1050|1050|1050|02|M001|會費|1",
                          no + "03|2024/03/31|1000|50|1050|1050|1050|03|M001|會費|1"}));
    QCOMPARE(scalar(db(), "select rec_save from rent_m where rent_no = ?", {no}).toString(), QString("王小明"));

    // An agreement with bills is not deleted; without them it is, after the question.
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可刪除!"));
    for (int i = 0; i < 4; ++i)
        w.Button5Click();
    QVERIFY(w.toolbar->sbpost->isEnabled());
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select count(*) from stock_m").toInt(), 0);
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
    typeAndLeave(w.DBEdit3, "M999");
    QCOMPARE(dialogs.lastText(), QString("客戶不存在!"));
    QCOMPARE(w.rentQuery->text("rent_ip"), QString());
    w.toolbarsbpostClick();
    QCOMPARE(dialogs.lastText(), QString("客戶不得為空白!"));
    QCOMPARE(scalar(db(), "select count(*) from rent_m").toInt(), 0);
    w.rentQuery->setValue("rent_sdate", QString());
    dialogs.clear();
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
    w.Button4Click();
    // The date changed through the calendar: the bills follow the new number.
    w.Button1Click();
    w.MonthCalendar1->pick(QDate(2024, 3, 5));
    QCOMPARE(w.rentQuery->text("rent_no"), QString("24030501"));
    w.stockQuery->first();
    QCOMPARE(w.stockQuery->text("stock_no"), QString("2403050100"));
    // Another operator takes the number before this save.
    exec(db(), "insert into rent_m (comp, rent_no, rent_date) values (?, '24030501', '2024/03/05')",
         {session().company});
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
    exec(db(), "update stock_m set acct_no = 'A113030501', stock_ar = 0, stock_re2 = 525 where stock_no = ?",
         {no + "00"});
    exec(db(), "update stock_m set acct_no = ? where stock_no = ?", {kUnsettled, no + "01"});
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.showAgreement(no));
    QAbstractItemModel *m = w.TfrmColorDBGrid1->model();
    m->setData(m->index(0, 2), 900); // 費用 of the collected bill
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可修改!"));
    QCOMPARE(w.stockQuery->value("stock_sum").toInt(), 500);
    w.Button5Click();
    QCOMPARE(dialogs.lastText(), QString("已有收款紀錄不可刪除!"));
    // A bill whose receipt was deleted is changed again, its tax and open amount following.
    w.stockQuery->moveTo(1);
    m->setData(m->index(1, 2), 2000);
    QCOMPARE(w.stockQuery->value("stock_text").toInt(), 100);
    QCOMPARE(w.stockQuery->value("stock_ar").toInt(), 2100);
    w.toolbarsbpostClick();
    QCOMPARE(stored("select stock_sum, stock_text, stock_total, stock_acct, stock_ar from stock_m where stock_no = ?",
                    {no + "01"}),
             QStringList{"2000|100|2100|2100|2100"});
}

void TestFeesWindows::receiptRules_data()
{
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
    QVERIFY(receipt.startsWith("A" + QString::number(QDate::currentDate().year() - 1911)));
    typeAndLeave(w.DBEdit3, "M001");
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
    QCOMPARE(w.acctQuery->value("acct_money").toInt(), 1575);
    w.Button3Click();
    QVERIFY(w.isSettled());
    QVERIFY(w.DBEdit6->isReadOnly());
    w.toolbarsbpostClick();
    QVERIFY2(dialogs.shown().empty(), qPrintable(dialogs.lastText()));
    QCOMPARE(stored("select stock_no, stock_re2, stock_ar, acct_no, acct_date from stock_m order by stock_no"),
             QStringList({no + "00|525|0|" + receipt + "|" + Session::today(),
                          no + "01|1050|0|" + receipt + "|" + Session::today(), no + "02|0|1050||"}));
    QCOMPARE(stored("select acct_no, acct_type, acct_cash, acct_bank, acct_other, acct_money, acct_re, rec_save "
                    "from acct_m"),
             QStringList{receipt + "|應收|1000|500|75|1575|1575|王小明"});
    QCOMPARE(w.stockQuery->recordCount(), 2);
    QVERIFY(w.toolbar->sbprint->isEnabled());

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
    QCOMPARE(deleteReceipt(db(), session().company, QString()), 0);
    QCOMPARE(scalar(db(), "select count(*) from stock_m where acct_no = ?", {kUnsettled}).toInt(), 2);
    w.toolbarsbinsertClick();
    typeAndLeave(w.DBEdit3, "M001");
    w.Button4Click();
    QCOMPARE(w.stockQuery->recordCount(), 3);
}

void TestFeesWindows::secondOperatorIsRefused()
{
    ORL_FRESH_DB(fresh);
    addMember("M001", "陳怡君");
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
    second.toolbarsbpostClick();
    QVERIFY(dialogs.lastText().contains(no + "00"));
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 1);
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
    typeAndLeave(w.DBEdit3, "M001");
    w.Button4Click();
    typeInto(w.DBEdit6, w.Edit1->text());
    w.Button3Click();
    w.toolbarsbpostClick();
    const QString receipt = w.acctQuery->text("acct_no");
    exec(db(), "update acct_m set finc_no = 'V001'");
    w.toolbarsbcancelClick();
    w.acctQuery->refresh();
    dialogs.answerYes();
    dialogs.answerNo();
    w.toolbarsbdeleteClick();
    QCOMPARE(dialogs.shown().size(), size_t(2));
    QVERIFY(dialogs.lastText().contains("傳票"));
    QCOMPARE(scalar(db(), "select count(*) from acct_m").toInt(), 1);
    // Changing its memo asks too.
    typeInto(w.DBEdit5, "已轉傳票");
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
    w.toolbarsblockClick();
    QCOMPARE(scalar(db(), "select rec_lock from rent_m").toString(), QString("王小明"));
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    QVERIFY(w.toolbar->sbunlock->isEnabled());
    QVERIFY(!w.Button5->isEnabled());
    w.toolbarsbunlockClick();
    QCOMPARE(scalar(db(), "select rec_lock from rent_m").toString(), QString());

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
    exec(db(), "update custom set cus_att = '陳媽媽', cus_bank1 = '台灣銀行', cus_bank3 = '012-3456789' "
               "where cus_no = 'M002'");
    const QString first = makeAgreement("M001");
    {
        Trent1_F w(nullptr, windowContext());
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
        QCOMPARE(w.rentQuery->text("rent_bank3"), QString("012-3456789"));
        w.toolbarsbcancelClick();
        Tshrent agreements;
        agreements.Edit1->setText(first);
        agreements.BitBtn2Click();
        agreements.DBGrid1DblClick(0);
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
    QCOMPARE(r.stockQuery->recordCount(), 0);
    r.memberPicked(members); // the same member again keeps what was loaded
    Tshcus other;
    other.Edit1->setText("M001");
    other.BitBtn2Click();
    other.DBGrid1DblClick(0);
    r.memberPicked(other);
    r.Button4Click();
    typeInto(r.DBEdit6, r.Edit1->text());
    r.Button3Click();
    r.toolbarsbpostClick();
    const QString saved = r.acctQuery->text("acct_no");
    r.toolbarsbinsertClick();
    r.toolbarsbcancelClick();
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
    shellServices().pickAddress = [](QWidget *) { return AddressPick{"新北市板橋區文化路一段1號", "220"}; };
    Trent1_F w(nullptr, windowContext());
    QVERIFY(w.btnAddress->isEnabled());
    w.btnAddressClick();
    QCOMPARE(w.rentQuery->text("rent_add"), QString("新北市板橋區文化路一段1號"));
    shellServices().pickAddress = nullptr;
    w.stockQuery->moveTo(1);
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
    m->setData(m->index(1, 7), "AB12345678");
    dialogs.clear();
    dialogs.answerNo();
    w.toolbarsbpostClick();
    QVERIFY(dialogs.lastText().contains("傳票"));
    QCOMPARE(scalar(db(), "select stock_ivno from stock_m where stock_no = ?", {no + "01"}).toString(), QString());
    dialogs.answerYes();
    w.toolbarsbpostClick();
    QCOMPARE(scalar(db(), "select stock_ivno from stock_m where stock_no = ?", {no + "01"}).toString(),
             QString("AB12345678"));
}

QTEST_MAIN(TestFeesWindows)
#include "tst_fees_windows.moc"
