#include "core/dataset.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"
#include "support/testdb.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace orl;

namespace {

const QString kHere = QStringLiteral("總公司");
const QString kThere = QStringLiteral("分公司");

void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    exec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, values.keys().join(','), marks.join(',')),
         values.values());
}

void member(const QSqlDatabase &db, const QString &comp, const QString &no, const QString &name, const QString &tel1,
            const QString &tel2 = {}, const QString &add = {})
{
    insertRow(db, QStringLiteral("custom"),
              {{"comp", comp},
               {"cus_no", no},
               {"cus_name", name},
               {"cus_tel1", tel1},
               {"cus_tel2", tel2},
               {"cus_add", add},
               {"cus_mail", no + "@example.tw"}});
}

// Members of both companies, with texts that hold the LIKE wildcards.
void seedMembers(const QSqlDatabase &db)
{
    member(db, kHere, "M001", "陳志明", "02-2345-6789", "0912-111-222", "台北市中正區1005號");
    member(db, kHere, "M002", "黃春嬌", "04-2222-3333", "0933-456-789", "台中市西區");
    member(db, kHere, "M003", "Amy Wang", "07-111-0000", "", "高雄市100%鳳山區");
    member(db, kHere, "M004", "黃_家豪", "03-555-1234", "0988-000-111", "");
    member(db, kThere, "B001", "陳志明", "02-2345-6789", "0912-111-222", "台北市中正區1005號");
}

QStringList column(const Tsbase &dlg, const QString &field)
{
    QStringList out;
    const Dataset *ds = dlg.query();
    const int f = ds->fieldIndex(field);
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, f).toString();
    return out;
}

QStringList split(const char *list)
{
    return QString::fromUtf8(list).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class TestLookups : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        session().company = kHere;
        lookupPicks().clearAll();
    }

    void memberSearch_data();
    void memberSearch();
    void memberPickAndLeave();
    void memberTitleSort();
    void screenshots();
};

void TestLookups::memberSearch_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty box: the company's members") << ""
                                                      << "M001 M002 M003 M004";
    QTest::newRow("telephone 1 fragment") << "2345"
                                          << "M001";
    QTest::newRow("telephone 2 fragment") << "456-7"
                                          << "M002";
    QTest::newRow("name fragment") << "春"
                                   << "M002";
    QTest::newRow("any letter case") << "amy"
                                     << "M003";
    QTest::newRow("number") << "M00"
                            << "M001 M002 M003 M004";
    QTest::newRow("percent typed is literal") << "100%"
                                              << "M003";
    QTest::newRow("underscore typed is literal") << "黃_"
                                                 << "M004";
    QTest::newRow("underscore matches no other letter") << "_"
                                                        << "M004";
    QTest::newRow("quote and backslash") << "o'\\"
                                         << "";
    QTest::newRow("no match") << "zzz"
                              << "";
}

void TestLookups::memberSearch()
{
    QFETCH(QString, box);
    QFETCH(QString, expected);
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    Tshcus dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("Tshcus"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("會員查詢"));
    // Opening lists at once.
    QCOMPARE(column(dlg, "cus_no"), split("M001 M002 M003 M004"));
    dlg.Edit1->setText(box);
    dlg.BitBtn2Click();
    QCOMPARE(column(dlg, "cus_no"), split(expected.toUtf8()));
}

void TestLookups::memberPickAndLeave()
{
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    ScriptedDialogs scripted;
    {
        Tshcus dlg;
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.DBGrid1DblClick(1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(dlg.hasRows());
        const QVariantMap picked = lookupPicks().values(PickKind::Member);
        QCOMPARE(picked.value("cus_no").toString(), QStringLiteral("M002"));
        QCOMPARE(picked.value("cus_name").toString(), QStringLiteral("黃春嬌"));
        QCOMPARE(picked.value("cus_tel1").toString(), QStringLiteral("04-2222-3333"));
        QCOMPARE(picked.value("cus_add").toString(), QStringLiteral("台中市西區"));
        QCOMPARE(dlg.picked(), picked);
        // Callers read further columns from the current row.
        QCOMPARE(dlg.currentRow().value("cus_mail").toString(), QStringLiteral("M002@example.tw"));
    }
    {
        // Leaving empties the list, so the caller takes nothing; the last pick stays as it was.
        Tshcus dlg;
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.BitBtn1Click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.hasRows());
        QVERIFY(dlg.currentRow().isEmpty());
        // A double click on the empty list does nothing.
        dlg.DBGrid1DblClick(0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(lookupPicks().number(PickKind::Member), QStringLiteral("M002"));
    }
    QVERIFY(scripted.shown().empty());
}

void TestLookups::memberTitleSort()
{
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    Tshcus dlg;
    const QTableView *grid = dlg.TfrmColorDBGrid1->DBGrid1;
    // A title click sorts (no menu): descending first, then ascending.
    dlg.DBGrid1TitleClick(0);
    QCOMPARE(column(dlg, "cus_no"), split("M004 M003 M002 M001"));
    QCOMPARE(dlg.titleCaption(0), QStringLiteral("會員編號 ▼"));
    QCOMPARE(dlg.query()->recNo(), 0);
    dlg.query()->last();
    dlg.DBGrid1TitleClick(0);
    QCOMPARE(column(dlg, "cus_no"), split("M001 M002 M003 M004"));
    QCOMPARE(dlg.titleCaption(0), QStringLiteral("會員編號 ▲"));
    QCOMPARE(dlg.query()->recNo(), 0);
    // Another column: its title gets the mark, the others lose theirs.
    dlg.DBGrid1TitleClick(2);
    QCOMPARE(dlg.titleCaption(0), QStringLiteral("會員編號"));
    QCOMPARE(dlg.titleCaption(2), QStringLiteral("電話 ▼"));
    QCOMPARE(column(dlg, "cus_no"), split("M003 M002 M004 M001"));
    QCOMPARE(grid->currentIndex().column(), 2);
    // A new search starts unsorted, with plain titles.
    dlg.BitBtn2Click();
    QCOMPARE(dlg.titleCaption(2), QStringLiteral("電話"));
    QCOMPARE(column(dlg, "cus_no"), split("M001 M002 M003 M004"));
}

// Pictures of the dialogs as an operator sees them, for looking over by eye.
void TestLookups::screenshots()
{
    ORL_FRESH_DB(fresh);
    seedMembers(fresh->db());
    const QString folder = qEnvironmentVariable("ORLENTA_SCREENSHOTS", fresh->folder());
    Tshcus members;
    members.show();
    members.TfrmColorDBGrid1->DBGrid1->setFocus();
    members.query()->moveTo(1);
    QVERIFY(members.grab().save(folder + "/lookup-members.png"));
}

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
