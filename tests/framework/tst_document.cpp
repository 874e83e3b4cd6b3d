/*
 * Drives a charge document window through whole workflows against a fresh database per test, then
 * checks what reaches the service_m header table and the service_item lines table. ChargeProbe
 * builds a DocumentWindow from chargeSpec and adds lines through its lines dataset. Tests press
 * toolbar handlers, script dialog answers with ScriptedDialogs and read rows back with stored().
 * Between window actions, other operators are imitated by inserting or updating rows directly,
 * sometimes through a second connection. init resets the session company, the user name and full
 * window rights before every test, so each test starts from the same session.
 */
#include "core/docnumber.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "framework/dialogs.h"
#include "framework/documentwindow.h"
#include "framework/reporting.h"
#include "framework/tmaster.h"
#include "framework/tttoolbar.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace orl;
using namespace orl::test;

namespace {

// A charge document reduced to what the base does by itself: header, lines and their rules.
DocumentSpec chargeSpec()
{
    // Lines are read per header through linesKey ser_no. The required rule refuses a line whose
    // item_name is empty. The inherited pairs copy the header's ser_no and ser_date onto each
    // line, and numbering fills sn. savesHeaderAndLinesByTheirRules checks all three: both lines
    // carry the saved number and date and get sn 1 and 2.
    DocumentSpec s;
    s.windowName = QStringLiteral("probe");
    s.title = QStringLiteral("收費單");
    s.kind = DocumentKind::Charge;
    s.headerTable = QStringLiteral("service_m");
    s.listSql = QStringLiteral("select rid, ser_no from service_m where comp = ? order by ser_no");
    s.listOrder = {{QStringLiteral("ser_no"), false}};
    s.linesTable = QStringLiteral("service_item");
    s.linesSql = QStringLiteral("select * from service_item where comp = ? and ser_no = ? order by rid");
    s.linesKey = QStringLiteral("ser_no");
    s.linesEditable = true;
    s.lineRules.required = {QStringLiteral("item_name")};
    s.lineRules.inherited = {{QStringLiteral("ser_no"), QStringLiteral("ser_no")},
                             {QStringLiteral("ser_date"), QStringLiteral("ser_date")}};
    s.lineRules.numbering = QStringLiteral("sn");
    return s;
}

class ChargeProbe : public DocumentWindow
{
public:
    ChargeProbe()
        : DocumentWindow(chargeSpec(), nullptr, windowContext())
    {
        // FormCreate runs in the constructor, so the list is already read when a test begins. On
        // an empty list the window is already adding, with a number proposed.
        FormCreate();
    }
    // Each line is appended and posted on its own in the lines dataset. The database sees it only
    // when the toolbar save succeeds, which refusedLineWritesNothing relies on.
    void addLine(const QString &item, int price)
    {
        lines()->append();
        lines()->setValue("item_name", item);
        lines()->setValue("item_p", price);
        lines()->post();
    }
};

// A master window on the shared vendor table, with no rules of its own.
class VendorProbe : public Tmaster
{
public:
    // The key column is cus_no. openList gets empty arguments because listSql below ignores them
    // and reads every vendor row.
    VendorProbe()
        : Tmaster(nullptr, windowContext(), QStringLiteral("custom1"), QStringLiteral("cus_no"))
    {
        FormCreate();
        openList({}, {});
    }

protected:
    QString listSql(const QString &, QVariantList &) const override
    {
        return QStringLiteral("select * from custom1 order by cus_no");
    }
    // Both refusal hooks return nullopt, so this window never refuses a save or a delete on its
    // own rules.
    std::optional<QString> saveRefusal(const QSqlDatabase &, bool) const override { return std::nullopt; }
    std::optional<QString> deleteRefusal(const QSqlDatabase &, const QString &) const override { return std::nullopt; }
};

// Returns the day prefix of charge numbers for the session's date. Tests append a two-digit
// sequence: stem + "01" is the first document of the day and stem + "99" the highest one stored.
QString todayStem()
{
    return dayStem(numberingRule(DocumentKind::Charge), Session::today());
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so a session changed by one test can't leak into the next.
    void init()
    {
        session().company = initialCompanyName();
        session().userName = QStringLiteral("王小明");
        windowRights() = RightsFlags{true, true, true, true, true, true};
    }

    void savesHeaderAndLinesByTheirRules();
    void refusedLineWritesNothing();
    void pendingLineChangesAskBeforeLeaving();
    void refusedNumberStopsTheInsert();
    void deleteTakesTheLines();
    void showsDocumentsSavedElsewhere();
    void listFollowsSavesWithoutReadingItAgain();
    void savesShowTheRowAsStored_data();
    void savesShowTheRowAsStored();
    void failuresAreReported_data();
    void failuresAreReported();
};

// The window starts adding and proposes stem+01. A direct insert of that same number before the
// save forces the save to take stem+02 for the header and every line, and to tell the operator.
// The lines get sn 1 and 2 in the order they were added, and rec_save holds the session user name.
void TestDocument::savesHeaderAndLinesByTheirRules()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    ChargeProbe w;
    QVERIFY(w.isAdding()); // an empty list starts a new document
    const QString first = todayStem() + "01";
    QCOMPARE(w.number(), first);
    w.addLine("鋼琴課", 1200);
    w.addLine("教材", 300);
    // Another operator takes the number meanwhile: the save renumbers header and lines.
    exec(fresh->db(), "insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)",
         {session().company, first, Session::today()});
    w.toolbarsbpostClick();
    const QString second = todayStem() + "02";
    QCOMPARE(w.number(), second);
    QCOMPARE(w.mode(), Tbase::Mode::Saved);
    QCOMPARE(dlg.lastText(), renumberedMessage());
    QCOMPARE(stored("select ser_no, ser_date, sn, item_name from service_item order by sn"),
             (QStringList{second + "|" + Session::today() + "|1|鋼琴課", second + "|" + Session::today() + "|2|教材"}));
    QCOMPARE(stored("select rec_save from service_m where ser_no = ?", {second}), QStringList{"王小明"});
}

