/*
 * Tests the operator-and-rights window (TTaccount) and, at the end, login and the main form:
 * passwords kept only as hashes and never shown or exported, operator-number checks, rights loaded
 * from the sampleright template, flags toggled by double-click or in a batch, protection of
 * admin's own rights administration, and rights that then decide which modules and toolbar buttons
 * another operator gets. Each test uses a fresh database and ScriptedDialogs to read and answer
 * dialogs. init resets the session to admin in the initial company with all rights; cleanup
 * unregisters every module and drops the data module the last test builds, so neither reaches the
 * next test.
 */
#include "charges/charges.h"
#include "charges/tservice_base.h"
#include "core/datamodule.h"
#include "core/password.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "shell/launcher.h"
#include "shell/loginlogic.h"
#include "shell/mainform.h"
#include "shell/mainmenu.h"
#include "shell/shellmodules.h"
#include "shell/shellrules.h"
#include "shell/taccount.h"
#include "shell/tsysset.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>
#include <minizip/unzip.h>

using namespace orl;

namespace {

QSqlDatabase db()
{
    return QSqlDatabase::database("CUSConnection1");
}

// Same flattening as in the company tests: one "a|b|c" string per row, NULL as an empty field.
QStringList stored(const QString &sql, const QVariantList &values = {})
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

// Types at the end of a box as the operator does (keyClicks knows no Chinese).
void type(QLineEdit *box, const QString &text)
{
    box->setText(box->text() + text);
    emit box->textEdited(box->text());
}

// Reads one entry of a zip whole with minizip, giving an empty array if the file cannot be opened
// or the entry is not found; an xlsx file is such an archive, which lets the test search the
// exported sheet.
QByteArray zipEntry(const QString &zip, const char *name)
{
    unzFile f = unzOpen(QFile::encodeName(zip).constData());
    if (!f)
        return {};
    QByteArray out;
    if (unzLocateFile(f, name, 0) == UNZ_OK && unzOpenCurrentFile(f) == UNZ_OK) {
        char buf[4096];
        int n;
        // Reads 4096-byte chunks until unzReadCurrentFile returns 0 at the end or a negative
        // error.
        while ((n = unzReadCurrentFile(f, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(f);
    }
    unzClose(f);
    return out;
}

// The rights template's program codes, each once, in its order.
QStringList templateCodes()
{
    // Ordered by rid and skipping repeats while keeping first position, so the list matches one
    // rights row per program in template order; "000" is left out because it is no program.
    QStringList codes;
    for (const QString &code : stored("select u_prog from sampleright where u_prog <> '000' order by rid"))
        if (!codes.contains(code))
            codes << code;
    return codes;
}

} // namespace

class TestTaccount : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOperatorsAndRights();
    void passwordNeverShownOrExported();
    void newOperatorWithPassword();
    void operatorNumberChecks_data();
    void operatorNumberChecks();
    void loadRightsFromTemplate();
    void toggleFlags_data();
    void toggleFlags();
    void pendingRightsHoldTheOperator();
    void deleteRightAndBatch();
    void viewOnlyCannotChangeRights();
    void adminKeepsRightsAdministration();
    void deleteOperator();
    void adminOfNewCompanySetsPasswordAtFirstLogin();
    void secondCompanyOperatorSeesWhatRightsAllow();

private:
    static void addOperator(const QString &comp, const QString &user, const QString &name)
    {
        // Stores the hash of "pw-" plus the user number, never the plain text, the same form the
        // window writes.
        exec(db(), "insert into account (comp, user_no, user_name, user_pas) values (?, ?, ?, ?)",
             {comp, user, name, hashPassword("pw-" + user)});
    }
    static void addRight(const QString &comp, const QString &user, const QString &prog, const QString &flags)
    {
        // flags holds one Y/N character per column in the insert's order: view, add, save, delete,
        // print, lock; e.g. "YNYNYN" gives view Y, add N, save Y.
        QVariantList v{comp, user, prog, prog + "名"};
        for (const QChar c : flags)
            v << QString(c);
        exec(db(),
             "insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_save, u_delete, u_ptint,"
             " u_lock) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             v);
    }
    // Built only by the last test; the main form using it is destroyed when that test ends, before
    // cleanup releases this.
    std::unique_ptr<TDataModule1> m_dm;
};

void TestTaccount::init()
{
    session() = Session();
    session().company = initialCompanyName();
    session().userNo = session().loginUserNo = QStringLiteral("admin");
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestTaccount::cleanup()
{
    // Module registrations are shared by every test, so each one is removed.
    for (const QString &name : modules().names())
        modules().remove(name);
    m_dm.reset();
}

void TestTaccount::opensOperatorsAndRights()
{
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "zoe", "Zoe");
    addOperator(initialCompanyName(), "amy", "Amy");
    addOperator("分校", "bob", "Bob");
    addRight(initialCompanyName(), "amy", "G01", "YNYNYN");
    addRight(initialCompanyName(), "amy", "000", "YYYYYY");
    addRight(initialCompanyName(), "amy", "B01", "YYYYYY");
    TTaccount w(nullptr, windowContext());
    QCOMPARE(w.title->text(), QString("使用者權限設定"));
    // The fresh admin plus the two added here; the other company's operator is left out, and
    // ordering by number puts admin first.
    QCOMPARE(w.accountQuery->recordCount(), 3); // this company only, by number
    QCOMPARE(w.accountQuery->text("user_no"), QString("admin"));
    // The fresh admin holds one row per template program.
    QCOMPARE(w.rightQuery->recordCount(), int(templateCodes().size()));
    QVERIFY(!w.toolbar->sbdelete->isEnabled()); // never for admin
    QVERIFY(!w.toolbar->sbprint->isEnabled());
    QVERIFY(w.DBEdit1->isReadOnly());

    w.accountQuery->next();
    QCOMPARE(w.DBEdit2->text(), QString("Amy"));
    // Three rows were added, but "000" is filtered out, leaving B01 and G01 with B01 first.
    QCOMPARE(w.rightQuery->recordCount(), 2); // "000" is not a program
    QCOMPARE(w.rightQuery->text("u_prog"), QString("B01"));
    QVERIFY(w.toolbar->sbdelete->isEnabled());
    QVERIFY(w.Button7->isEnabled());
    // Column 0 shows the program; columns 1 to 6 are the flags.
    QCOMPARE(w.TfrmColorDBGrid2->model()->headerData(0, Qt::Horizontal).toString(), QString("程式"));
    QStringList captions;
    for (int c = 1; c < w.TfrmColorDBGrid2->model()->columnCount(); ++c)
        captions << w.TfrmColorDBGrid2->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"使用", "新增", "存檔", "刪除", "列印", "審核"}));
}

