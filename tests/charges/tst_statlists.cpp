/*
 * makeWindow builds a statistics window by key, fillBoxes types the period and window-specific
 * criteria, queryButtonClick runs the query, and keysOf and totalsOf read the listed rows and
 * totals back. The data-driven queries test runs that path row by row; the other tests cover the
 * calendars, refusals, hand-offs to other windows through shellServices and a ModuleLauncher,
 * member labels, the spreadsheet export, report layouts compared with golden files, and random
 * rounds checked against SQL. init sets up the session, full rights and a stub file opener.
 * cleanup clears the shell hooks and module registrations that single tests install, so later
 * tests start without them.
 */
#include "charges/charges.h"
#include "charges/tacctlist4.h"
#include "charges/tacctlist6.h"
#include "charges/tnumservice.h"
#include "charges/tserlist1.h"
#include "charges/tserlist3.h"
#include "core/referencedata.h"
#include "core/sheetreader.h"
#include "core/sqldialect.h"
#include "core/statlists.h"
#include "fees/fees.h"
#include "fees/trelist1.h"
#include "fees/trelist3.h"
#include "fees/trent1_f.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "report/reportdesigner.h"
#include "report/reportlayout.h"
#include "report/reportpreview.h"
#include "report/reporttemplate.h"
#include "shell/launcher.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

// The six statistics windows driven as an operator would, over a small fixture of two companies
// that reuse document numbers, and their statements and totals checked against plain SQL sums.
class TestStatlists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void queries_data();
    void queries();
    void periodRefusal();
    void commonBehaviour();
    void classCaptionsAndPeriods();
    void handOffs();
    void labelRows();
    void exportReadBack();
    void reportsGolden();
    void designPassword();
    void memberChargesShowEveryAmount_data();
    void memberChargesShowEveryAmount();
    void randomTotalsAndNothingWritten();

private:
    // All fixture inserts and SQL checks use the window's own connection, CUSConnection1.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    static QString comp() { return session().company; }
    // This second company reuses member and document numbers, so a missing company filter shows up
    // as extra rows or amounts.
    static QString other() { return QStringLiteral("分公司"); }
    static void fixture();
    static QStringList tableSums();
};

namespace {

// These keys are shared by makeWindow, rowKey, fillBoxes and totalsOf. commonBehaviour loops over
// all six.
const char *const kWindows[] = {"serlist1", "serlist3", "acctlist4", "acctlist6", "relist1", "relist3"};

// Any name not matched falls through to Trelist3, so a misspelt key builds that window without
// complaint.
std::unique_ptr<TStatList> makeWindow(const QString &name)
{
    if (name == "serlist1")
        return std::make_unique<Tserlist1>(nullptr, windowContext());
    if (name == "serlist3")
        return std::make_unique<Tserlist3>(nullptr, windowContext());
    if (name == "acctlist4")
        return std::make_unique<Tacctlist4>(nullptr, windowContext());
    if (name == "acctlist6")
        return std::make_unique<Tacctlist6>(nullptr, windowContext());
    if (name == "relist1")
        return std::make_unique<Trelist1>(nullptr, windowContext());
    return std::make_unique<Trelist3>(nullptr, windowContext());
}

// What identifies a listed row of each window.
QString rowKey(const QString &window, const Dataset &d, int r)
{
    // Reads field f of row r as text.
    const auto v = [&](const char *f) { return d.valueAt(r, d.fieldIndex(QLatin1String(f))).toString(); };
    // serlist1 lists item lines, so a document number repeats across rows. Its key adds the item
    // name, for example "S24050101/素描".
    if (window == "serlist1")
        return v("ser_no") + "/" + v("item_name");
    if (window == "serlist3")
        return v("ser_no");
    // Class charges are identified by period and student, for example "01/" followed by the
    // student name.
    if (window == "acctlist4")
        return v("class_velta") + "/" + v("class_username");
    if (window == "acctlist6")
        return v("acct_no");
    if (window == "relist1")
        return v("stock_no");
    return v("rent_no");
}

// Fills the boxes of a window: the period, then up to three window-specific values.
void fillBoxes(TStatList &w, const QString &window, const QString &from, const QString &to, const QStringList &args)
{
    // Edit1 is null for a window without period boxes. Edit2 is assumed present whenever Edit1 is.
    if (w.Edit1) {
        w.Edit1->setText(from);
        w.Edit2->setText(to);
    }
    if (window == "serlist1")
        static_cast<Tserlist1 &>(w).ComboBox1->setEditText(args.value(0));
    else if (window == "serlist3")
        static_cast<Tserlist3 &>(w).Edit3->setText(args.value(0));
    else if (window == "acctlist4") {
        // For acctlist4, the first value is the class and the second is the period, which is left
        // blank to mean all periods.
        auto &a = static_cast<Tacctlist4 &>(w);
        a.setClass(args.value(0), QString());
        a.ComboBox1->setEditText(args.value(1));
    } else if (window == "relist1") {
        // For relist1, the values are the lower and upper member number and the payment status.
        auto &r = static_cast<Trelist1 &>(w);
        r.Edit3->setText(args.value(0));
        r.Edit4->setText(args.value(1));
        // Without a third value the status is 未收, so relist1 rows with no args expect unpaid bills
        // only.
        r.ComboBox1->setCurrentText(args.value(2).isEmpty() ? QStringLiteral("未收") : args.value(2));
    }
}

QStringList keysOf(const QString &window, const TStatList &w)
{
    QStringList out;
    for (int r = 0; r < w.ADOQuery1->recordCount(); ++r)
        out << rowKey(window, *w.ADOQuery1, r);
    return out;
}

// Only serlist3 and relist1 have totals, in the order outstanding, received and gross. The other
// windows give an empty string, which is why their data rows expect "".
QString totalsOf(const QString &window, const TStatList &w)
{
    if (window == "serlist3") {
        const auto t = static_cast<const Tserlist3 &>(w).totals();
        return QStringLiteral("%1/%2/%3").arg(t.outstanding).arg(t.received).arg(t.gross);
    }
    if (window == "relist1") {
        const auto t = static_cast<const Trelist1 &>(w).totals();
        return QStringLiteral("%1/%2/%3").arg(t.outstanding).arg(t.collected).arg(t.total);
    }
    return {};
}

// Returns an empty string when the dump equals the golden file, otherwise a message with the path
// and the new dump. With ORLENTA_UPDATE_GOLDEN set, it rewrites the golden file first, so the
// comparison that follows passes.
QString goldenCompare(const QString &name, const QString &dump)
{
    const QString golden = QStringLiteral(ORLENTA_SOURCE_DIR "/tests/charges/golden/") + name;
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QFile f(golden);
        if (f.open(QIODevice::WriteOnly))
            f.write(dump.toUtf8());
    }
    QFile f(golden);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + golden;
    const QString want = QString::fromUtf8(f.readAll());
    return want == dump ? QString() : QStringLiteral("differs from ") + golden + "\n" + dump;
}