// The second line has an empty item_name, so the required rule refuses the save. The message names
// row 2, the window keeps both unsaved lines, and neither table gets any row, not even the header.
void TestDocument::refusedLineWritesNothing()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    ChargeProbe w;
    w.addLine("鋼琴課", 1200);
    w.addLine("", 300);
    w.toolbarsbpostClick();
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QVERIFY(dlg.lastText().contains("第 2 列"));
    QVERIFY(w.isAdding()); // the operator's document is still there to correct
    QCOMPARE(w.lines()->recordCount(), 2);
    QVERIFY(stored("select ser_no from service_m").isEmpty());
    QVERIFY(stored("select ser_no from service_item").isEmpty());
}

// Two documents are saved first, so stem+02 exists to move to. The window then edits a line of the
// first one and posts only the lines dataset.
void TestDocument::pendingLineChangesAskBeforeLeaving()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    ChargeProbe w;
    w.addLine("鋼琴課", 1200);
    w.toolbarsbpostClick();
    const QString firstNo = w.number();
    w.toolbarsbinsertClick();
    w.addLine("教材", 300);
    w.toolbarsbpostClick();
    // A line changed and posted, the document left in browse: still unsaved.
    QVERIFY(w.showDocument(firstNo));
    w.lines()->setValue("item_p", 1500);
    w.lines()->post();
    // The header stays in Browse. Even so, save and cancel are enabled and next is disabled, so
    // the window counts posted line changes as unsaved.
    QCOMPARE(w.header()->state(), Dataset::State::Browse);
    w.CheckBtnState();
    QVERIFY(w.toolbar->sbpost->isEnabled());
    QVERIFY(w.toolbar->sbcancel->isEnabled());
    QVERIFY(!w.toolbar->sbnext->isEnabled());
    const QString secondNo = todayStem() + "02";
    // Answering No to the leave question makes showDocument return false and keeps the first
    // document shown. The later save then writes the new price 1500.
    dlg.answerNo();
    QVERIFY(!w.showDocument(secondNo));
    QCOMPARE(dlg.shown().back().text, QString("確定要離開嗎?"));
    QCOMPARE(w.number(), firstNo);
    w.toolbarsbpostClick();
    QCOMPARE(stored("select item_p from service_item where ser_no = ?", {firstNo}), QStringList{"1500"});
    QVERIFY(!w.toolbar->sbpost->isEnabled());
}

// With stem+99 already stored, the window opens on that document instead of adding.
void TestDocument::refusedNumberStopsTheInsert()
{
    ORL_FRESH_DB(fresh);
    exec(fresh->db(), "insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)",
         {session().company, todayStem() + "99", Session::today()});
    ScriptedDialogs dlg;
    ChargeProbe w;
    QVERIFY(!w.isAdding());
    QCOMPARE(w.header()->state(), Dataset::State::Browse);
    QCOMPARE(w.number(), todayStem() + "99");
    // Insert shows a message naming stem+99. The header stays in Browse with its single record, so
    // a refused proposal leaves no blank record behind.
    w.toolbarsbinsertClick();
    QVERIFY(dlg.lastText().contains(todayStem() + "99")); // the hundredth of a day is refused
    QVERIFY(!w.isAdding());
    QCOMPARE(w.header()->state(), Dataset::State::Browse);
    QCOMPARE(w.number(), todayStem() + "99");
    QCOMPARE(w.header()->recordCount(), 1);
}