void TestTaccount::passwordNeverShownOrExported()
{
    ORL_FRESH_DB(fresh);
    QDir::setCurrent(fresh->folder());
    addOperator(initialCompanyName(), "amy", "Amy");
    const QString hash = stored("select user_pas from account where user_no = 'amy'").value(0);
    QVERIFY(isPasswordHash(hash));
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // No column of either grid may carry the password field or its caption.
    for (const TfrmColorDBGrid *grid : {w.TfrmColorDBGrid1, w.TfrmColorDBGrid2})
        for (const GridColumn &c : grid->model()->columns())
            QVERIFY2(c.field != "user_pas" && c.caption != "密碼", qPrintable(c.field));
    QCOMPARE(w.TfrmColorDBGrid1->model()->columnCount(), 2);
    QCOMPARE(w.Edit1->echoMode(), QLineEdit::Password);
    QCOMPARE(w.Edit1->accessibleName(), QString("密碼"));
    w.accountQuery->locate("user_no", "amy");
    QVERIFY(w.Edit1->text().isEmpty());
    // No box on the window may hold text containing "argon2".
    for (const QLineEdit *box : w.findChildren<QLineEdit *>())
        QVERIFY(!box->text().contains("argon2"));

    QStringList opened;
    // Exports report the path here instead of opening it; the opener is reset to nullptr right
    // after.
    setFileOpener([&](const QString &p) {
        opened << p;
        return true;
    });
    // N1 exports the operator grid as CSV, EXCEL1 as xlsx.
    w.TfrmColorDBGrid1->N1Click();
    w.TfrmColorDBGrid1->EXCEL1Click();
    setFileOpener(nullptr);
    QCOMPARE(opened, (QStringList{TfrmColorDBGrid::csvPath(), TfrmColorDBGrid::xlsxPath()}));
    QFile csv(TfrmColorDBGrid::csvPath());
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString csvText = QString::fromUtf8(csv.readAll());
    // The CSV starts with a UTF-8 BOM, ends lines with CRLF, and its header has the two captions
    // followed by a trailing comma.
    QCOMPARE(csvText.split("\r\n").value(0), QString("\uFEFF帳號,名稱,"));
    QVERIFY(csvText.contains("amy,Amy,"));
    QVERIFY(!csvText.contains(hash) && !csvText.contains("argon2"));
    // Text in an xlsx may sit in shared strings or inline in the sheet, so both are joined before
    // searching.
    const QByteArray strings = zipEntry(TfrmColorDBGrid::xlsxPath(), "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(TfrmColorDBGrid::xlsxPath(), "xl/worksheets/sheet1.xml");
    QVERIFY(!(strings + sheet).isEmpty());
    QVERIFY((strings + sheet).contains("Amy"));
    QVERIFY(!(strings + sheet).contains("argon2"));
}

void TestTaccount::newOperatorWithPassword()
{
    ORL_FRESH_DB(fresh);
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    // A new operator starts with no rights rows and locks the operator list until saved.
    w.toolbarsbinsertClick();
    QVERIFY(!w.DBEdit1->isReadOnly());
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());
    QCOMPARE(w.rightQuery->recordCount(), 0);
    type(w.DBEdit1, "amy");
    type(w.DBEdit2, "王美美");
    // Edit1 is a masked password box apart from the data fields; after the save it is cleared and
    // only the hash is stored.
    type(w.Edit1, "s3cret!");
    type(w.DBEdit5, "amy@example.org");
    w.toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(w.accountQuery->text("user_no"), QString("amy"));
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(w.DBEdit1->isReadOnly());
    QCOMPARE(stored("select comp, user_name, user_mail from account where user_no = 'amy'"),
             QStringList{initialCompanyName() + "|王美美|amy@example.org"});
    const QString hash = stored("select user_pas from account where user_no = 'amy'").value(0);
    QVERIFY(isPasswordHash(hash));
    QVERIFY(verifyPassword(hash, "s3cret!").ok);

    // An empty password box keeps the stored password.
    type(w.DBEdit4, "02-2345");
    w.toolbarsbpostClick();
    QCOMPARE(stored("select user_tel, user_pas from account where user_no = 'amy'"), QStringList{"02-2345|" + hash});
    // Typing a new one replaces it, even with nothing else changed.
    type(w.Edit1, "n3w");
    // A typed password alone is a change, so save turns on.
    QVERIFY(w.toolbar->sbpost->isEnabled());
    w.toolbarsbpostClick();
    const QString changed = stored("select user_pas from account where user_no = 'amy'").value(0);
    QVERIFY(verifyPassword(changed, "n3w").ok);
    QVERIFY(!verifyPassword(changed, "s3cret!").ok);
    // Cancel drops a typed password.
    type(w.Edit1, "other");
    // Cancel empties the box and leaves the last saved hash.
    w.toolbarsbcancelClick();
    QVERIFY(w.Edit1->text().isEmpty());
    QCOMPARE(stored("select user_pas from account where user_no = 'amy'").value(0), changed);
}