// If the template fails to load, the error text is returned in place of a dump and then fails the
// golden comparison.
QString layoutDump(const QString &templateFile, const ReportData &data)
{
    ReportTemplate t;
    QString error;
    if (!t.load(QStringLiteral(ORLENTA_SOURCE_DIR "/rep/") + templateFile, &error))
        return error;
    LayoutOptions options;
    // A fixed clock and program folder keep printed timestamps and paths the same between runs, so
    // the golden files stay valid.
    options.now = QDateTime(QDate(2024, 5, 6), QTime(9, 0));
    options.programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    return layoutReport(t, data, options).dump();
}

} // namespace

void TestStatlists::init()
{
    session().company = initialCompanyName();
    session().userName = QStringLiteral("王小明");
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
    windowRights() = RightsFlags{true, true, true, true, true, true};
    // Each test starts with an opener that reports success, so exports never reach the real one.
    setFileOpener([](const QString &) { return true; });
}

void TestStatlists::cleanup()
{
    // These hooks are installed by single tests and capture their locals. Clearing them keeps a
    // later test from calling into a finished one.
    shellServices().openModule = nullptr;
    shellServices().pickMember = nullptr;
    shellServices().memberLabelRows = nullptr;
    // handOffs relies on numservice and rent1_F being registered, so both are removed after each
    // test.
    for (const char *name : {"numservice", "rent1_F"})
        modules().remove(name);
}

// Two companies that reuse the same document numbers; member numbers that compare as text.
void TestStatlists::fixture()
{
    // As text, "A0010" sorts between "A001" and "A010". The relist1 range A001 to A010 therefore
    // takes A0010 and leaves out A011.
    const QString c = comp();
    for (const auto &[no, name, tel] :
         {std::tuple{"A001", "陳怡君", "02-1111"}, std::tuple{"A0010", "林志明", "02-2222"},
          std::tuple{"A010", "王小美", "02-3333"}, std::tuple{"A011", "張大同", "02-4444"}})
        addMember(c, no, name, {{"cus_add", QStringLiteral("臺北市%1號").arg(no)}, {"cus_tel1", tel}});
    addMember(other(), "A001", "別家會員", {{"cus_add", "高雄市"}});
    // ser_ar is the total minus the amount received: 210 charged with 100 received leaves 110
    // outstanding.
    const auto service = [](const QString &company, const QString &no, const QString &date, const QString &type,
                            const QString &member, qint64 total, qint64 received) {
        insertRow(db(), "service_m",
                  {{"comp", company},
                   {"ser_no", no},
                   {"ser_date", date},
                   {"ser_type", type},
                   {"ser_ip", member},
                   {"ser_att", member},
                   {"ser_tel1", "02"},
                   {"ser_invtype", "免稅"},
                   {"ser_sum", total},
                   {"ser_text", 0},
                   {"ser_total", total},
                   {"ser_re", received},
                   {"ser_ar", total - received}});
    };
    const auto line = [](const QString &company, const QString &no, const QString &date, const QString &cat,
                         const QString &name, qint64 price) {
        insertRow(db(), "service_item",
                  {{"comp", company},
                   {"ser_no", no},
                   {"ser_date", date},
                   {"ser_type", "銷售"},
                   {"item_cat", cat},
                   {"item_name", name},
                   {"item_p", price}});
    };
    // The session company has four documents with totals 100+210+300+50 = 660, received
    // 100+100+0+50 = 250 and outstanding 0+110+300+0 = 410. These are the "410/250/660" expected
    // from serlist3.
    service(c, "S24050101", "2024/05/01", "銷售", "A001", 100, 100);
    line(c, "S24050101", "2024/05/01", "課程", "素描", 60);
    line(c, "S24050101", "2024/05/01", "教材", "畫冊", 40);
    // The 報名 document has no item lines, so serlist1 never lists it, although serlist3 does.
    service(c, "S24050201", "2024/05/02", "報名", "A0010", 210, 100);
    service(c, "S24050301", "2024/05/03", "銷售", "A010", 300, 0);
    line(c, "S24050301", "2024/05/03", "課程", "油畫", 300);
    service(c, "S24060101", "2024/06/01", "銷售", "A001", 50, 50);
    line(c, "S24060101", "2024/06/01", "教材", "畫筆", 50);
    // The other company reuses S24050101 with 999. A total of 100 rather than 999 proves the
    // company was matched.
    service(other(), "S24050101", "2024/05/01", "銷售", "A001", 999, 0);
    line(other(), "S24050101", "2024/05/01", "課程", "別家", 999);

    // A bill carries acct_no A113 only when nothing is open, that is when stock_ar is zero.
    const auto bill = [](const QString &company, const QString &type, const QString &no, const QString &date,
                         const QString &member, qint64 total, qint64 open) {
        insertRow(db(), "stock_m",
                  {{"comp", company},
                   {"stock_type", type},
                   {"stock_no", no},
                   {"stock_date", date},
                   {"stock_ip", member},
                   {"stock_name", member + "君"},
                   {"stock_sum", total},
                   {"stock_text", 0},
                   {"stock_total", total},
                   {"stock_ar", open},
                   {"acct_no", open ? "" : "A113"}});
    };
    // Of the session company's fee bills, R002, R004 and R005 are fully open, R003 has 300 of 800
    // open and R001 is paid. R006 is 進貨 and never counts as a fee bill.
    bill(c, "會費", "R001", "2024/01/10", "A001", 1000, 0);
    bill(c, "會費", "R002", "2024/02/10", "A0010", 1200, 1200);
    bill(c, "會費", "R003", "2024/03/10", "A010", 800, 300);
    bill(c, "會費", "R004", "2024/03/10", "A011", 500, 500);
    bill(c, "會費", "R005", "2024/02/01", "A001", 1000, 1000);
    bill(c, "進貨", "R006", "2024/02/01", "A001", 50, 50);
    bill(other(), "會費", "R002", "2024/02/10", "A001", 777, 777);

    const auto agreement = [](const QString &company, const QString &no, const QString &expiry, const QString &member) {
        insertRow(db(), "rent_m",
                  {{"comp", company},
                   {"rent_no", no},
                   {"rent_fdate", expiry},
                   {"rent_date", "2024/01/01"},
                   {"rent_ip", member},
                   {"rent_name", member + "君"},
                   {"rent_money", 1000}});
    };
    // Inserted out of number order; relist3 is expected to list them as F001, F002, F003.
    agreement(c, "F002", "2025/01/31", "A0010");
    agreement(c, "F001", "2024/12/31", "A001");
    agreement(c, "F003", "2024/06/30", "A010");
    agreement(other(), "F001", "2024/12/31", "A001");

    // class_acct is the fee plus a fixed 100 of 材料費, and the third item is left empty.
    const auto charge = [](const QString &company, const QString &classNo, const QString &period,
                           const QString &student, double fee) {
        insertRow(db(), "student_ar",
                  {{"comp", company},
                   {"class_no", classNo},
                   {"class_velta", period},
                   {"class_username", student},
                   {"class_day", "2024/05/01-2024/05/31"},
                   {"class_item1", "學費"},
                   {"class_mon1", fee},
                   {"class_item2", "材料費"},
                   {"class_mon2", 100.0},
                   {"class_item3", ""},
                   {"class_acct", fee + 100},
                   {"class_re", 0.0}});
    };
    // Period 02 is inserted first, yet acctlist4 is expected to list the 01 rows before it.
    charge(c, "C01", "02", "林志明", 2000);
    charge(c, "C01", "01", "陳怡君", 2000);
    charge(c, "C01", "01", "王小美", 1800);
    charge(c, "C02", "01", "張大同", 1500);
    charge(other(), "C01", "01", "別家學生", 900);

    // Every receipt is 100 in cash for member A001, and only the type and date differ between
    // them.
    const auto receipt = [](const QString &company, const QString &no, const QString &date, const QString &type) {
        insertRow(db(), "acct_m",
                  {{"comp", company},
                   {"acct_no", no},
                   {"acct_date", date},
                   {"acct_type", type},
                   {"acct_ip", "A001"},
                   {"acct_name", "陳怡君"},
                   {"acct_cash", 100},
                   {"acct_checknum", 0},
                   {"acct_other", 0},
                   {"acct_money", 100}});
    };
    // acctlist6 is expected to list T002 before T001 and to leave out T003, whose type is 應收.
    receipt(c, "T002", "2024/05/01", "學費");
    receipt(c, "T001", "2024/05/02", "學費");
    receipt(c, "T003", "2024/05/01", "應收");
    receipt(other(), "T001", "2024/05/01", "學費");
}