void TestDocument::deleteTakesTheLines()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    ChargeProbe w;
    w.addLine("鋼琴課", 1200);
    w.toolbarsbpostClick();
    // The first delete is answered No and keeps the line. The second is answered Yes and removes
    // the header and its line. With the list empty again, the window goes back to adding.
    dlg.answerNo();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select count(*) from service_item"), QStringList{"1"});
    dlg.answerYes();
    w.toolbarsbdeleteClick();
    QCOMPARE(stored("select count(*) from service_m"), QStringList{"0"});
    QCOMPARE(stored("select count(*) from service_item"), QStringList{"0"});
    QVERIFY(w.isAdding()); // the list is empty again
}

// showDocument looks a number up in the database, not only in the list read at creation. A row
// inserted later is shown, an unknown number returns false, and neither case shows a dialog.
void TestDocument::showsDocumentsSavedElsewhere()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    ChargeProbe w;
    w.addLine("鋼琴課", 1200);
    w.toolbarsbpostClick();
    const QString mine = w.number();
    // Another operator saves a document after this window read its list; a lookup may pick it.
    const QString theirs = todayStem() + "02";
    exec(fresh->db(), "insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)",
         {session().company, theirs, Session::today()});
    QVERIFY(w.showDocument(theirs));
    QCOMPARE(w.number(), theirs);
    QVERIFY(!w.showDocument(todayStem() + "03"));
    QCOMPARE(w.number(), theirs); // an unknown number leaves the document shown
    QVERIFY(w.showDocument(mine));
    QVERIFY(dlg.shown().empty());
}

void TestDocument::listFollowsSavesWithoutReadingItAgain()
{
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    // Documents 01 and 05 exist before the window opens, so it starts browsing on 01.
    const QString stem = todayStem();
    for (const char *n : {"01", "05"})
        exec(fresh->db(), "insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)",
             {session().company, stem + n, Session::today()});
    ChargeProbe w;
    QCOMPARE(w.number(), stem + "01");
    // The second connection stands for another workstation. The window sees its writes only when
    // it reads them again.
    const QSqlDatabase other = fresh->otherConnection("other");

    // A second workstation takes the proposed number while this one enters: the save renumbers.
    w.toolbarsbinsertClick();
    const QString proposed = w.number();
    w.addLine("鋼琴課", 1200);
    exec(other, "insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)",
         {session().company, proposed, Session::today()});
    w.toolbarsbpostClick();
    const QString mine = w.number();
    // Both numbers share the stem, so comparing the strings compares the sequences: the save moved
    // past the number the other workstation took.
    QVERIFY(mine > proposed);
    // Collects numbers from the current document back to the first by pressing prior while it
    // stays enabled. The loop ends when prior turns off at the start of the list.
    const auto walkBack = [&] {
        QStringList seen{w.number()};
        while (w.toolbar->sbprior->isEnabled()) {
            w.toolbarsbpriorClick();
            seen << w.number();
        }
        return seen;
    };
    QVERIFY(!w.toolbar->sbnext->isEnabled());
    // The number box still reaches the other document; both sit in number order.
    w.toolbar->Edit1->setText(proposed);
    w.toolbarEdit1KeyDown();
    QCOMPARE(w.number(), proposed);
    w.toolbarsbnextClick();
    QCOMPARE(w.number(), mine);
    QCOMPARE(walkBack(), (QStringList{mine, proposed, stem + "05", stem + "01"}));

    // A save shows the document as stored, also columns another workstation wrote meanwhile.
    QVERIFY(w.showDocument(mine));
    // The other connection changes ser_memo after the document is shown, while this window changes
    // ser_att. After the save both values appear, so the save shows the stored row rather than the
    // values it buffered.
    exec(other, "update service_m set ser_memo = ? where ser_no = ?", {"補開發票", mine});
    w.header()->setValue("ser_att", "陳怡君");
    w.toolbarsbpostClick();
    QCOMPARE(w.header()->text("ser_memo"), QString("補開發票"));
    QCOMPARE(w.header()->text("ser_att"), QString("陳怡君"));
    // A cancel shows it as stored too; a document saved elsewhere later is found by its number.
    exec(other, "update service_m set ser_memo = ? where ser_no = ?", {"已寄出", mine});
    w.header()->setValue("ser_att", "王小明");
    // Cancel drops the local ser_att change back to the saved value and also picks up the newer
    // memo written elsewhere.
    w.toolbarsbcancelClick();
    QCOMPARE(w.header()->text("ser_memo"), QString("已寄出"));
    QCOMPARE(w.header()->text("ser_att"), QString("陳怡君"));
    exec(other, "insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)",
         {session().company, stem + "90", Session::today()});
    QVERIFY(w.showDocument(stem + "90"));

    // A delete takes the entry out of the list and nothing else.
    QVERIFY(w.showDocument(mine));
    dlg.answerYes();
    // Deleting this document moves the window to the first entry. The forward walk shows every
    // other entry kept, including stem+90, which was found by lookup only.
    w.toolbarsbdeleteClick();
    QCOMPARE(w.number(), stem + "01");
    QStringList forward{w.number()};
    while (w.toolbar->sbnext->isEnabled()) {
        w.toolbarsbnextClick();
        forward << w.number();
    }
    QCOMPARE(forward, (QStringList{stem + "01", stem + "05", proposed, stem + "90"}));
    QCOMPARE(dlg.lastText(), QString("確定要刪除嗎?"));
}

