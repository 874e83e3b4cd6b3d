/*
 * Drives the company-settings window (Tsysset) against a fresh database per test, calling its
 * click handlers directly and then checking both the window's datasets and the rows actually
 * stored. ScriptedDialogs records every message box the window shows and supplies scripted
 * answers, so tests can assert exact texts, titles and icons. init resets the shared session to
 * the initial company, logged in as admin with all window rights, before every test. The helper
 * stored flattens query results into "a|b|c" strings for compact comparison, and type imitates an
 * operator typing into a line edit. Each fresh database starts with one company that has an admin
 * account and a main warehouse store.
 */
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "shell/shellrules.h"
#include "shell/tsysset.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace orl;

class TestSysset : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensEveryCompany();
    void companySaveAddsWhatIsMissing();
    void nameChecks();
    void companyLimit_data();
    void companyLimit();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteRemovesTheCompanySetup();
    void storesPage();
    void commonDataPage();
    void dateFormatButtonSaysWhatItDoes();
    void rightsDriveButtons();

private:
    // Connection the tests read directly to see what the window actually wrote.
    static QSqlDatabase db() { return QSqlDatabase::database("CUSConnection1"); }
    // Runs sql with positional values and returns each row as its columns' text joined by '|',
    // e.g. a row ('admin', 'admin', '') becomes "admin|admin|". A NULL converts to an empty field
    // too; coalesce is used where a query wants that spelled out.
    static QStringList stored(const QString &sql, const QVariantList &values = {})
    {
        QStringList out;
        QSqlQuery q = exec(db(), sql, values);
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join('|');
        }
        return out;
    }
    // Inserts a bare company row whose title equals its name; no account, rights or store rows
    // come with it, which deleteRefusals adds through ensureCompanyBasics.
    static void addCompany(const QString &name)
    {
        exec(db(), "insert into company (comp_name, comp_title) values (?, ?)", {name, name});
    }
    // Types at the end of a box as the operator does (keyClicks knows no Chinese).
    static void type(QLineEdit *box, const QString &text)
    {
        box->setText(box->text() + text);
        // setText alone does not emit textEdited, so it is emitted by hand for the window to react
        // as it would to real typing, e.g. enabling cancel.
        emit box->textEdited(box->text());
    }
    // Starts a new company in the window and names it as the operator types it.
    static void newCompany(Tsysset &w, const QString &name)
    {
        // The checks stop the calling test early if the window refused to start a new row.
        w.toolbarsbinsertClick();
        QCOMPARE(w.compTable->state(), Dataset::State::Insert);
        QVERIFY(!w.DBEdit1->isReadOnly());
        w.DBEdit1->setFocus();
        type(w.DBEdit1, name);
        // Emitted directly so the duplicate-name check runs as it does when focus leaves the box.
        w.DBEdit1->editingFinished();
    }
};