void TestStatlists::queries_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("totals");
    // Lines are expected grouped with the 教材 lines before the 課程 lines, and the other company's 別家
    // line is absent.
    const QStringList all1{"S24050101/畫冊", "S24060101/畫筆", "S24050101/素描", "S24050301/油畫"};
    QTest::newRow("serlist1 blank") << "serlist1"
                                    << ""
                                    << "" << QStringList{} << all1 << "";
    QTest::newRow("serlist1 from") << "serlist1"
                                   << "2024/05/02"
                                   << "" << QStringList{} << QStringList{"S24060101/畫筆", "S24050301/油畫"} << "";
    QTest::newRow("serlist1 to") << "serlist1"
                                 << ""
                                 << "2024/05/01" << QStringList{} << QStringList{"S24050101/畫冊", "S24050101/素描"}
                                 << "";
    QTest::newRow("serlist1 category") << "serlist1"
                                       << ""
                                       << "" << QStringList{"課程"} << QStringList{"S24050101/素描", "S24050301/油畫"}
                                       << "";
    QTest::newRow("serlist1 category in a month")
        << "serlist1"
        << "2024/06/01"
        << "2024/06/30" << QStringList{"教材"} << QStringList{"S24060101/畫筆"} << "";
    QTest::newRow("serlist3 blank, both kinds")
        << "serlist3"
        << ""
        << "" << QStringList{} << QStringList{"S24050101", "S24060101", "S24050201", "S24050301"} << "410/250/660";
    QTest::newRow("serlist3 one day") << "serlist3"
                                      << "2024/05/02"
                                      << "2024/05/02" << QStringList{} << QStringList{"S24050201"} << "110/100/210";
    // A001's two documents give gross 100+50 = 150, all of it received, so the totals are
    // "0/150/150".
    QTest::newRow("serlist3 member") << "serlist3"
                                     << ""
                                     << "" << QStringList{"A001"} << QStringList{"S24050101", "S24060101"}
                                     << "0/150/150";
    QTest::newRow("serlist3 nothing") << "serlist3"
                                      << "2025/01/01"
                                      << "" << QStringList{"A001"} << QStringList{} << "0/0/0";
    QTest::newRow("acctlist4 all periods")
        << "acctlist4"
        << ""
        << "" << QStringList{"C01"} << QStringList{"01/陳怡君", "01/王小美", "02/林志明"} << "";
    QTest::newRow("acctlist4 one period") << "acctlist4"
                                          << ""
                                          << "" << QStringList{"C01", "02"} << QStringList{"02/林志明"} << "";
    QTest::newRow("acctlist6 blank") << "acctlist6"
                                     << ""
                                     << "" << QStringList{} << QStringList{"T002", "T001"} << "";
    QTest::newRow("acctlist6 one day") << "acctlist6"
                                       << "2024/05/02"
                                       << "2024/05/02" << QStringList{} << QStringList{"T001"} << "";
    QTest::newRow("relist1 全部 blank") << "relist1"
                                        << ""
                                        << "" << QStringList{"", "", "全部"}
                                        << QStringList{"R001", "R005", "R002", "R003", "R004"} << "3000/1500/4500";
    // Unpaid fee bills: outstanding 1200+300+500+1000 = 3000, gross 1200+800+500+1000 = 3500, and
    // collected 3500-3000 = 500. 全部 adds the paid R001, giving 3000/1500/4500.
    QTest::newRow("relist1 未收") << "relist1"
                                  << ""
                                  << "" << QStringList{} << QStringList{"R005", "R002", "R003", "R004"}
                                  << "3000/500/3500";
    QTest::newRow("relist1 已收") << "relist1"
                                  << ""
                                  << "" << QStringList{"", "", "已收"} << QStringList{"R001"} << "0/1000/1000";
    // The range A001 to A010 leaves out A011's R004: outstanding 1200+300+1000 = 2500, collected
    // 1000+500 = 1500, gross 4000.
    QTest::newRow("relist1 A001-A010 takes A0010")
        << "relist1"
        << ""
        << "" << QStringList{"A001", "A010", "全部"} << QStringList{"R001", "R005", "R002", "R003"} << "2500/1500/4000";
    // On that one day only R003 and R004 match: 300+500 = 800 outstanding, 500 collected from
    // R003, and 1300 gross.
    QTest::newRow("relist1 one day") << "relist1"
                                     << "2024/03/10"
                                     << "2024/03/10" << QStringList{"", "", "全部"} << QStringList{"R003", "R004"}
                                     << "800/500/1300";
    // R001, R005 and R006 are dated before the from date, which leaves R002, R003 and R004: 2000
    // outstanding and 2500 gross.
    QTest::newRow("relist1 from only") << "relist1"
                                       << "2024/02/10"
                                       << "" << QStringList{"", "", "全部"} << QStringList{"R002", "R003", "R004"}
                                       << "2000/500/2500";
    QTest::newRow("relist1 nothing") << "relist1"
                                     << "2030/01/01"
                                     << "" << QStringList{} << QStringList{} << "0/0/0";
    QTest::newRow("relist3 blank") << "relist3"
                                   << ""
                                   << "" << QStringList{} << QStringList{"F001", "F002", "F003"} << "";
    QTest::newRow("relist3 to") << "relist3"
                                << ""
                                << "2024/12/31" << QStringList{} << QStringList{"F001", "F003"} << "";
}