void TestTaccount::operatorNumberChecks_data()
{
    QTest::addColumn<QString>("userNo");
    QTest::addColumn<QString>("message");
    QTest::newRow("existing") << "amy"
                              << "帳號「amy」已經存在, 同一公司的帳號不可以重複!";
    QTest::newRow("admin") << "admin"
                           << "帳號「admin」已經存在, 同一公司的帳號不可以重複!";
    // Spaces are trimmed before the check, so " amy " is reported as amy, and a number of only
    // spaces counts as empty.
    QTest::newRow("spaces around") << " amy "
                                   << "帳號「amy」已經存在, 同一公司的帳號不可以重複!";
    QTest::newRow("empty") << ""
                           << "帳號不可以為空!";
    QTest::newRow("blank") << "  "
                           << "帳號不可以為空!";
}

void TestTaccount::operatorNumberChecks()
{
    QFETCH(QString, userNo);
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    addOperator("分校", "bob", "Bob");
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbarsbinsertClick();
    type(w.DBEdit1, userNo);
    type(w.DBEdit2, "另一位");
    w.toolbarsbpostClick();
    // Each row is refused with an error, the insert stays open, and the company still has just
    // admin and the existing operator.
    QTEST(dlg.lastText(), "message");
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QCOMPARE(w.accountQuery->state(), Dataset::State::Insert); // kept to be corrected
    QCOMPARE(stored("select count(*) from account where comp = ?", {initialCompanyName()}), QStringList{"2"});
    // Corrected, it saves; the same number in another company is fine.
    w.DBEdit1->clear();
    // This number exists only in the other company, so it saves and two such accounts exist.
    type(w.DBEdit1, "bob");
    w.toolbarsbpostClick();
    QCOMPARE(stored("select count(*) from account where user_no = 'bob'"), QStringList{"2"});

    // The database refuses a second account of the same number too.
    bool refused = false;
    try {
        exec(db(), "insert into account (comp, user_no) values (?, 'amy')", {initialCompanyName()});
    } catch (const DbError &e) {
        refused = e.isUniqueViolation();
    }
    QVERIFY(refused);
}