void TestSysset::init()
{
    // A whole new Session, so a company switched by one test (deleteRemovesTheCompanySetup) cannot
    // carry into the next.
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    // All six flags on; rightsDriveButtons overrides them before it builds its window.
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestSysset::opensEveryCompany()
{
    ORL_FRESH_DB(fresh);
    addCompany("台中分校");
    addCompany("A分校");
    Tsysset w(nullptr, windowContext());
    QCOMPARE(w.title->text(), QString("公司資料設定"));
    QCOMPARE(w.Label1->text(), QString("僅可以建立5家公司資料"));
    // The fresh database's one company plus the two added here gives 3.
    QCOMPARE(w.compTable->recordCount(), 3);
    QCOMPARE(w.compTable->text("comp_name"), QString("A分校")); // ordered by name
    QVERIFY(w.DBEdit1->isReadOnly());
    QCOMPARE(w.PageControl1->tabText(0), QString("地區設定"));
    QCOMPARE(w.PageControl1->tabText(1), QString("常用資料"));
    // Locating the initial company loads its stores into storeQuery; a fresh company has only the
    // main warehouse.
    w.compTable->locate("comp_name", initialCompanyName());
    QCOMPARE(w.storeQuery->recordCount(), 1);
    QCOMPARE(w.storeQuery->text("store_no"), QString("總倉"));
    QVERIFY(!w.toolbar->sbprior->isEnabled() && !w.toolbar->sbnext->isEnabled());
}

void TestSysset::companySaveAddsWhatIsMissing()
{
    ORL_FRESH_DB(fresh);
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    newCompany(w, "台中分校");
    // While the new company is unsaved, insert and the company grid are off, so the pending row
    // cannot be left behind.
    QVERIFY(!w.toolbar->sbinsert->isEnabled());
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());
    w.DBEdit2->setFocus();
    type(w.DBEdit2, "台中分校抬頭");
    // Saving a new company also creates its admin account with no password, one rights row for A02
    // with every flag Y, and the main warehouse store, as the queries below check.
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(w.compTable->text("comp_name"), QString("台中分校"));
    QVERIFY(w.DBEdit1->isReadOnly());
    QVERIFY(w.TfrmColorDBGrid1->isEnabled());
    const QVariantList comp{QString("台中分校")};
    QCOMPARE(stored("select comp_title from company where comp_name = ?", comp), QStringList{"台中分校抬頭"});
    QCOMPARE(stored("select user_no, user_name, coalesce(user_pas, '') from account where comp = ?", comp),
             QStringList{"admin|admin|"});
    QCOMPARE(stored("select user_no, u_prog, u_progname, u_view, u_add, u_delete, u_save, u_ptint, u_lock,"
                    " coalesce(u_cost, '') from acctright where comp = ?",
                    comp),
             QStringList{"admin|A02|使用者權限|Y|Y|Y|Y|Y|Y|"});
    QCOMPARE(stored("select store_no from store where comp = ?", comp), QStringList{"總倉"});
    QCOMPARE(w.storeQuery->recordCount(), 1);

    // Saving again adds nothing.
    w.DBEdit3->setFocus();
    type(w.DBEdit3, "04-1234");
    w.toolbarsbpostClick();
    QCOMPARE(stored("select count(*) from account where comp = ?", comp), QStringList{"1"});
    QCOMPARE(stored("select count(*) from acctright where comp = ?", comp), QStringList{"1"});
    QCOMPARE(stored("select count(*) from store where comp = ?", comp), QStringList{"1"});
    QCOMPARE(stored("select comp_tel from company where comp_name = ?", comp), QStringList{"04-1234"});
}

void TestSysset::nameChecks()
{
    ORL_FRESH_DB(fresh);
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Saving with an empty name is refused with an error dialog, and the row stays in Insert for
    // correction.
    w.toolbarsbinsertClick();
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), QString("公司編號不可以為空!"));
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QCOMPARE(dlg.shown().back().icon, MsgIcon::Error);
    QCOMPARE(w.compTable->state(), Dataset::State::Insert);

    dlg.clear();
    w.DBEdit1->setFocus();
    // A name that already exists is refused as soon as the box is left; field and box go back to
    // their old value, which for a new row is empty.
    type(w.DBEdit1, initialCompanyName());
    w.DBEdit1->editingFinished();
    QCOMPARE(dlg.lastText(), QString("公司編號不可以重複"));
    QCOMPARE(dlg.shown().back().title, QString(" 錯誤"));
    QCOMPARE(w.compTable->text("comp_name"), QString()); // the old value stays
    QCOMPARE(w.DBEdit1->text(), QString());

    // A name typed and saved without leaving the box is checked too.
    dlg.clear();
    // No editingFinished here, so only the check at save can catch it; nothing is written and
    // cancel stays available.
    type(w.DBEdit1, initialCompanyName());
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), QString("公司編號不可以重複"));
    QCOMPARE(stored("select count(*) from company"), QStringList{"1"});
    QVERIFY(w.toolbar->sbcancel->isEnabled());
    // Cancel drops the unsaved row, leaving the one saved company with the name box locked again.
    w.toolbarsbcancelClick();
    QCOMPARE(w.compTable->recordCount(), 1);
    QCOMPARE(w.compTable->text("comp_name"), initialCompanyName());
    QVERIFY(w.DBEdit1->isReadOnly());
}

void TestSysset::companyLimit_data()
{
    QTest::addColumn<int>("companies");
    QTest::addColumn<bool>("refused");
    // "companies" is the total existing before insert: with 6 insert goes ahead, with 7 it is
    // refused.
    QTest::newRow("6") << 6 << false;
    QTest::newRow("7") << 7 << true;
}