void TestStatlists::queries()
{
    QFETCH(QString, window);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, args);
    QFETCH(QStringList, listed);
    QFETCH(QString, totals);
    ORL_FRESH_DB(fresh);
    fixture();
    ScriptedDialogs dialogs;
    // No is queued for the print question that the printing windows ask after a query. acctlist4
    // and acctlist6 leave it unused.
    dialogs.answerNo();
    auto w = makeWindow(window);
    fillBoxes(*w, window, from, to, args);
    w->queryButtonClick();
    QCOMPARE(keysOf(window, *w), listed);
    QCOMPARE(totalsOf(window, *w), totals);
}

void TestStatlists::periodRefusal()
{
    ORL_FRESH_DB(fresh);
    fixture();
    ScriptedDialogs dialogs;
    dialogs.answerNo();
    Trelist3 w(nullptr, windowContext());
    w.queryButtonClick();
    QCOMPARE(w.ADOQuery1->recordCount(), 3);
    // A box with part of a date is refused with its caption, and the list stays.
    typeInto(w.Edit1, "202405");
    dialogs.clear();
    w.queryButtonClick();
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QCOMPARE(dialogs.shown()[0].title, QString("資料錯誤"));
    QVERIFY(dialogs.lastText().startsWith("期間從的日期"));
    // The refused query leaves the earlier three rows listed.
    QCOMPARE(w.ADOQuery1->recordCount(), 3);
    // A day that does not exist is refused as well, and the message quotes the typed text.
    w.Edit1->setText("2024/02/30");
    w.queryButtonClick();
    QVERIFY(dialogs.lastText().contains("2024/02/30"));
}

void TestStatlists::commonBehaviour()
{
    ORL_FRESH_DB(fresh);
    fixture();
    for (const char *name : kWindows) {
        const QString window = QLatin1String(name);
        ScriptedDialogs dialogs;
        auto w = makeWindow(window);
        // acctlist4 and acctlist6 neither print nor ask; the other four ask once per query.
        const bool prints = window != "acctlist4" && window != "acctlist6";
        // Before any query, both the search button and print are disabled.
        QVERIFY2(!w->toolbar->SpeedButton10->isEnabled(), name);
        QVERIFY2(!w->toolbar->sbprint->isEnabled(), name);
        // acctlist6 is skipped here because it opens with today's date in both boxes, which is
        // checked below.
        if (w->Edit1 && window != "acctlist6") {
            // The from calendar fills both boxes; the to calendar only the to box.
            w->Button1Click();
            w->MonthCalendar1->pick(QDate(2024, 5, 1));
            QCOMPARE(w->Edit1->text(), QString("2024/05/01"));
            QCOMPARE(w->Edit2->text(), QString("2024/05/01"));
            w->Button2Click();
            w->MonthCalendar1->pick(QDate(2024, 12, 31));
            QCOMPARE(w->Edit1->text(), QString("2024/05/01"));
            QCOMPARE(w->Edit2->text(), QString("2024/12/31"));
            w->Edit1->clear();
            w->Edit2->clear();
        }
        // acctlist4 refuses to query without a class, so one is set first.
        if (window == "acctlist4")
            static_cast<Tacctlist4 &>(*w).setClass("C01", "素描班");
        if (window == "acctlist6") {
            QCOMPARE(w->Edit1->text(), Session::today());
            QCOMPARE(w->Edit2->text(), Session::today());
            w->Edit1->clear();
            w->Edit2->clear();
        }
        if (prints)
            dialogs.answerNo();
        w->queryButtonClick();
        QVERIFY2(!w->ADOQuery1->isEmpty(), name);
        // Only the windows that print ask, with No the default; Tacctlist4 and Tacctlist6 keep print off.
        QCOMPARE(dialogs.shown().size(), size_t(prints ? 1 : 0));
        if (prints) {
            QCOMPARE(dialogs.shown()[0].title, QString("列印確認"));
            QCOMPARE(dialogs.shown()[0].text, QString("是否要列印?"));
        }
        QCOMPARE(w->toolbar->sbprint->isEnabled(), prints);
        // Each queued answer must be consumed, so a window that asked a question it should not, or
        // failed to ask, is caught.
        QVERIFY2(dialogs.allAnswersUsed(), name);
        // No cell takes typing.
        const QAbstractItemModel *m = w->TfrmColorDBGrid1->DBGrid1->model();
        for (int c = 0; c < m->columnCount(); ++c)
            QVERIFY2(!(m->flags(m->index(0, c)) & Qt::ItemIsEditable), name);
        // The grid follows the window's width.
        w->show();
        w->resize(1200, 700);
        // The grid stays 24 pixels narrower than the window: 1176 at a window width of 1200.
        QCOMPARE(w->TfrmColorDBGrid1->width(), 1200 - 24);
        dialogs.clear();
        // Leaving a read-only list asks nothing.
        w->toolbarsbexitClick();
        QVERIFY(dialogs.shown().empty());
    }
}