void TestTaccount::loadRightsFromTemplate()
{
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    addRight(initialCompanyName(), "amy", "G01", "YNNNNN");
    addRight(initialCompanyName(), "amy", "Z99", "NNNNNN"); // a program no longer in the list
    // The same user number in another company; its row must survive the load.
    addRight("分校", "amy", "G01", "NNNNNN");
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.accountQuery->locate("user_no", "amy");
    // Answering No changes nothing: the old rows, including the program missing from the list,
    // stay.
    dlg.answerNo();
    w.Button6Click();
    QCOMPARE(dlg.shown().back().title, QString("載入確認"));
    QCOMPARE(dlg.lastText(), QString("確定要重新載入所有權限嗎?載入後便自動存檔"));
    QCOMPARE(dlg.shown().back().icon, MsgIcon::Question);
    QCOMPARE(stored("select u_prog from acctright where comp = ? and user_no = 'amy' order by u_prog",
                    {initialCompanyName()}),
             (QStringList{"G01", "Z99"}));

    // Yes replaces this operator's rows with the template and saves at once; the program missing
    // from the list is gone.
    dlg.answerYes();
    w.Button6Click();
    const QStringList codes = templateCodes();
    QVERIFY(codes.size() > 20 && !codes.contains("000"));
    // One row per program in the template's order, every flag "Y", the cost flag left empty.
    QStringList expected;
    for (const QString &code : codes)
        expected << code + "|Y|Y|Y|Y|Y|Y|";
    QCOMPARE(stored("select u_prog, u_view, u_add, u_save, u_delete, u_ptint, u_lock, coalesce(u_cost, '')"
                    " from acctright where comp = ? and user_no = 'amy' order by rid",
                    {initialCompanyName()}),
             expected);
    // Program names are taken from the template, not kept from the old row.
    QCOMPARE(stored("select u_progname from acctright where comp = ? and user_no = 'amy' and u_prog = 'G01'",
                    {initialCompanyName()}),
             QStringList{"收費項目"});
    QCOMPARE(w.rightQuery->recordCount(), int(codes.size()));
    // The other company's rows of the same number stay.
    QCOMPARE(stored("select u_view from acctright where comp = '分校'"), QStringList{"N"});

    // Loading the same operator again gives the same rows, not more.
    dlg.answerYes();
    w.Button6Click();
    QCOMPARE(stored("select count(*) from acctright where comp = ? and user_no = 'amy'", {initialCompanyName()}),
             QStringList{QString::number(codes.size())});

    // A new operator is saved first.
    w.toolbarsbinsertClick();
    dlg.clear();
    w.Button6Click();
    QCOMPARE(dlg.lastText(), QString("請先將新的使用者存檔, 再載入權限!"));
    QCOMPARE(stored("select count(*) from acctright where user_no = ''"), QStringList{"0"});
}

void TestTaccount::toggleFlags_data()
{
    // Columns 1 to 6 are the flags in caption order; a double-click turns Y into N and N into Y,
    // leaves any other value such as X, and column 0, the program, changes nothing.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("use Y") << 1 << "YNYNYX"
                           << "NNYNYX";
    QTest::newRow("add N") << 2 << "YNYNYX"
                           << "YYYNYX";
    QTest::newRow("save") << 3 << "YNYNYX"
                          << "YNNNYX";
    QTest::newRow("delete") << 4 << "YNYNYX"
                            << "YNYYYX";
    QTest::newRow("print") << 5 << "YNYNYX"
                           << "YNYNNX";
    QTest::newRow("approve, other value") << 6 << "YNYNYX"
                                          << "YNYNYX";
    QTest::newRow("program name") << 0 << "YNYNYX"
                                  << "YNYNYX";
}

void TestTaccount::toggleFlags()
{
    QFETCH(int, column);
    QFETCH(QString, before);
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    addRight(initialCompanyName(), "amy", "G01", before);
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.accountQuery->locate("user_no", "amy");
    // Double-click on the only rights row at the column under test.
    w.TfrmColorDBGrid2DblClick(w.TfrmColorDBGrid2->model()->index(0, column));
    // Pending until saved.
    QCOMPARE(stored("select u_view || u_add || u_save || u_delete || u_ptint || u_lock from acctright"
                    " where user_no = 'amy'"),
             QStringList{before});
    w.toolbarsbpostClick();
    QVERIFY(dlg.shown().empty());
    QTEST(stored("select u_view || u_add || u_save || u_delete || u_ptint || u_lock from acctright"
                 " where user_no = 'amy'")
              .value(0),
          "after");
    // Toggling never touches the program name.
    QCOMPARE(stored("select u_progname from acctright where user_no = 'amy'"), QStringList{"G01名"});
}

