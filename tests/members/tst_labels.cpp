#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/lookups.h"
#include "members/tclabel.h"
#include "report/reportpreview.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace orl;

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blankLabelsThenTheMembers();
    void removeAndEditRows();
    void printGuards();
    void pickMembersInTheBrowser();
    void printsFromItsOwnList();
    void screenshot();

private:
    // Two members of the current company and one of another, as rows of `custom`.
    static QList<QVariantMap> members()
    {
        const QSqlDatabase db = QSqlDatabase::database("CUSConnection1");
        const QString comp = initialCompanyName();
        const QVariantList rows[] = {
            {comp, "M001", "王小明", "王大明", "臺北市中正區重慶南路一段122號", "Ming", "m001.jpg", "02-2311-0001"},
            {comp, "M002", "陳美玲", "", "(880)澎湖縣馬公市中正路1號", "", "", "06-927-0002"},
            {"分公司", "M001", "林志豪", "", "臺中市西區", "", "", ""},
        };
        for (const QVariantList &r : rows)
            exec(db,
                 "insert into custom (comp, cus_no, cus_name, cus_att, cus_add, cus_ename, cus_pic, cus_tel1)"
                 " values (?, ?, ?, ?, ?, ?, ?, ?)",
                 r);
        QSqlQuery q = exec(db, "select * from custom where comp = ? order by cus_no", {comp});
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
            out << m;
        }
        return out;
    }
    static QStringList rows(const RowListSource &src)
    {
        QStringList out;
        for (int r = 0; r < src.rowCount(); ++r) {
            QStringList cells;
            for (const char *f : {"P01", "P02", "P03", "P04", "P05", "P06", "P07"})
                cells << src.value(r, f).toString();
            out << cells.join('|');
        }
        return out;
    }
};

void TestLabels::init()
{
    session().company = initialCompanyName();
    session().programFolder = QStringLiteral(ORLENTA_SOURCE_DIR);
}

void TestLabels::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TReportPreview *>(w))
            delete w;
}

void TestLabels::blankLabelsThenTheMembers()
{
    ORL_FRESH_DB(fresh);
    TTclabel dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QString("Tagrino"));
    dlg.addMembers({});
    QCOMPARE(dlg.list().rowCount(), 0);
    dlg.addMembers(members());
    QCOMPARE(rows(*memberLabelRows(2, dlg.list())),
             (QStringList{"||||||", "||||||", "M001|王小明|王大明|臺北市中正區重慶南路一段122號||Ming|m001.jpg",
                          "M002|陳美玲||(880)澎湖縣馬公市中正路1號|||"}));
    QCOMPARE(rows(*memberLabelRows(0, dlg.list())).size(), 2);
    QCOMPARE(dlg.DBGrid1->model()->data(dlg.DBGrid1->model()->index(1, 1)).toString(), QString("陳美玲"));
}

void TestLabels::removeAndEditRows()
{
    ORL_FRESH_DB(fresh);
    TTclabel dlg(nullptr);
    dlg.SpeedButton2Click(); // nothing to remove
    dlg.addMembers(members());
    QAbstractItemModel *m = dlg.DBGrid1->model();
    QVERIFY(m->setData(m->index(1, 3), "澎湖縣馬公市中正路1號2樓"));
    dlg.DBGrid1->setCurrentIndex(m->index(0, 0));
    dlg.SpeedButton2Click();
    QCOMPARE(rows(*memberLabelRows(0, dlg.list())), QStringList{"M002|陳美玲||澎湖縣馬公市中正路1號2樓|||"});
}

void TestLabels::printGuards()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    TTclabel dlg(nullptr);
    QCOMPARE(dlg.ComboBox1->currentText(), QString());
    QVERIFY(dlg.ComboBox1->findText("地址標籤") >= 0);
    QVERIFY(dlg.ComboBox1->findText("姓名標籤") >= 0);
    QCOMPARE(dlg.ComboBox1->findText("價格標籤"), -1); // product layouts are not member labels
    dlg.SpeedButton3Click();
    QCOMPARE(dlgs.lastText(), QString("沒有資料!"));
    dlg.addMembers(members());
    dlg.SpeedButton3Click();
    QCOMPARE(dlgs.lastText(), QString("請先選擇標籤格式!"));
    QCOMPARE(dlgs.shown().back().title, QString("資料錯誤"));
}

void TestLabels::pickMembersInTheBrowser()
{
    ORL_FRESH_DB(fresh);
    members();
    TTclabel dlg(nullptr);
    QTimer::singleShot(0, [] {
        auto *b = qobject_cast<Tsbase *>(QApplication::activeModalWidget());
        QVERIFY(b);
        QCOMPARE(b->windowTitle(), QString("會員瀏覽"));
        b->BitBtn2Click(); // a blank search lists the company's members
        b->Button4Click(); // all of them
        b->Button3Click();
        if (b->isVisible())
            b->reject();
    });
    dlg.SpeedButton1Click();
    QCOMPARE(rows(*memberLabelRows(0, dlg.list())),
             (QStringList{"M001|王小明|王大明|臺北市中正區重慶南路一段122號||Ming|m001.jpg",
                          "M002|陳美玲||(880)澎湖縣馬公市中正路1號|||"}));
    // Leaving the browser adds nothing.
    QTimer::singleShot(0, [] { qobject_cast<Tsbase *>(QApplication::activeModalWidget())->BitBtn1Click(); });
    dlg.SpeedButton1Click();
    QCOMPARE(dlg.list().rowCount(), 2);
}

void TestLabels::printsFromItsOwnList()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlgs;
    // Another workstation's scratch rows are left alone.
    exec(fresh->db(), "insert into ptemp (P01, P02) values ('X9', '別人的清單')");
    TTclabel dlg(nullptr);
    dlg.addMembers(members());
    dlg.SpinBox1->setValue(3);
    dlg.ComboBox1->setCurrentText("地址標籤");
    dlg.SpeedButton3Click();
    QVERIFY2(dlgs.shown().empty(), qPrintable(dlgs.lastText()));
    TReportPreview *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TReportPreview *>(w))
            preview = p;
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 1);
    QCOMPARE(scalar(fresh->db(), "select count(*) from ptemp").toInt(), 1);
}

void TestLabels::screenshot()
{
    const QString folder = qEnvironmentVariable("ORLENTA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    ORL_FRESH_DB(fresh);
    TTclabel dlg(nullptr);
    dlg.addMembers(members());
    dlg.ComboBox1->setCurrentText("地址標籤");
    dlg.show();
    QTest::qWait(50);
    QVERIFY(dlg.grab().save(folder + "/member_labels.png"));
    dlg.SpeedButton3Click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TReportPreview *>(w)) {
            p->resize(900, 1000);
            QTest::qWait(50);
            QVERIFY(p->grab().save(folder + "/member_labels_preview.png"));
        }
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