void TestStatlists::classCaptionsAndPeriods()
{
    ORL_FRESH_DB(fresh);
    fixture();
    ScriptedDialogs dialogs;
    Tacctlist4 w(nullptr, windowContext());
    QCOMPARE(w.windowTitle(), QString("課程收費"));
    QCOMPARE(w.title->text(), QString("課程收費統計"));
    QStringList periods;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        periods << w.ComboBox1->itemText(i);
    // Before a class is chosen, the period box offers all twelve months, 01 to 12.
    QCOMPARE(periods, stats::monthPeriods());
    QCOMPARE(periods.first(), QString("01"));
    QCOMPARE(periods.last(), QString("12"));
    QCOMPARE(w.Label3->text(), QString("不指定期別代表查詢全部"));
    // Without a class the query refuses.
    w.queryButtonClick();
    QCOMPARE(dialogs.lastText(), QString("請先選取班別!"));
    // Choosing a class fills the number and name boxes and narrows the periods to those stored for
    // it, 01 and 02, with nothing selected.
    w.setClass("C01", "素描班");
    QCOMPARE(w.Edit3->text(), QString("C01"));
    QCOMPARE(w.Edit4->text(), QString("素描班"));
    periods.clear();
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        periods << w.ComboBox1->itemText(i);
    QCOMPARE(periods, (QStringList{"01", "02"}));
    QCOMPARE(w.ComboBox1->currentText(), QString());
    w.queryButtonClick();
    // The amount captions are the class's item names. The third item is empty, so it has no
    // caption.
    QCOMPARE(w.amountCaption(1), QString("學費"));
    QCOMPARE(w.amountCaption(2), QString("材料費"));
    QCOMPARE(w.amountCaption(3), QString());
    const QAbstractItemModel *m = w.TfrmColorDBGrid1->DBGrid1->model();
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QString("學費"));
    QVERIFY(!w.TfrmColorDBGrid1->DBGrid1->isColumnHidden(3));
    QVERIFY(!w.TfrmColorDBGrid1->DBGrid1->isColumnHidden(4));
    // Columns 5 to 10 are hidden, while columns 3 and 4 are shown, one for each captioned amount.
    for (int c = 5; c < 11; ++c)
        QVERIFY(w.TfrmColorDBGrid1->DBGrid1->isColumnHidden(c));
    QCOMPARE(m->headerData(11, Qt::Horizontal).toString(), QString("總金額"));
    QVERIFY(w.TfrmColorDBGrid1->isReadOnly());
}

void TestStatlists::handOffs()
{
    ORL_FRESH_DB(fresh);
    fixture();
    registerChargesModules();
    registerFeesModules();
    QMdiArea area;
    ModuleLauncher launcher(&area, nullptr);
    // The window's open requests are routed to a real launcher over an MDI area, so the test can
    // see which window opened and under which program code.
    shellServices().openModule = [&launcher](const QString &window, const QString &code, const QString &kind,
                                             const QString &document) {
        launcher.openModule(window, code, kind, true, true, document);
    };
    // Returns the widget of the first MDI sub-window, or null when none is open.
    const auto shown = [&area]() -> QWidget * {
        return area.subWindowList().isEmpty() ? nullptr : area.subWindowList().front()->widget();
    };
    ScriptedDialogs dialogs;
    {
        // A line's document opens in the charging window; another company's same number is not it.
        dialogs.answerNo();
        Tserlist1 w(nullptr, windowContext());
        w.ComboBox1->setEditText("課程");
        w.queryButtonClick();
        w.ADOQuery1->moveTo(0);
        w.Button3Click();
        auto *numservice = qobject_cast<Tnumservice *>(shown());
        QVERIFY(numservice);
        // Row 0 of the 課程 query is the session company's S24050101. Its total of 100 rather than
        // the other company's 999 shows the company was passed along.
        QCOMPARE(numservice->number(), QString("S24050101"));
        QCOMPARE(numservice->serviceQuery->text("ser_total").toInt(), 100);
        QCOMPARE(numservice->context().programCode, QString("G02"));
        delete area.subWindowList().front();
        // Once the G02 rights row is gone, the same button is refused with a message and no window
        // opens.
        exec(db(), "delete from acctright where u_prog = 'G02'");
        w.Button3Click();
        QCOMPARE(dialogs.lastText(), QString("\n\r沒有權限!"));
        QVERIFY(area.subWindowList().isEmpty());
    }
    {
        // An enrolment opens the enrolment window (not registered here: the operator is told).
        dialogs.answerNo();
        Tserlist3 w(nullptr, windowContext());
        w.queryButtonClick();
        QVERIFY(w.ADOQuery1->locate("ser_no", "S24050201"));
        // S24050201 is the enrolment document. It is answered with a 尚未提供 message because no
        // enrolment window is registered.
        w.Button4Click();
        QVERIFY(dialogs.lastText().contains("尚未提供"));
        QVERIFY(area.subWindowList().isEmpty());
        QVERIFY(w.ADOQuery1->locate("ser_no", "S24050301"));
        // S24050301 is a 銷售 document, so it goes to numservice, which is refused because G02's
        // rights were removed earlier in this test.
        w.Button4Click();
        QCOMPARE(dialogs.lastText(), QString("\n\r沒有權限!"));
    }
    {
        // The fee window opens under its own code: R01 is not what counts.
        dialogs.answerNo();
        Trelist3 w(nullptr, windowContext());
        w.queryButtonClick();
        QVERIFY(w.ADOQuery1->locate("rent_no", "F002"));
        exec(db(), "delete from acctright where u_prog = 'R01'");
        w.Button3Click();
        auto *fees = qobject_cast<Trent1_F *>(shown());
        QVERIFY(fees);
        QCOMPARE(fees->number(), QString("F002"));
        // The fee window opens under program code F01. Only removing F01's rights afterwards makes
        // the button refuse.
        QCOMPARE(fees->context().programCode, QString("F01"));
        delete area.subWindowList().front();
        exec(db(), "delete from acctright where u_prog = 'F01'");
        w.Button3Click();
        QCOMPARE(dialogs.lastText(), QString("\n\r沒有權限!"));
        QVERIFY(area.subWindowList().isEmpty());
    }
}