void TestTaccount::pendingRightsHoldTheOperator()
{
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    addOperator(initialCompanyName(), "bob", "Bob");
    addRight(initialCompanyName(), "amy", "A01", "YYYYYY");
    addRight(initialCompanyName(), "amy", "G01", "YYYYYY");
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.accountQuery->locate("user_no", "amy");
    QVERIFY(w.TfrmColorDBGrid1->isEnabled());
    w.TfrmColorDBGrid2DblClick(w.TfrmColorDBGrid2->model()->index(0, 1));
    // Moving to another row posts the first row's change to the dataset; the current record is
    // then row 1.
    w.TfrmColorDBGrid2DblClick(w.TfrmColorDBGrid2->model()->index(1, 2)); // the first row is posted
    QCOMPARE(w.rightQuery->recNo(), 1);
    // Another operator would drop the change: the list waits for save or cancel.
    QVERIFY(!w.TfrmColorDBGrid1->isEnabled());
    // Navigation and insert are off as well while rights are pending.
    QVERIFY(!w.toolbar->sbnext->isEnabled() && !w.toolbar->sbinsert->isEnabled());
    QVERIFY(w.toolbar->sbcancel->isEnabled());
    // Leaving asks.
    dlg.answerNo();
    w.toolbarsbexitClick();
    QCOMPARE(dlg.lastText(), QString("確定要離開嗎?"));
    // Cancel drops both toggles; nothing in the table turned to N.
    w.toolbarsbcancelClick();
    QVERIFY(w.TfrmColorDBGrid1->isEnabled());
    QCOMPARE(w.accountQuery->text("user_no"), QString("amy"));
    QCOMPARE(w.rightQuery->text("u_view"), QString("Y"));
    QCOMPARE(stored("select count(*) from acctright where u_view = 'N' or u_add = 'N'"), QStringList{"0"});
}

void TestTaccount::deleteRightAndBatch()
{
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    for (const char *p : {"A01", "B01", "G01"})
        addRight(initialCompanyName(), "amy", p, "YYYYYY");
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.accountQuery->locate("user_no", "amy");
    // Rows are ordered by program, so row 1 is B01; Button7 removes it from the dataset only, and
    // the table keeps three rows until save.
    w.rightQuery->moveTo(1);
    w.Button7Click();
    QVERIFY(w.toolbar->sbcancel->isEnabled());
    QCOMPARE(stored("select count(*) from acctright where user_no = 'amy'"), QStringList{"3"});

    QVERIFY(w.Panel2->isHidden());
    // Button10 shows the batch panel and disables itself; Button12 hides it without applying
    // anything.
    w.Button10Click();
    QVERIFY(!w.Panel2->isHidden() && !w.Button10->isEnabled());
    w.Button12Click();
    QVERIFY(w.Panel2->isHidden() && w.Button10->isEnabled());
    w.Button10Click();
    // 使用, 新增, 刪除, 存檔, 列印, 審核
    const char *choice = "YNYNNY";
    // The combo order puts delete before save, unlike the grid: "YNYNNY" gives view Y, add N,
    // delete Y, save N, print N, lock Y, matching the query's column order.
    for (int i = 0; i < 6; ++i)
        w.ComboBox[i]->setCurrentText(QString(QChar(choice[i])));
    // Button11 applies the choice to every remaining row and hides the panel.
    w.Button11Click();
    QVERIFY(w.Panel2->isHidden() && w.Button10->isEnabled());
    w.toolbarsbpostClick();
    QVERIFY(dlg.shown().empty());
    QCOMPARE(stored("select u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock from acctright"
                    " where user_no = 'amy' order by u_prog"),
             (QStringList{"A01|Y|N|Y|N|N|Y", "G01|Y|N|Y|N|N|Y"}));
    // With no rights rows, "刪除權限" does nothing.
    w.accountQuery->locate("user_no", "admin");
    session().company = "x"; // nothing of another company is touched either
    // A window opened in a company with no rights rows has nothing to delete, so Button7 leaves
    // cancel off.
    TTaccount empty(nullptr, windowContext());
    empty.Button7Click();
    QVERIFY(!empty.toolbar->sbcancel->isEnabled());
}