void TestSysset::companyLimit()
{
    QFETCH(int, companies);
    QFETCH(bool, refused);
    ORL_FRESH_DB(fresh);
    // Adds companies-1 rows named with 2..companies to the fresh one, e.g. 7 adds six, giving
    // seven in all.
    for (int i = 2; i <= companies; ++i)
        addCompany(QString("分校%1").arg(i));
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbarsbinsertClick();
    // Refused: the state never becomes Insert and the limit message is shown; allowed: no dialog
    // at all, so lastText is empty.
    QCOMPARE(w.compTable->state() == Dataset::State::Insert, !refused);
    QCOMPARE(dlg.lastText(), refused ? QString("最多僅可以新增5家公司!") : QString());
}

void TestSysset::deleteRefusals_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // One refusal per row: the login company itself, then a second company holding a member, a
    // service document, a fee bill in stock_m, or a non-admin account. An empty setup runs
    // nothing.
    QTest::newRow("current company") << initialCompanyName() << QString() << "不可刪除目前登入的公司!";
    QTest::newRow("member") << "分校"
                            << "insert into custom (comp, cus_no, cus_name) values ('分校', 'A001', '王小明')"
                            << "此公司尚有會員資料, 不可刪除!";
    QTest::newRow("document") << "分校"
                              << "insert into service_m (comp, ser_no) values ('分校', 'S0001')"
                              << "此公司尚有單據或其他資料, 不可刪除!";
    QTest::newRow("fee bill") << "分校"
                              << "insert into stock_m (comp, stock_no, stock_type) values ('分校', 'M01', '會費')"
                              << "此公司尚有單據或其他資料, 不可刪除!";
    QTest::newRow("operator") << "分校"
                              << "insert into account (comp, user_no) values ('分校', 'amy')"
                              << "此公司尚有 admin 以外的使用者, 不可刪除!\n請先在「使用者權限」刪除這些使用者.";
}

void TestSysset::deleteRefusals()
{
    QFETCH(QString, company);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    ORL_FRESH_DB(fresh);
    addCompany("分校");
    // Gives the second company its admin, rights and main store as a window save would, so only
    // the row's setup makes it undeletable.
    ensureCompanyBasics(db(), "分校");
    if (!setup.isEmpty())
        exec(db(), setup);
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(w.compTable->locate("comp_name", company));
    QVERIFY(w.toolbar->sbdelete->isEnabled());
    w.toolbarsbdeleteClick();
    QCOMPARE(dlg.lastText(), message);
    // One dialog in total proves each refusal comes before the delete question; both companies and
    // each company's admin survive.
    QCOMPARE(dlg.shown().size(), size_t(1)); // refused without asking
    QCOMPARE(stored("select count(*) from company"), QStringList{"2"});
    QCOMPARE(stored("select count(*) from account where comp = ? and user_no = 'admin'", {company}), QStringList{"1"});
}