void TestStatlists::labelRows()
{
    ORL_FRESH_DB(fresh);
    fixture();
    ScriptedDialogs dialogs;
    QList<QVariantMap> handed;
    // Collects each row handed to the label hook, in the order given.
    shellServices().memberLabelRows = [&handed](QWidget *, const LabelList &rows) {
        for (int i = 0; i < rows.rowCount(); ++i)
            handed << rows.row(i);
    };
    // The member lookup fills the box of its button.
    shellServices().pickMember = [](QWidget *) { return std::optional<PickedMember>({"A0010", "林志明"}); };
    Trelist1 w(nullptr, windowContext());
    // The label button stays disabled until a query has listed rows.
    QVERIFY(!w.Button5->isEnabled());
    w.ComboBox1->setCurrentText("全部");
    // Button4 fills the upper member box Edit4 from the lookup. With Edit3 empty, the range runs
    // up to A0010.
    w.Button4Click();
    QCOMPARE(w.Edit4->text(), QString("A0010"));
    QVERIFY(w.Edit3->text().isEmpty());
    dialogs.answerNo();
    // With 全部 and the upper bound A0010, the query lists R001 and R005 for A001 and R002 for
    // A0010, giving three labels.
    w.queryButtonClick();
    QVERIFY(w.Button5->isEnabled());
    w.Button5Click();
    // One label per listed bill, in list order: A001 has two.
    QCOMPARE(handed.size(), 3);
    // Joins label fields P01 to P05, which carry the member number, the bill's name twice, and the
    // member's cus_add and cus_tel1.
    const auto cells = [](const QVariantMap &r) {
        QStringList out;
        for (const char *p : {"P01", "P02", "P03", "P04", "P05"})
            out << r.value(QLatin1String(p)).toString();
        return out.join('|');
    };
    QCOMPARE(cells(handed[0]), QString("A001|A001君|A001君|臺北市A001號|02-1111"));
    QCOMPARE(cells(handed[1]), cells(handed[0]));
    QCOMPARE(cells(handed[2]), QString("A0010|A0010君|A0010君|臺北市A0010號|02-2222"));
}

void TestStatlists::exportReadBack()
{
    ORL_FRESH_DB(fresh);
    fixture();
    ScriptedDialogs dialogs;
    dialogs.answerNo();
    shellServices().pickMember = [](QWidget *) { return std::optional<PickedMember>({"A001", "陳怡君"}); };
    Tserlist3 w(nullptr, windowContext());
    // Button4 stays disabled until a query has listed rows.
    QVERIFY(!w.Button4->isEnabled());
    // Button3 fills the member box Edit3 from the stubbed lookup.
    w.Button3Click();
    QCOMPARE(w.Edit3->text(), QString("A001"));
    w.queryButtonClick();
    dialogs.clear();
    // Button5 exports the list to the spreadsheet path and reports 轉檔完成.
    w.Button5->click();
    QCOMPARE(dialogs.lastText(), QString("轉檔完成!"));
    const QString path = TfrmColorDBGrid::xlsxPath();
    const SheetTable t = readSheet(path, sheetNames(path).value(0));
    QCOMPARE(t.headings.join('|'),
             QString("單別|日期|單號|會員編號|會員名稱|電話|稅別|小計|稅金|合計|已收金額|未收金額|統編|發票號碼"));
    QCOMPARE(int(t.rows.size()), 2);
    // Only the first 12 cells are compared. The member-name column shows A001 because the fixture
    // stores the member number in ser_att.
    QCOMPARE(t.rows[0].texts().mid(0, 12).join('|'),
             QString("銷售|2024/05/01|S24050101|A001|A001|02|免稅|100|0|100|100|0"));
    QCOMPARE(t.rows[1].value(2), QString("S24060101"));
    QFile::remove(path);
}