// Someone who may only look at the rights window can't give himself rights: nothing changes,
// nothing is written, and he is told.
void TestTaccount::viewOnlyCannotChangeRights()
{
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    addRight(initialCompanyName(), "amy", "A02", "YYNYYY");
    addRight(initialCompanyName(), "amy", "G01", "NNNNNN");
    session().userNo = session().loginUserNo = "amy";
    // Only the save flag is cleared, so the window opens and shows everything but may change
    // nothing.
    windowRights().save = false;
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(w.accountQuery->locate("user_no", "amy"));
    for (QPushButton *b : {w.Button6, w.Button7, w.Button10, w.Button11})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    const QAbstractItemModel *m = w.TfrmColorDBGrid2->model();
    // Handlers are called directly past the disabled buttons; each must refuse with the no-rights
    // message and leave nothing pending.
    const std::function<void()> attempts[] = {
        [&] { w.TfrmColorDBGrid2DblClick(m->index(1, 1)); },
        [&] { w.Button7Click(); },
        [&] { w.Button6Click(); },
        [&] { w.Button10Click(); },
        [&] { w.Button11Click(); },
    };
    for (const auto &attempt : attempts) {
        dlg.clear();
        attempt();
        QCOMPARE(dlg.texts(), QStringList{"\n\r沒有權限!"});
        QVERIFY(!w.rightQuery->hasPendingUpdates());
    }
    QVERIFY(w.Panel2->isHidden());
    w.toolbarsbpostClick();
    // Save writes nothing: both rows are as inserted, e.g. A02's "YYNYYY" still gives view Y, add
    // Y, save N.
    QCOMPARE(stored("select u_prog, u_view, u_add, u_save from acctright where user_no = 'amy' order by u_prog"),
             (QStringList{"A02|Y|Y|N", "G01|N|N|N"}));
}

// admin's use and save of "使用者權限" stay, whatever is clicked; the rest of his rights may change.
void TestTaccount::adminKeepsRightsAdministration()
{
    ORL_FRESH_DB(fresh); // admin has every right
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    QVERIFY(w.accountQuery->locate("user_no", "admin"));
    QVERIFY(w.rightQuery->locate("u_prog", "A02"));
    // Shown for any attempt to clear admin's use or save flag on A02.
    const QString refused = "admin 的「使用者權限」必須保留「使用」與「存檔」, 否則沒有人能再設定權限!";
    const QAbstractItemModel *m = w.TfrmColorDBGrid2->model();
    // The row index comes from recNo, so the model index hits the A02 row.
    const int row = w.rightQuery->recNo();
    w.TfrmColorDBGrid2DblClick(m->index(row, 1)); // 使用
    QCOMPARE(dlg.lastText(), refused);
    w.TfrmColorDBGrid2DblClick(m->index(row, 3)); // 存檔
    QCOMPARE(dlg.lastText(), refused);
    dlg.clear();
    w.TfrmColorDBGrid2DblClick(m->index(row, 2)); // 新增 may go
    QVERIFY(dlg.shown().empty());
    const int programs = w.rightQuery->recordCount();
    w.Button7Click();
    QCOMPARE(dlg.lastText(), QString("admin 的「使用者權限」不可刪除, 否則沒有人能再設定權限!"));
    // Admin's A02 row cannot be deleted; the row count is unchanged.
    QCOMPARE(w.rightQuery->recordCount(), programs);

    // A batch of "N" reaches every other flag, and is refused once for the protected ones.
    dlg.clear();
    w.Button10Click();
    for (QComboBox *box : w.ComboBox)
        box->setCurrentText("N");
    // All six set to N: applied to every flag except admin's A02 use and save, with the refusal
    // shown once in total, not per row or flag.
    w.Button11Click();
    QCOMPARE(dlg.texts(), QStringList{refused});
    w.toolbarsbpostClick();
    // A02's add was already N from the earlier double-click; its use and save stay Y.
    QCOMPARE(stored("select u_prog, u_view, u_add, u_save, u_delete, u_ptint, u_lock from acctright"
                    " where user_no = 'admin' and u_prog in ('A02', 'G01') order by u_prog"),
             (QStringList{"A02|Y|N|Y|N|N|N", "G01|N|N|N|N|N|N"}));
}

void TestTaccount::deleteOperator()
{
    ORL_FRESH_DB(fresh);
    addOperator(initialCompanyName(), "amy", "Amy");
    addOperator("分校", "amy", "Amy");
    addRight(initialCompanyName(), "amy", "G01", "YYYYYY");
    addRight("分校", "amy", "G01", "YYYYYY");
    TTaccount w(nullptr, windowContext());
    ScriptedDialogs dlg;
    w.toolbarsbdeleteClick(); // admin stays, without a question
    QVERIFY(dlg.shown().empty());
    w.accountQuery->locate("user_no", "amy");
    dlg.answerNo();
    // No keeps both companies' accounts; Yes deletes only this company's account and rights, and
    // the list falls back to admin.
    w.toolbarsbdeleteClick();
    QCOMPARE(dlg.shown().back().title, QString("刪除確認"));
    QCOMPARE(dlg.lastText(), QString("確定要刪除嗎?"));
    QCOMPARE(stored("select count(*) from account where user_no = 'amy'"), QStringList{"2"});
    dlg.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select comp from account where user_no = 'amy'"), QStringList{"分校"});
    QCOMPARE(stored("select comp from acctright where user_no = 'amy'"), QStringList{"分校"});
    QCOMPARE(w.accountQuery->recordCount(), 1);
    QCOMPARE(w.accountQuery->text("user_no"), QString("admin"));
}