void TestSysset::deleteRemovesTheCompanySetup()
{
    ORL_FRESH_DB(fresh);
    {
        // The last company can't go.
        Tsysset w(nullptr, windowContext());
        ScriptedDialogs dlg;
        // Pretending the session is in another company gets past the current-company check, so the
        // last-company refusal is what shows; the company is restored before the block ends.
        session().company = "別家";
        w.toolbarsbdeleteClick();
        QCOMPARE(dlg.lastText(), QString("不可刪除!"));
        QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
        session().company = initialCompanyName();
    }
    addCompany("分校");
    ensureCompanyBasics(db(), "分校");
    // Catalog and favourite rows (myfavor keys the company as comp_no) check that the delete
    // reaches those tables too.
    exec(db(), "insert into catlog (comp, cat_type, cat_name) values ('分校', 'M', '一般會員')");
    exec(db(), "insert into myfavor (comp_no, user_no, u_prog) values ('分校', 'admin', 'G01')");
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(w.compTable->locate("comp_name", "分校"));
    // Answering No to the confirmation leaves both companies; the second click, answered Yes,
    // deletes.
    dlg.answerNo();
    w.toolbarsbdeleteClick();
    QCOMPARE(dlg.shown().back().kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(dlg.shown().back().title, QString("刪除確認"));
    QCOMPARE(dlg.lastText(), QString("確定要刪除嗎?"));
    QCOMPARE(stored("select count(*) from company"), QStringList{"2"});

    dlg.answerYes();
    w.toolbarsbdeleteClick();
    // Only the initial company remains, and none of the deleted company's account, rights, store,
    // catalog or favourite rows.
    QCOMPARE(stored("select comp_name from company"), QStringList{initialCompanyName()});
    QCOMPARE(w.compTable->recordCount(), 1);
    for (const char *sql :
         {"select count(*) from account where comp = '分校'", "select count(*) from acctright where comp = '分校'",
          "select count(*) from store where comp = '分校'", "select count(*) from catlog where comp = '分校'",
          "select count(*) from myfavor where comp_no = '分校'"})
        QVERIFY2(stored(sql) == QStringList{"0"}, sql);
    // The other company keeps everything.
    QCOMPARE(stored("select count(*) from account where comp = ?", {initialCompanyName()}), QStringList{"1"});
}

void TestSysset::storesPage()
{
    ORL_FRESH_DB(fresh);
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Edits go through the store grid's model as grid typing would; row 0 is the main warehouse,
    // so the first new row is 1.
    QAbstractItemModel *m = w.TfrmColorDBGrid2->model();
    // Button2 appends a store row and enables save; pressed again, it posts the named row and
    // starts another.
    w.Button2Click();
    QVERIFY(w.toolbar->sbpost->isEnabled());
    QVERIFY(m->setData(m->index(1, 0), "台北教室"));
    w.Button2Click(); // left without a name: not kept
    // Pending store edits lock the company grid, as a pending company insert does.
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select store_no from store where comp = ? order by store_no", {initialCompanyName()}),
             (QStringList{"台北教室", "總倉"}));

    // A second store of the same name is refused and stays to be corrected.
    w.Button2Click();
    // A second main warehouse in the same company: save refuses it, keeps save enabled and keeps
    // all three rows for correction.
    QVERIFY(m->setData(m->index(2, 0), "總倉"));
    w.toolbarsbpostClick();
    QCOMPARE(dlg.lastText(), QString("同一公司的地區名稱不可以重複!"));
    QVERIFY(w.toolbar->sbpost->isEnabled());
    QCOMPARE(w.storeQuery->recordCount(), 3);
    // Cancel drops the bad row, back to the two saved stores, and unlocks the company grid.
    w.toolbarsbcancelClick();
    QCOMPARE(w.storeQuery->recordCount(), 2);
    QVERIFY(w.TfrmColorDBGrid1->isEnabled());

    // A store typed but not saved is not left behind without asking.
    w.Button2Click();
    QVERIFY(m->setData(m->index(2, 0), "新竹教室"));
    // Posted into storeQuery but not saved; exit then asks, and No keeps the window open so cancel
    // can drop the row.
    w.storeQuery->post();
    dlg.clear();
    dlg.answerNo();
    w.toolbarsbexitClick();
    QCOMPARE(dlg.lastText(), QString("確定要離開嗎?"));
    QCOMPARE(dlg.shown().back().title, QString("離開確認"));
    w.toolbarsbcancelClick();

    // Deleting is kept until saved.
    w.storeQuery->locate("store_no", "台北教室");
    // Button3 removes the current store from the dataset only; the table still has two rows until
    // save.
    w.Button3Click();
    QCOMPARE(stored("select count(*) from store"), QStringList{"2"});
    w.toolbarsbpostClick();
    QCOMPARE(stored("select store_no from store"), QStringList{"總倉"});

    // Stores typed for a new company are saved with it, and no main warehouse is added.
    newCompany(w, "分校");
    w.Button2Click();
    QVERIFY(m->setData(m->index(0, 0), "高雄教室"));
    w.toolbarsbpostClick();
    QCOMPARE(stored("select store_no from store where comp = '分校'"), QStringList{"高雄教室"});
}