void TestStatlists::reportsGolden()
{
    ORL_FRESH_DB(fresh);
    fixture();
    // Sets the company title that the report templates print, so it shows up in the golden dumps.
    exec(db(), "update company set comp_title = '晨光藝術教育協會' where comp_name = ?", {comp()});
    ScriptedDialogs dialogs;
    // One No for each of the four queries below keeps the previews closed.
    for (int i = 0; i < 4; ++i)
        dialogs.answerNo();
    Tserlist1 s1(nullptr, windowContext());
    s1.Edit1->setText("2024/05/01");
    s1.Edit2->setText("2024/05/31");
    s1.ComboBox1->setEditText("課程");
    s1.queryButtonClick();
    Tserlist3 s3(nullptr, windowContext());
    s3.Edit3->setText("A001");
    s3.queryButtonClick();
    Trelist1 r1(nullptr, windowContext());
    r1.ComboBox1->setCurrentText("全部");
    r1.Edit3->setText("A001");
    r1.Edit4->setText("A010");
    r1.queryButtonClick();
    Trelist3 r3(nullptr, windowContext());
    r3.Edit2->setText("2024/12/31");
    r3.queryButtonClick();

    const ReportData d1 = s1.reportData();
    QCOMPARE(d1.variable("date1").toString(), QString("2024/05/01"));
    QCOMPARE(d1.variable("stype").toString(), QString("課程"));
    const ReportData d3 = s3.reportData();
    // num1 to num3 are the window's outstanding, received and gross totals: 0, 150 and 150 for
    // A001.
    QCOMPARE(d3.variable("num1").toLongLong(), 0);
    QCOMPARE(d3.variable("num2").toLongLong(), 150);
    QCOMPARE(d3.variable("num3").toLongLong(), 150);
    QCOMPARE(d3.variable("cusno").toString(), QString("A001"));
    const ReportData dr1 = r1.reportData();
    // The relist1 range A001 to A010 with 全部 gives 2500 outstanding, 1500 collected and 4000
    // gross, as in the queries rows.
    QCOMPARE(dr1.variable("num1").toLongLong(), 2500);
    QCOMPARE(dr1.variable("num2").toLongLong(), 1500);
    QCOMPARE(dr1.variable("num3").toLongLong(), 4000);
    QCOMPARE(dr1.variable("cusno2").toString(), QString("A010"));
    // Each template is laid out with its window's data and compared with its golden dump, and the
    // dump is printed when they differ.
    for (const auto &[file, golden, data] :
         {std::tuple{"slist1.fr3", "slist1-items.txt", d1}, std::tuple{"slist3.fr3", "slist3-member.txt", d3},
          std::tuple{"rlist1.fr3", "rlist1-bills.txt", dr1},
          std::tuple{"rlist3.fr3", "rlist3-expiry.txt", r3.reportData()}}) {
        const QString diff = goldenCompare(QLatin1String(golden), layoutDump(QLatin1String(file), data));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // Yes to the question shows the preview.
    dialogs.answerYes();
    // The fifth query is answered Yes, which adds a TReportPreview as a child of the window.
    s3.queryButtonClick();
    QVERIFY(s3.findChild<TReportPreview *>());
}

void TestStatlists::memberChargesShowEveryAmount_data()
{
    QTest::addColumn<int>("areaWidth"); // the main window's area the list opens in
    QTest::addColumn<bool>("room");     // room for every column
    // The area is 4 pixels narrower than the screen width it stands for.
    QTest::newRow("1366 wide screen") << 1366 - 4 << true;
    QTest::newRow("1024 wide screen") << 1024 - 4 << false;
}

// "會員收費統計" opens wide enough for its amounts where the main window has room, so that 已收 and
// 未收 are not behind the scroll bar; on a narrow screen it keeps its usual size.
void TestStatlists::memberChargesShowEveryAmount()
{
    QFETCH(int, areaWidth);
    QFETCH(bool, room);
    ORL_FRESH_DB(fresh);
    registerChargesModules();
    QMdiArea area;
    area.resize(areaWidth, 600);
    area.show();
    ModuleLauncher launcher(&area, nullptr);
    // Opened through the launcher under program code R06, as the main window would open it.
    QVERIFY(launcher.openModule("serlist3", "R06", "", false, false));
    auto *w = qobject_cast<Tserlist3 *>(area.subWindowList().front()->widget());
    QVERIFY(w);
    // Never wider than the area; without room it keeps its usual width and the grid its 953.
    QVERIFY(w->width() <= areaWidth);
    const QTableView *grid = w->TfrmColorDBGrid1->DBGrid1;
    if (!room) {
        QCOMPARE(w->width(), 1000);
        return;
    }
    const int last = grid->model()->columnCount() - 1;
    // The last column's right edge must fit inside the viewport, so no amount needs horizontal
    // scrolling.
    QVERIFY(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width());
    // 未收金額 is the third column from the end.
    QCOMPARE(grid->model()->headerData(last - 2, Qt::Horizontal).toString(), QStringLiteral("未收金額"));
}

void TestStatlists::designPassword()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dialogs;
    Trelist3 w(nullptr, windowContext());
    dialogs.answerInput(QStringLiteral("wrong"));
    // A wrong password opens no designer, and the prompt is shown exactly once.
    w.designButtonClick();
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QCOMPARE(dialogs.shown()[0].title, QString("admin"));
    QCOMPARE(dialogs.shown()[0].text, QString("ftxjvtaa use only password"));
    QVERIFY(!w.findChild<TReportDesigner *>());
    dialogs.answerInput(QStringLiteral("mablorok"));
    w.designButtonClick();
    // The right password adds a TReportDesigner as a child, working on the window's template
    // rlist3.fr3.
    QVERIFY(w.findChild<TReportDesigner *>());
    QCOMPARE(w.templateFile(), QString("rlist3.fr3"));
    // The designers are children of the window, but they are deleted here before the window goes
    // out of scope.
    qDeleteAll(w.findChildren<TReportDesigner *>());
}

// Row counts and amount sums of every table the windows read.
QStringList TestStatlists::tableSums()
{
    QStringList out;
    // Each query yields one '|'-joined row. Comparing the list before and after the rounds shows
    // the windows wrote nothing to these tables.
    for (const char *sql :
         {"select count(*), coalesce(sum(ser_total), 0), coalesce(sum(ser_ar), 0) from service_m",
          "select count(*), coalesce(sum(item_p), 0) from service_item",
          "select count(*), coalesce(sum(stock_total), 0), coalesce(sum(stock_ar), 0), coalesce(sum(stock_sum), 0) "
          "from stock_m",
          "select count(*), coalesce(sum(rent_money), 0) from rent_m",
          "select count(*), coalesce(sum(acct_money), 0) from acct_m",
          "select count(*), coalesce(sum(class_acct), 0), coalesce(sum(class_mon1), 0) from student_ar",
          "select count(*) from custom", "select count(*) from service_list"})
        out << stored(QLatin1String(sql));
    return out;
}