// Desk B saves a change while desk A changed another field of the same row: desk B then shows
// both, as stored, not the values it read before.
void TestDocument::savesShowTheRowAsStored_data()
{
    // Each row names the action desk B saves with: a master row post, a document approval through
    // lock, or a removal of approval through unlock.
    QTest::addColumn<QString>("save");
    QTest::newRow("master row") << "master";
    QTest::newRow("document approved") << "lock";
    QTest::newRow("document unlocked") << "unlock";
}

// Desk A is a second connection that writes one field. Desk B saves a different field through a
// window. Afterwards both the table and desk B's dataset hold desk A's value as well.
void TestDocument::savesShowTheRowAsStored()
{
    QFETCH(QString, save);
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    const QSqlDatabase deskA = fresh->otherConnection("deskA");
    if (save == "master") {
        exec(fresh->db(), "insert into custom1 (cus_no, cus_name, cus_tel1) values ('V001', '大華', '02-1111')");
        VendorProbe deskB;
        QCOMPARE(deskB.key(), QString("V001"));
        exec(deskA, "update custom1 set cus_tel1 = '02-2222' where cus_no = 'V001'");
        deskB.Query->setValue("cus_name", "大華文具");
        deskB.toolbarsbpostClick();
        QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
        QCOMPARE(stored("select cus_name, cus_tel1 from custom1"), QStringList{"大華文具|02-2222"});
        QCOMPARE(deskB.Query->text("cus_name"), QString("大華文具"));
        QCOMPARE(deskB.Query->text("cus_tel1"), QString("02-2222"));
        return;
    }
    const QString no = todayStem() + "01";
    exec(fresh->db(), "insert into service_m (comp, ser_no, ser_date, ser_memo, rec_lock) values (?, ?, ?, ?, ?)",
         {session().company, no, Session::today(), "原備註", save == "unlock" ? "王小明" : ""});
    ChargeProbe deskB;
    QCOMPARE(deskB.number(), no);
    exec(deskA, "update service_m set ser_memo = ? where ser_no = ?", {"補開發票", no});
    save == "lock" ? deskB.toolbarsblockClick() : deskB.toolbarsbunlockClick();
    QVERIFY2(dlg.shown().empty(), qPrintable(dlg.lastText()));
    // A lock stores the session user name in rec_lock, and an unlock clears it to empty.
    const QString lock = save == "lock" ? "王小明" : "";
    QCOMPARE(stored("select ser_memo, rec_lock from service_m"), QStringList{"補開發票|" + lock});
    QCOMPARE(deskB.header()->text("ser_memo"), QString("補開發票"));
    QCOMPARE(deskB.header()->text("rec_lock"), lock);
}

void TestDocument::failuresAreReported_data()
{
    // kind 0 throws UserError, kind 1 runs a query on a missing table, and kind 2 throws
    // std::runtime_error. Only the UserError gets the data-error title; the other two show an
    // empty title. Every kind shows the error icon.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("icon");
    QTest::newRow("refusal") << 0 << "資料錯誤" << true;
    QTest::newRow("database") << 1 << "" << true;
    QTest::newRow("other") << 2 << "" << true;
}

void TestDocument::failuresAreReported()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    ORL_FRESH_DB(fresh);
    ScriptedDialogs dlg;
    // reportFailures runs the callable and shows exactly one dialog for the failure it raised,
    // then returns false.
    const bool ok = reportFailures(nullptr, [&] {
        if (kind == 0)
            throw UserError("太長了");
        if (kind == 1)
            exec(fresh->db(), "select * from no_such_table");
        throw std::runtime_error("boom");
    });
    QVERIFY(!ok);
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(dlg.shown().back().title, title);
    QCOMPARE(dlg.shown().back().icon, MsgIcon::Error);
    // A callable that returns normally gives true and adds no dialog, so the count stays at one.
    QVERIFY(reportFailures(nullptr, [] {}));
    QCOMPARE(dlg.shown().size(), size_t(1));
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