// A company saved in the settings gets an "admin" without a password; the login makes it set one.
void TestTaccount::adminOfNewCompanySetsPasswordAtFirstLogin()
{
    ORL_FRESH_DB(fresh);
    exec(db(), "insert into company (comp_name) values ('分校')");
    // A company inserted directly, then given its basics, has an admin with no password.
    ensureCompanyBasics(db(), "分校");
    QSettings registry(QDir(fresh->folder()).filePath("registry.ini"), QSettings::IniFormat);
    LoginLogic logic(db(), registry);
    ScriptedDialogs dlg;
    // Leaving the password question logs nobody in.
    dlg.answerInput(std::nullopt);
    QCOMPARE(logic.logIn({"分校", "總倉", "admin", ""}).outcome, LoginLogic::Outcome::PasswordNotSet);
    QCOMPARE(stored("select coalesce(user_pas, '') from account where comp = '分校'"), QStringList{""});
    // Two scripted answers are queued for the prompts of the first login.
    dlg.answerInput(QString("adm1n"));
    dlg.answerInput(QString("adm1n"));
    QCOMPARE(logic.logIn({"分校", "總倉", "admin", ""}).outcome, LoginLogic::Outcome::LoggedIn);
    QVERIFY(verifyPassword(stored("select user_pas from account where comp = '分校'").value(0), "adm1n").ok);
    // With a password now set, an empty one is wrong.
    QCOMPARE(logic.logIn({"分校", "總倉", "admin", ""}).outcome, LoginLogic::Outcome::WrongPassword);
    // A later company save leaves the password alone.
    ensureCompanyBasics(db(), "分校");
    QVERIFY(verifyPassword(stored("select user_pas from account where comp = '分校'").value(0), "adm1n").ok);
}