void TestStatlists::randomTotalsAndNothingWritten()
{
    ORL_FRESH_DB(fresh);
    fixture();
    // A fixed seed makes every run draw the same dates, members and amounts.
    QRandomGenerator rng(20241213);
    const auto day = [&rng] { return QDate(2024, 1, 1).addDays(rng.bounded(365)).toString("yyyy/MM/dd"); };
    // Member numbers run from A000 to A029, zero-padded so text order matches numeric order.
    const auto member = [&rng] { return QStringLiteral("A%1").arg(rng.bounded(30), 3, 10, QLatin1Char('0')); };
    for (int i = 0; i < 150; ++i) {
        // About one row in five goes to the other company, which the checks must exclude.
        const QString company = rng.bounded(5) ? comp() : other();
        const qint64 total = rng.bounded(1, 5000);
        // Half the rows are fully received. The others have received less than the total, since
        // bounded(total) stays below total.
        const qint64 received = rng.bounded(2) ? total : rng.bounded(total);
        insertRow(db(), "service_m",
                  {{"comp", company},
                   {"ser_no", QStringLiteral("X%1").arg(i)},
                   {"ser_date", day()},
                   {"ser_type", rng.bounded(2) ? "銷售" : "報名"},
                   {"ser_ip", member()},
                   {"ser_total", total},
                   {"ser_re", received},
                   {"ser_ar", total - received}});
        insertRow(db(), "stock_m",
                  {{"comp", company},
                   {"stock_type", "會費"},
                   {"stock_no", QStringLiteral("Y%1").arg(i)},
                   {"stock_date", day()},
                   {"stock_ip", member()},
                   {"stock_total", total},
                   {"stock_ar", total - received}});
    }
    // Snapshot taken before any window runs.
    const QStringList before = tableSums();
    ScriptedDialogs dialogs;
    QList<int> labelled;
    shellServices().memberLabelRows = [&labelled](QWidget *, const LabelList &rows) { labelled << rows.rowCount(); };
    Tserlist3 s3(nullptr, windowContext());
    Trelist1 r1(nullptr, windowContext());
    const QString c = comp();
    for (int round = 0; round < 12; ++round) {
        // Two random days are ordered so the period never runs backwards.
        QString from = day(), to = day();
        if (from > to)
            std::swap(from, to);
        // Every fourth round leaves the from box empty. The to date is set in every round, so the
        // SQL below always bounds it.
        if (round % 4 == 0)
            from.clear();
        // Every third round also filters on one member.
        const QString who = round % 3 == 0 ? member() : QString();
        // Every other query is printed: Yes to the question.
        const bool print = round % 2 == 0;
        print ? dialogs.answerYes() : dialogs.answerNo();
        s3.Edit1->setText(from);
        s3.Edit2->setText(to);
        s3.Edit3->setText(who);
        s3.queryButtonClick();
        QString cond = " where comp = ?";
        QVariantList values{c};
        // The comma operator makes each if add both the condition and its value, so the
        // placeholders and values stay in step.
        if (!from.isEmpty())
            cond += " and ser_date >= ?", values << from;
        cond += " and ser_date <= ?", values << to;
        if (!who.isEmpty())
            cond += " and ser_ip = ?", values << who;
        // The expected outstanding, received and gross come from a plain SQL sum under the same
        // conditions as the window.
        QCOMPARE(stored("select coalesce(sum(ser_ar), 0), coalesce(sum(ser_re), 0), coalesce(sum(ser_total), 0) "
                        "from service_m" +
                            cond,
                        values),
                 QStringList{QStringLiteral("%1|%2|%3")
                                 .arg(s3.totals().outstanding)
                                 .arg(s3.totals().received)
                                 .arg(s3.totals().gross)});

        // The status cycles through 未收, 已收 and 全部 across rounds.
        const QString selection = QStringList{"未收", "已收", "全部"}[round % 3];
        QString lo = member(), hi = member();
        if (lo > hi)
            std::swap(lo, hi);
        print ? dialogs.answerYes() : dialogs.answerNo();
        r1.Edit1->setText(from);
        r1.Edit2->setText(to);
        r1.Edit3->setText(lo);
        r1.Edit4->setText(hi);
        r1.ComboBox1->setCurrentText(selection);
        r1.queryButtonClick();
        QString billCond = " where comp = ? and stock_type = '會費' and stock_ip >= ? and stock_ip <= ?";
        QVariantList billValues{c, lo, hi};
        if (!from.isEmpty())
            billCond += " and stock_date >= ?", billValues << from;
        billCond += " and stock_date <= ?", billValues << to;
        if (selection == "未收")
            billCond += " and stock_ar <> 0";
        else if (selection == "已收")
            billCond += " and stock_ar = 0";
        // Collected is computed as gross minus outstanding, and the row count must equal the rows
        // the window lists.
        QCOMPARE(stored("select coalesce(sum(stock_ar), 0), coalesce(sum(stock_total) - sum(stock_ar), 0), "
                        "coalesce(sum(stock_total), 0), count(*) from stock_m" +
                            billCond,
                        billValues),
                 QStringList{QStringLiteral("%1|%2|%3|%4")
                                 .arg(r1.totals().outstanding)
                                 .arg(r1.totals().collected)
                                 .arg(r1.totals().total)
                                 .arg(r1.ADOQuery1->recordCount())});
        r1.Button5Click();
        // One label is handed over for each listed bill.
        QCOMPARE(labelled.last(), r1.ADOQuery1->recordCount());
        // In rounds 1, 5 and 9, both windows also export their current list.
        if (round % 4 == 1) {
            r1.Button6->click();
            s3.Button5->click();
        }
    }
    QVERIFY(dialogs.allAnswersUsed());
    // After all rounds and exports, each table's counts and sums are unchanged.
    QCOMPARE(tableSums(), before);
}

QTEST_MAIN(TestStatlists)
#include "tst_statlists.moc"