void TestSysset::commonDataPage()
{
    ORL_FRESH_DB(fresh);
    // A brand for this company, a brand for another company and a member category, so the brand
    // list can be seen to filter by company and kind.
    exec(db(), "insert into catlog (comp, cat_type, cat_name, sn) values (?, 'L', '山葉', '1')",
         {initialCompanyName()});
    exec(db(), "insert into catlog (comp, cat_type, cat_name, sn) values ('分校', 'L', '河合', '1')");
    exec(db(), "insert into catlog (comp, cat_type, cat_name, sn) values (?, 'M', '一般會員', '1')",
         {initialCompanyName()});
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // Before a kind is picked, list add and save are off.
    QVERIFY(!w.Button4->isEnabled() && !w.Button8->isEnabled());
    QStringList kinds;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        kinds << w.ComboBox1->itemText(i) + "=" + w.ComboBox1->itemData(i).toString();
    // Each item's data is the cat_type code stored in catlog; index 2 is the brand kind L.
    QCOMPARE(kinds, (QStringList{"會員類別=M", "產品類別=C", "產品品牌=L", "單位=P", "處理狀況=S"}));

    w.ComboBox1->setCurrentIndex(2);
    QVERIFY(w.Button4->isEnabled() && w.Button8->isEnabled());
    QCOMPARE(w.catQuery->recordCount(), 1); // this company's brands only
    QCOMPARE(w.catQuery->text("cat_name"), QString("山葉"));
    QAbstractItemModel *m = w.TfrmColorDBGrid3->model();
    // Append, name, press again to post, then Button8 saves; the empty trailing row is not stored
    // and the new brand gets sn 2, one past the existing 1.
    w.Button4Click();
    QVERIFY(m->setData(m->index(1, 0), "功學社"));
    w.Button4Click();
    w.Button8Click();
    QCOMPARE(stored("select cat_name, cat_type, sn from catlog where comp = ? and cat_type = 'L' order by sn",
                    {initialCompanyName()}),
             (QStringList{"山葉|L|1", "功學社|L|2"}));

    // Unsaved entries are not dropped by another kind without asking.
    w.Button4Click();
    QVERIFY(m->setData(m->index(2, 0), "三益"));
    // Switching kind with an unsaved row asks; No puts the combo back on brands with all three
    // rows kept.
    dlg.answerNo();
    w.ComboBox1->setCurrentIndex(0);
    QCOMPARE(w.ComboBox1->currentIndex(), 2);
    QCOMPARE(w.catQuery->recordCount(), 3);
    // Button5 deletes row 0, the first brand; after the save the other two remain in sn order.
    w.catQuery->moveTo(0);
    w.Button5Click();
    w.Button8Click();
    QCOMPARE(
        stored("select cat_name from catlog where comp = ? and cat_type = 'L' order by sn", {initialCompanyName()}),
        (QStringList{"功學社", "三益"}));
    // With nothing pending the switch goes through and loads the member category.
    w.ComboBox1->setCurrentIndex(0);
    QCOMPARE(w.catQuery->text("cat_name"), QString("一般會員"));
}

void TestSysset::dateFormatButtonSaysWhatItDoes()
{
    ORL_FRESH_DB(fresh);
    Tsysset w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QCOMPARE(w.Button1->text(), QString("修正日期格式"));
    // The button only shows an information dialog naming the yyyy/mm/dd format; dateText writes
    // four-digit year, two-digit month and day, joined by '/'.
    w.Button1->click();
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(dlg.shown()[0].title, QString("修正日期格式"));
    QVERIFY(dlg.lastText().contains("yyyy/mm/dd"));
    QCOMPARE(Session::dateText(QDate(2026, 3, 4)), QString("2026/03/04"));
}

void TestSysset::rightsDriveButtons()
{
    ORL_FRESH_DB(fresh);
    // Only two of the six flags are on; the checks below show insert, delete, print and save off,
    // while cancel still follows an edit.
    windowRights() = RightsFlags{false, false, false, true, true, false};
    Tsysset w(nullptr, windowContext());
    QVERIFY(!w.toolbar->sbinsert->isEnabled());
    QVERIFY(!w.toolbar->sbdelete->isEnabled());
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    w.DBEdit2->setFocus();
    type(w.DBEdit2, "改");
    // An edit turns on cancel but not save, since saving is not allowed.
    QVERIFY(!w.toolbar->sbpost->isEnabled());
    QVERIFY(w.toolbar->sbcancel->isEnabled());

    // The category lists are saved only with the save right either.
    ScriptedDialogs dlg;
    w.ComboBox1->setCurrentIndex(0);
    const int listed = w.catQuery->recordCount();
    // Each category button is disabled, and calling its handler directly must still refuse on its
    // own.
    for (QPushButton *b : {w.Button4, w.Button5, w.Button8})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    for (const auto &click : {&Tsysset::Button4Click, &Tsysset::Button5Click, &Tsysset::Button8Click}) {
        dlg.clear();
        (w.*click)();
        // The refusal text begins with a newline and a carriage return, which the comparison
        // includes.
        QCOMPARE(dlg.texts(), QStringList{"\n\r沒有權限!"});
    }
    // Refused clicks add or delete no rows and leave nothing pending.
    QCOMPARE(w.catQuery->recordCount(), listed);
    QVERIFY(!w.catQuery->hasPendingUpdates());
}

QTEST_MAIN(TestSysset)
#include "tst_sysset.moc"