// As "admin": a second company, an operator with a password and chosen rights; that operator
// logs in to the second company and gets exactly the modules and buttons the rights allow.
void TestTaccount::secondCompanyOperatorSeesWhatRightsAllow()
{
    ORL_FRESH_DB(fresh);
    // Registers the window factories that the menu opens; cleanup removes them.
    registerShellModules();
    registerChargesModules();
    QSettings registry(QDir(fresh->folder()).filePath("registry.ini"), QSettings::IniFormat);
    LoginLogic logic(db(), registry);
    ScriptedDialogs dlg;
    dlg.answerInput(QString("adm1n"));
    dlg.answerInput(QString("adm1n"));
    QCOMPARE(logic.logIn({initialCompanyName(), "總倉", "admin", ""}).outcome, LoginLogic::Outcome::LoggedIn);
    dlg.clear();

    m_dm = std::make_unique<TDataModule1>(fresh->folder());
    auto form = std::make_unique<TMainForm>(m_dm.get());
    form->resize(1400, 800);
    form->show();
    // These items open the company settings and the rights window, as the casts below show.
    QVERIFY(form->action("N14")->isEnabled());
    QVERIFY(form->action("N15")->isEnabled());
    ModuleLauncher *launcher = form->launcher();
    QMdiArea *area = form->mdiArea();

    QMdiSubWindow *sub = launcher->openModule(*findMenuItem("N14"));
    QVERIFY(sub);
    auto *sysset = qobject_cast<Tsysset *>(sub->widget());
    QVERIFY(sysset);
    // Saving the new company through the window gives it an admin without a password and a main
    // warehouse.
    sysset->toolbarsbinsertClick();
    type(sysset->DBEdit1, "台中分校");
    type(sysset->DBEdit2, "台中分校");
    sysset->toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    // Closed before switching login so no window of the other session stays open.
    area->closeAllSubWindows();

    // admin of the new company logs in there and sets a password first.
    dlg.answerInput(QString("adm2n"));
    dlg.answerInput(QString("adm2n"));
    QCOMPARE(logic.logIn({"台中分校", "總倉", "admin", ""}).outcome, LoginLogic::Outcome::LoggedIn);
    QCOMPARE(session().company, QString("台中分校"));
    dlg.clear();
    sub = launcher->openModule(*findMenuItem("N15"));
    QVERIFY2(sub, qPrintable(dlg.lastText()));
    auto *rights = qobject_cast<TTaccount *>(sub->widget());
    QVERIFY(rights);
    QCOMPARE(rights->accountQuery->recordCount(), 1);
    rights->toolbarsbinsertClick();
    type(rights->DBEdit1, "amy");
    type(rights->DBEdit2, "王美美");
    type(rights->Edit1, "s3cret");
    // Saves the operator first, then loads the whole template with Yes, as loading requires a
    // saved operator.
    rights->toolbarsbpostClick();
    dlg.answerYes();
    rights->Button6Click();
    dlg.clear();
    // Keep the charge items, without adding or deleting; company settings go; user rights may not be used.
    Dataset *r = rights->rightQuery;
    // Walks backwards so removing the current row never shifts rows still to visit; only G01 and
    // A02 remain.
    for (int i = r->recordCount() - 1; i >= 0; --i) {
        r->moveTo(i);
        if (r->text("u_prog") != "G01" && r->text("u_prog") != "A02")
            rights->Button7Click();
    }
    QVERIFY(r->locate("u_prog", "G01"));
    const QAbstractItemModel *m = rights->TfrmColorDBGrid2->model();
    // G01 loses add and delete, A02 loses use; saving gives exactly the two rows compared below.
    rights->TfrmColorDBGrid2DblClick(m->index(r->recNo(), 2)); // 新增
    rights->TfrmColorDBGrid2DblClick(m->index(r->recNo(), 4)); // 刪除
    QVERIFY(r->locate("u_prog", "A02"));
    rights->TfrmColorDBGrid2DblClick(m->index(r->recNo(), 1)); // 使用
    rights->toolbarsbpostClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    QCOMPARE(stored("select u_prog, u_view, u_add, u_save, u_delete, u_ptint, u_lock from acctright"
                    " where comp = '台中分校' and user_no = 'amy' order by u_prog"),
             (QStringList{"A02|N|Y|Y|Y|Y|Y", "G01|Y|N|Y|N|Y|Y"}));
    area->closeAllSubWindows();

    // amy logs in to the second company with her password, and is not asked to set one.
    QCOMPARE(logic.logIn({"台中分校", "總倉", "amy", "wrong"}).outcome, LoginLogic::Outcome::WrongPassword);
    dlg.clear();
    QCOMPARE(logic.logIn({"台中分校", "總倉", "amy", "s3cret"}).outcome, LoginLogic::Outcome::LoggedIn);
    QVERIFY(dlg.shown().empty());
    QCOMPARE(session().loginUserNo, QString("amy"));
    QCOMPARE(session().userName, QString("王美美"));
    // Nor can she log in to the first company.
    QCOMPARE(LoginLogic(db(), registry).logIn({initialCompanyName(), "總倉", "amy", "s3cret"}).outcome,
             LoginLogic::Outcome::WrongPassword);
    // The check against the first company switched the session, so the operator logs back in to
    // the second.
    QCOMPARE(logic.logIn({"台中分校", "總倉", "amy", "s3cret"}).outcome, LoginLogic::Outcome::LoggedIn);

    QStringList opened;
    QStringList refused;
    QStringList others; // every registered module but the one her rights allow
    // Every module item with a rights check whose window is registered is tried: only N61 opens,
    // and each other one must be refused with the no-rights message.
    for (const MenuItemDef &item : mainMenuItems()) {
        // The favourites open for everyone: they carry no rights check.
        if (item.kind != MenuKind::Module || !modules().has(item.windowName) || !item.rightsCheck)
            continue;
        if (item.name != QLatin1String("N61"))
            others << item.name;
        dlg.clear();
        if (launcher->openModule(item))
            opened << item.name;
        else if (dlg.lastText() == "\n\r沒有權限!")
            refused << item.name;
    }
    QCOMPARE(opened, QStringList{"N61"});
    // At least two other modules ensure the refusal check covers something.
    QVERIFY(others.size() >= 2);
    QCOMPARE(refused, others);
    // The opened charge-items window's toolbar follows G01's saved flags: add and delete off, save
    // and print on.
    auto *items = qobject_cast<Tservice_base *>(launcher->findWindow("service_base")->widget());
    QVERIFY(items);
    const Tttoolbar *t = items->toolbar;
    QVERIFY(!t->sbinsert->isEnabled());
    QVERIFY(!t->sbdelete->isEnabled());
    QVERIFY(t->sbpost->isEnabled());
    QCOMPARE(items->rights().add, false);
    QCOMPARE(items->rights().save, true);
    QCOMPARE(items->rights().del, false);
    QCOMPARE(items->rights().print, true);
    area->closeAllSubWindows();
}

QTEST_MAIN(TestTaccount)
#include "tst_taccount.moc"
