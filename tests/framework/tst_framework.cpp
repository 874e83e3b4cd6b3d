/*
 * Exercises the framework's shared pieces through small probes: toolbar button rules, window keys
 * and MDI behaviour, the dataset model and colour grid, CSV and XLSX grid exports, data-bound
 * boxes, amount formatting, masked date and time boxes, the calendar and document renumbering.
 * ProbeWindow is a Tbase over a caller's Dataset that counts insert and save presses. It reads
 * probeRights when each probe is built, and init resets probeRights to all rights before every
 * test. Most tests open a Dataset on a fresh database filled by fillItems. xlsxCells reads a
 * written workbook back through minizip and QXmlStreamReader so exports can be compared cell by
 * cell.
 */
#include "core/dataset.h"
#include "core/sqldialect.h"
#include "framework/amounts.h"
#include "framework/buttonstate.h"
#include "framework/datasetmodel.h"
#include "framework/dbwidgets.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/docsave.h"
#include "framework/frmcolordbgrid.h"
#include "framework/gridexport.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"
#include "framework/tbase.h"
#include "report/reportexpr.h"
#include "support/testdb.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QtTest>

#include <minizip/unzip.h>

using namespace orl;

namespace {

// A maintenance window over the charge-item table that counts what its buttons did.
// The rights the launcher hands the next probe window.
RightsFlags probeRights;

// Copies probeRights into its ModuleContext at construction, so changing probeRights later leaves
// an existing window as it was. The two line edits give focus moves something to travel between.
// They are added to body before FormCreate and CheckBtnState run.
class ProbeWindow : public Tbase
{
public:
    explicit ProbeWindow(Dataset *ds)
        : Tbase(nullptr, ModuleContext{{}, {}, {}, probeRights, {}})
        , m_ds(ds)
    {
        auto *layout = new QVBoxLayout(body);
        first = new QLineEdit(body);
        second = new QLineEdit(body);
        layout->addWidget(first);
        layout->addWidget(second);
        FormCreate();
        CheckBtnState();
    }
    // The base navigates and judges edit state through this dataset: Alt+N and Alt+V move it, and
    // editing it turns save on.
    Dataset *mainDataset() const override { return m_ds; }
    // Insert and save only count presses, so a test can see which handler ran without writing
    // anything.
    void toolbarsbinsertClick() override { ++inserts; }
    void toolbarsbpostClick() override { ++saves; }

    QLineEdit *first;
    QLineEdit *second;
    int inserts = 0;
    int saves = 0;

private:
    Dataset *m_ds;
};

// Joins the names of the enabled buttons in ButtonStates index order. For example, states with
// indexes 1, 2, 3 and 6 set give "next insert delete print". The names array has to match the
// state order for the expected strings to mean anything.
QString enabledButtons(const ButtonStates &s)
{
    static const char *names[] = {"prior", "next", "insert", "delete", "post", "cancel", "print", "lock", "unlock"};
    QStringList on;
    for (int i = 0; i < kToolButtonCount; ++i)
        if (s[size_t(i)])
            on << QLatin1String(names[i]);
    return on.join(' ');
}

// One letter per right: A add, S save, D delete, P print, L lock. Other letters are ignored, so
// "SDP" gives no add and no lock, and any other RightsFlags member keeps its default.
RightsFlags rightsOf(const QString &letters)
{
    RightsFlags r;
    r.add = letters.contains('A');
    r.save = letters.contains('S');
    r.del = letters.contains('D');
    r.print = letters.contains('P');
    r.lock = letters.contains('L');
    return r;
}

// Returns the whole uncompressed entry. It returns an empty array when the archive can't be
// opened, the name isn't found or the entry can't be opened. Reading stops at the first return
// that isn't positive.
QByteArray zipEntry(const QString &zip, const char *name)
{
    unzFile f = unzOpen(QFile::encodeName(zip).constData());
    if (!f)
        return {};
    QByteArray out;
    if (unzLocateFile(f, name, 0) == UNZ_OK && unzOpenCurrentFile(f) == UNZ_OK) {
        char buf[4096];
        int n;
        while ((n = unzReadCurrentFile(f, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(f);
    }
    unzClose(f);
    return out;
}

// Cells of the first sheet as "A1=text" (strings) or "B2#123" (numbers).
QStringList xlsxCells(const QString &path)
{
    // Shared strings are listed in the order of their t elements, so a cell of type s turns its
    // value into an index into that list. Any other cell is written with # and its raw value.
    QStringList shared;
    QXmlStreamReader ss(zipEntry(path, "xl/sharedStrings.xml"));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            shared << ss.readElementText();
    QStringList cells;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    // ref and type hold on to the last c element seen, so each v is paired with the cell that
    // encloses it.
    QString ref, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            cells << (type == QLatin1String("s") ? ref + '=' + shared.value(v.toInt()) : ref + '#' + v);
        }
    }
    return cells;
}

} // namespace

class TestFramework : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so a probe window always starts with all five rights unless the test
    // changes probeRights first.
    void init() { probeRights = rightsOf("ASDPL"); }

    void buttonTable_data();
    void buttonTable();
    void rightsCopiedAtCreation();
    void altKeys();
    void enterAndHomeMoveFocus();
    void leaveAsksWhileEditing();
    void doubleClickMaximisesAndHomeFindsLauncher();
    void phrasePickerAppends();

    void modelKeepsItsContract();
    void gridFollowsDatasetAndKeys();
    void gridSurvivesCancelledNewRow_data();
    void refusedValueNamedByCaption();
    void gridSurvivesCancelledNewRow();
    void searchFromStart();
    void csvExport();
    void xlsxExport();
    void exportWithoutAProgramKeepsACopy();
    void dataBoundBoxes();
    void calendarWritesPickedDay();
    void amountsShowAsPrinted_data();
    void amountsShowAsPrinted();
    void amountsGroupedOnScreenPlainInTyping();
    void maskedBoxTakesTypingWhereverClicked_data();
    void maskedBoxTakesTypingWhereverClicked();
    void savedDocumentRenumbered_data();
    void savedDocumentRenumbered();

private:
    // The rows are inserted out of sn order, so "order by sn" gives Piano (002), 英文, 初級 (007) and
    // 數學 (010). The comma inside 英文, 初級 tests CSV quoting, and 1200 tests thousands grouping.
    static void fillItems(const QSqlDatabase &db)
    {
        const QList<QVariantList> rows{
            {"教材", "英文, 初級", 0, "007"}, {"課程", "數學", 1200, "010"}, {"課程", "Piano", 800, "002"}};
        for (const QVariantList &r : rows)
            exec(db, "insert into service_list (comp, item_cat, item_name, item_p, sn) values ('總公司', ?, ?, ?, ?)",
                 r);
    }
};

// Each row gives the dataset state, the position in the list, approval, add mode and rights
// letters, plus the expected enabled buttons in table order. The rows show the rules: prior is off
// at the first record and next at the last; post and cancel need editing or add mode; an approved
// document drops delete and save; lock and unlock need approval and the L right; print needs P.
void TestFramework::buttonTable_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("where");    // "first", "last", "middle", "only", "empty"
    QTest::addColumn<QString>("approval"); // "", "open", "approved"
    QTest::addColumn<bool>("addMode");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("enabled");
    const int browse = int(Dataset::State::Browse), edit = int(Dataset::State::Edit),
              insert = int(Dataset::State::Insert);
    QTest::newRow("browse middle, all rights") << browse << "middle"
                                               << "" << false << "ASDPL"
                                               << "prior next insert delete print";
    QTest::newRow("browse first") << browse << "first"
                                  << "" << false << "ASDPL"
                                  << "next insert delete print";
    QTest::newRow("browse last") << browse << "last"
                                 << "" << false << "ASDPL"
                                 << "prior insert delete print";
    QTest::newRow("browse empty") << browse << "empty"
                                  << "" << false << "ASDPL"
                                  << "insert print";
    QTest::newRow("edit") << edit << "middle"
                          << "" << false << "ASDPL"
                          << "insert delete post cancel print";
    QTest::newRow("insert") << insert << "middle"
                            << "" << false << "ASDPL"
                            << "post cancel print";
    QTest::newRow("no add right") << browse << "middle"
                                  << "" << false << "SDPL"
                                  << "prior next delete print";
    QTest::newRow("no save right while editing") << edit << "middle"
                                                 << "" << false << "ADP"
                                                 << "insert delete cancel print";
    QTest::newRow("approval open") << browse << "only"
                                   << "open" << false << "ASDPL"
                                   << "insert delete print lock";
    QTest::newRow("approved: no delete, no save") << edit << "only"
                                                  << "approved" << false << "ASDPL"
                                                  << "insert cancel print";
    QTest::newRow("approved browse") << browse << "only"
                                     << "approved" << false << "ASDPL"
                                     << "insert print unlock";
    QTest::newRow("approval without lock right") << browse << "only"
                                                 << "open" << false << "ASD"
                                                 << "insert delete";
    QTest::newRow("add mode keeps save and cancel") << browse << "only"
                                                    << "" << true << "ASDPL"
                                                    << "insert delete post cancel print";
}

void TestFramework::buttonTable()
{
    QFETCH(int, state);
    QFETCH(QString, where);
    QFETCH(QString, approval);
    QFETCH(bool, addMode);
    QFETCH(QString, rights);
    QFETCH(QString, enabled);
    ButtonContext c;
    c.state = Dataset::State(state);
    // "only" sets both atFirst and atLast, and "empty" also sets both along with empty, so an
    // empty list disables both moves.
    c.empty = where == "empty";
    c.atFirst = where == "first" || where == "only" || c.empty;
    c.atLast = where == "last" || where == "only" || c.empty;
    // An empty approval string means the document has no approval at all. Any other text turns on
    // hasApproval, and only "approved" marks the document approved.
    c.hasApproval = !approval.isEmpty();
    c.approved = approval == "approved";
    c.addMode = addMode;
    c.rights = rightsOf(rights);
    QCOMPARE(enabledButtons(evaluateButtons(commonButtonRules(), c)), enabled);
}

void TestFramework::rightsCopiedAtCreation()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    // first is built with only save, delete and print. second is built after probeRights gains
    // every right.
    probeRights = rightsOf("SDP");
    ProbeWindow first(&ds);
    probeRights = rightsOf("ASDPL"); // another module opened later
    ProbeWindow second(&ds);
    // Even after first re-evaluates its buttons, insert stays off, so the rights were fixed when
    // the window was created.
    first.CheckBtnState();
    QVERIFY(!first.toolbar->sbinsert->isEnabled());
    QVERIFY(second.toolbar->sbinsert->isEnabled());
    QVERIFY(!first.rights().add);
}

void TestFramework::altKeys()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    auto *w = new ProbeWindow(&ds);
    QPointer<ProbeWindow> alive(w);
    w->show();

    // Alt+A reaches the insert handler, so the press counts once.
    QTest::keyClick(w->first, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(w->inserts, 1);
    QTest::keyClick(w->first, Qt::Key_S, Qt::AltModifier); // save is disabled while browsing
    QCOMPARE(w->saves, 0);
    // Alt+N moves from record 0 to 1 and Alt+V moves back. At record 0, prior is disabled.
    QTest::keyClick(w->first, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(ds.recNo(), 1);
    QTest::keyClick(w->first, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(!w->toolbar->sbprior->isEnabled());
    // Editing the dataset and re-evaluating the buttons enables save, so Alt+S now reaches the
    // save handler.
    ds.setValue("item_name", "x");
    w->CheckBtnState();
    QTest::keyClick(w->first, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(w->saves, 1);
    // Drops the edit so the dataset returns to Browse before the second window is built.
    ds.cancel();

    // Alt+X leaves even when nothing else is enabled.
    probeRights = RightsFlags{};
    Dataset empty(fresh->db(), "service_list");
    empty.open("select * from service_list where comp = 'nobody'");
    auto *bare = new ProbeWindow(&empty);
    QPointer<ProbeWindow> bareAlive(bare);
    bare->show();
    QTest::keyClick(bare->first, Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(bareAlive.isNull());
    // Nothing closed the first window, so it is deleted here while ds, which it points to, still
    // exists.
    delete alive.data();
}

void TestFramework::enterAndHomeMoveFocus()
{
    ORL_FRESH_DB(fresh);
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    ProbeWindow w(&ds);
    w.show();
    // Focus moves are only checked once the window is active. Return then moves to the next box
    // and Home back to the first.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.second);
    QTest::keyClick(w.second, Qt::Key_Home);
    QCOMPARE(QApplication::focusWidget(), w.first);
}

void TestFramework::leaveAsksWhileEditing()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    auto *w = new ProbeWindow(&ds);
    QPointer<ProbeWindow> alive(w);
    w->show();
    ScriptedDialogs dlg;
    // The edit takes the dataset out of Browse, so exit asks with a warning. No keeps the window;
    // Yes closes and deletes it.
    ds.setValue("item_name", "改");
    dlg.answerNo();
    w->toolbarsbexitClick();
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(dlg.shown()[0].title, QString("離開確認"));
    QCOMPARE(dlg.lastText(), QString("確定要離開嗎?"));
    QCOMPARE(dlg.shown()[0].icon, MsgIcon::Warning);
    QVERIFY(!alive.isNull());
    dlg.answerYes();
    w->toolbarsbexitClick();
    QTRY_VERIFY(alive.isNull());
}

void TestFramework::doubleClickMaximisesAndHomeFindsLauncher()
{
    ORL_FRESH_DB(fresh);
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list");
    QMdiArea area;
    area.resize(1000, 700);
    auto *launcher = new QWidget;
    // The home button finds the launcher by the object name flowimage among the MDI subwindows and
    // activates it.
    launcher->setObjectName("flowimage");
    QMdiSubWindow *flow = area.addSubWindow(launcher);
    auto *w = new ProbeWindow(&ds);
    QMdiSubWindow *frame = area.addSubWindow(w);
    area.show();
    flow->show();
    frame->show();
    area.setActiveSubWindow(frame);

    // Each double click toggles the window's MDI frame between maximised and normal.
    w->FormDblClick();
    QVERIFY(frame->isMaximized());
    w->FormDblClick();
    QVERIFY(!frame->isMaximized());

    w->toolbar->SpeedButton1->click();
    QCOMPARE(area.activeSubWindow(), flow);
}

void TestFramework::phrasePickerAppends()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    auto *w = new ProbeWindow(&ds);
    std::unique_ptr<ProbeWindow> owner(w);
    // The box is added to body after the constructor's FormCreate, and FormCreate is then called
    // again with the box in place.
    auto *box = new DBEdit(w->body);
    box->setDataSource(&ds, "item_name");
    w->FormCreate();

    QTest::mouseDClick(box, Qt::LeftButton); // no phrase picker yet: nothing happens
    QCOMPARE(ds.state(), Dataset::State::Browse);

    // The picker's text is appended to the field's current value: Piano is the first row by sn, so
    // the result is Piano（暫停）. The dataset goes into Edit and the box shows the new text. The
    // picker is reset at once so no later test finds one.
    shellServices().pickPhrase = [](QWidget *) { return std::optional<QString>(QStringLiteral("（暫停）")); };
    QTest::mouseDClick(box, Qt::LeftButton);
    shellServices().pickPhrase = nullptr;
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(ds.text("item_name"), QString("Piano（暫停）"));
    QCOMPARE(box->text(), QString("Piano（暫停）"));
}

void TestFramework::gridSurvivesCancelledNewRow_data()
{
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<bool>("typed");
    QTest::newRow("appended, typed into") << true << true;
    QTest::newRow("appended, untouched") << true << false;
    QTest::newRow("inserted before the first") << false << true;
}

// A value the column refuses is named by the grid's caption ("費用"), not the field's name; a
// label the window gave the field stays.
void TestFramework::refusedValueNamedByCaption()
{
    // Column 2 is item_p, an integer field, so the text "abc" is refused by setData and the
    // message quotes the caption and the value.
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    ds.setDisplayLabel("item_name", "收費項目");
    TfrmColorDBGrid grid;
    grid.setDataset(&ds, {{"item_cat", "類別", 151}, {"item_name", "項目", 427}, {"item_p", "費用", -1}});
    grid.setReadOnly(false);
    ScriptedDialogs script;
    QVERIFY(!grid.model()->setData(grid.model()->index(0, 2), "abc"));
    QCOMPARE(script.lastText(), QStringLiteral("「費用」必須是整數，「abc」不是。"));
    QCOMPARE(ds.displayLabel("item_name"), QStringLiteral("收費項目"));
}

// Dropping a new row that the grid shows as current must leave the dataset, the model and the
// grid's current row in step (the grid moves its current row while the row is taken away).
void TestFramework::gridSurvivesCancelledNewRow()
{
    // Covers appending at the end, with and without typing, and inserting before the first record.
    QFETCH(bool, atEnd);
    QFETCH(bool, typed);
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    TfrmColorDBGrid grid;
    grid.setDataset(&ds, {{"item_cat", "類別", 151}, {"item_name", "項目", 427}, {"item_p", "金額", -1}});
    grid.resize(700, 300);
    grid.show();
    if (atEnd) {
        ds.append();
    } else {
        ds.first();
        ds.insert();
    }
    if (typed)
        ds.setValue("item_name", "新項目");
    // The new row is current in the grid, and the model counts it as a fourth row.
    const int newRow = ds.recNo();
    QCOMPARE(grid.DBGrid1->currentIndex().row(), newRow);
    QCOMPARE(grid.model()->rowCount(), 4);
    // After cancel, the model drops back to three rows and the grid's current row matches recNo
    // inside 0..2. It is a real row with a name, and no cached update is left.
    ds.cancel();
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.DBGrid1->currentIndex().row(), ds.recNo());
    QVERIFY(ds.recNo() >= 0 && ds.recNo() < 3);
    QVERIFY(!ds.text("item_name").isEmpty());
    QVERIFY(!ds.hasPendingUpdates());
    for (int r = 0; r < 3; ++r)
        QVERIFY(!grid.model()->index(r, 1).data().toString().isEmpty());
}

// The model under Qt's model checker while the dataset goes through everything a window does to it;
// after each step the model shows what the dataset holds.
void TestFramework::modelKeepsItsContract()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    DatasetModel model(&ds); // made before the dataset opens: its columns come with the first rows
    model.setReadOnly(false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each model row joined with | from the displayed cell texts, so amounts appear grouped, as in
    // 1,200.
    const auto shown = [&model] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << model.index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    };
    // Takes the third cell of each row, which is item_name while the full column set is open.
    const auto names = [&] {
        QStringList out;
        for (const QString &row : shown())
            out << row.section('|', 2, 2);
        return out;
    };

    ds.open("select comp, item_cat, item_name, item_p, sn, rid from service_list order by sn");
    QCOMPARE(model.columnCount(), 5); // rid hidden
    QCOMPARE(shown(),
             (QStringList{"總公司|課程|Piano|800|002", "總公司|教材|英文, 初級|0|007", "總公司|課程|數學|1,200|010"}));
    // A descending price sort gives 1200, 800, 0, which is 數學, Piano, 英文, 初級.
    ds.setSort("item_p DESC");
    QCOMPARE(names(), (QStringList{"數學", "Piano", "英文, 初級"}));
    const int cat = ds.fieldIndex("item_cat");
    // The filter tests stored values by row index and keeps only the 課程 rows. The sort stays in
    // force after clearFilter.
    ds.setFilter([cat](const Dataset &d, int r) { return d.storedValue(r, cat).toString() == "課程"; });
    QCOMPARE(names(), (QStringList{"數學", "Piano"}));
    ds.clearFilter();

    // Typed through the model, as the grid does; a new row; a new row left untouched goes again.
    QVERIFY(model.setData(model.index(0, 2), "代數"));
    ds.append();
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(model.setData(model.index(3, 2), "書法"));
    ds.post();
    ds.insert();
    QCOMPARE(model.rowCount(), 5);
    ds.first(); // leaving the untouched row drops it
    QCOMPARE(names(), (QStringList{"代數", "Piano", "英文, 初級", "書法"}));
    // An insert followed by cancel adds nothing. The edit at row 1 is then cancelled, and row 1
    // (Piano) is deleted in the cache.
    ds.insert();
    ds.cancel();
    ds.moveTo(1);
    ds.setValue("item_name", "鋼琴");
    ds.cancel();
    ds.deleteRecord();
    QCOMPARE(names(), (QStringList{"代數", "英文, 初級", "書法"}));
    // Discards every cached change not yet applied: the rename, the appended 書法 row and the
    // delete. The three original rows come back in price order.
    ds.cancelUpdates();
    QCOMPARE(names(), (QStringList{"數學", "Piano", "英文, 初級"}));

    // Written and read again; then another query with other fields.
    ds.moveTo(1);
    ds.setValue("item_p", 900);
    ds.post();
    ds.applyUpdates();
    exec(fresh->db(), "update service_list set item_name = '長笛' where item_name = '數學'");
    // refresh reads the rows again, so the rename made directly in the table appears while the
    // sort stays.
    ds.refresh();
    QCOMPARE(names(), (QStringList{"長笛", "Piano", "英文, 初級"}));
    QCOMPARE(ds.recNo(), 1); // the same row by rid
    QCOMPARE(model.index(1, 3).data().toString(), QString("900"));
    // A parameterised query with other columns: the model's columns follow the newly opened query.
    ds.open("select item_name, sn from service_list where item_cat = ? order by sn", {"課程"});
    QCOMPARE(shown(), (QStringList{"Piano|002", "長笛|010"}));
    // close empties the model, so rowCount falls to zero.
    ds.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestFramework::gridFollowsDatasetAndKeys()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    TfrmColorDBGrid grid;
    grid.setDataset(&ds, {{"item_cat", "類別", 151}, {"item_name", "項目", 427}, {"item_p", "金額", -1}});
    grid.resize(700, 300);
    grid.show();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("項目"));
    // The amount column is right-aligned.
    QCOMPARE(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));

    // The current row follows in both directions: moving the dataset moves the grid, and setting
    // the grid's index moves the dataset.
    ds.moveTo(1);
    QCOMPARE(grid.DBGrid1->currentIndex().row(), 1);
    grid.DBGrid1->setCurrentIndex(grid.model()->index(2, 0));
    QCOMPARE(ds.recNo(), 2);

    // One record per wheel notch, and nothing past the ends.
    QWheelEvent up(QPointF(10, 10), grid.DBGrid1->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 240),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.DBGrid1->viewport(), &up);
    QCOMPARE(ds.recNo(), 0);
    QApplication::sendEvent(grid.DBGrid1->viewport(), &up);
    QCOMPARE(ds.recNo(), 0);

    // Enter moves to the next visible column, then to the next row.
    grid.setColumnHidden(1, true);
    grid.setFocusedColumn(0);
    QTest::keyClick(grid.DBGrid1, Qt::Key_Return);
    QCOMPARE(grid.focusedColumn(), 2);
    QTest::keyClick(grid.DBGrid1, Qt::Key_Return);
    QCOMPARE(grid.focusedColumn(), 0);
    QCOMPARE(ds.recNo(), 1);

    // Sorting by the focused column, from the menu the lookups show.
    grid.setFocusedColumn(2);
    // N3 sorts descending by the focused column, so item_p DESC puts 1,200 on top.
    grid.N3Click();
    QCOMPARE(ds.sort(), QString("item_p DESC"));
    QCOMPARE(grid.model()->index(0, 2).data().toString(), QString("1,200"));
}

void TestFramework::searchFromStart()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    TfrmColorDBGrid grid;
    grid.setDataset(&ds, {{"item_cat", "類別", 151}, {"item_name", "項目", 427}});
    QVERIFY(!grid.N2->isVisible() && !grid.N3->isVisible());
    QCOMPARE(grid.N4->text(), QString("&起始搜尋"));
    grid.setFocusedColumn(1);
    ScriptedDialogs dlg;
    dlg.answerInput(QString("pia"));
    // The search prompts for a starting string and moves to the first row whose focused column
    // starts with it. "pia" finds Piano despite the case. A string that matches nothing leaves the
    // current row.
    grid.N4Click();
    QCOMPARE(dlg.shown()[0].title, QString("搜尋"));
    QCOMPARE(dlg.shown()[0].text, QString("輸入起始字串"));
    QCOMPARE(ds.text("item_name"), QString("Piano"));
    dlg.answerInput(QString("nothing"));
    grid.N4Click();
    QCOMPARE(ds.text("item_name"), QString("Piano"));
}

namespace {

// The charge items in a grid, exports going to the test's folder and the files opened recorded.
struct ExportFixture {
    explicit ExportFixture(const QSqlDatabase &db, const QString &folder, std::vector<GridColumn> columns)
        : ds(db, "service_list")
    {
        // Changes the process's current folder to the test folder, so the export paths land under
        // it (csvPath sits in its temp).
        QDir::setCurrent(folder);
        ds.open("select * from service_list order by sn");
        grid.setDataset(&ds, std::move(columns));
        // Records each opened path and returns desktopOpens, which lets a test imitate a desktop
        // with no program for the file.
        setFileOpener([this](const QString &p) {
            opened << p;
            return desktopOpens;
        });
    }
    // Resets the opener so later tests don't call into a destroyed fixture.
    ~ExportFixture() { setFileOpener(nullptr); }

    // Declared before grid, so grid is destroyed first while the dataset it shows still exists.
    Dataset ds;
    TfrmColorDBGrid grid;
    QStringList opened;
    bool desktopOpens = true;
    ScriptedDialogs dlg;
};

} // namespace

void TestFramework::csvExport()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    ExportFixture f(fresh->db(), fresh->folder(),
                    {{"item_cat", "類別", 151}, {"sn", "序號", 40}, {"item_name", "項目", 427}, {"item_p", "金額"}});
    // Hidden column sn is left out of the file, and the dragged column order is kept, with 金額
    // first.
    f.grid.setColumnHidden(1, true);
    f.grid.DBGrid1->horizontalHeader()->moveSection(3, 0); // the operator dragged 金額 to the front
    f.grid.N1Click();

    QCOMPARE(f.opened, QStringList{f.grid.csvPath()});
    QVERIFY(f.grid.csvPath().startsWith(QDir(fresh->folder()).filePath("temp")));
    QFile file(f.grid.csvPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 BOM, uses CRLF, and ends each line with a comma. Amounts are
    // written without grouping (1200), and the comma inside 英文, 初級 becomes a space.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QString("\uFEFF金額,類別,項目,\r\n800,課程,Piano,\r\n0,教材,英文 初級,\r\n1200,課程,數學,\r\n"));
    QVERIFY(f.dlg.shown().empty());
}

void TestFramework::xlsxExport()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    ExportFixture f(fresh->db(), fresh->folder(),
                    {{"sn", "序號", 40}, {"item_name", "項目", 427}, {"item_cat", "類別", 151}, {"item_p", "金額"}});
    // Hides item_cat, so the sheet has three columns A to C.
    f.grid.setColumnHidden(2, true);
    f.grid.EXCEL1Click();

    QCOMPARE(f.dlg.shown().size(), size_t(1));
    QCOMPARE(f.dlg.shown()[0].title, QString("資料輸出發送"));
    QCOMPARE(f.dlg.lastText(), QString("轉檔完成!"));
    QCOMPARE(f.opened, QStringList{f.grid.xlsxPath()});
    // Left-aligned numbers stay text with their zeros; amounts are numbers.
    QCOMPARE(xlsxCells(f.grid.xlsxPath()),
             (QStringList{"A1=序號", "B1=項目", "C1=金額", "A2=002", "B2=Piano", "C2#800", "A3=007", "B3=英文, 初級",
                          "C3#0", "A4=010", "B4=數學", "C4#1200"}));

    // A file that can't be written is reported, and nothing is opened.
    QFile::remove(f.grid.xlsxPath());
    // A folder at the workbook's path makes the write fail, so an error is shown and no file is
    // opened.
    QDir().mkpath(f.grid.xlsxPath());
    f.opened.clear();
    f.grid.EXCEL1Click();
    QVERIFY(f.opened.isEmpty());
    QCOMPARE(f.dlg.shown().back().icon, MsgIcon::Error);
}

// Where the desktop has no program for the file, the operator may keep a copy and is told where.
void TestFramework::exportWithoutAProgramKeepsACopy()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    ExportFixture f(fresh->db(), fresh->folder(), {{"item_name", "項目", 427}, {"item_p", "金額"}});
    // With no program to open the file, a Question naming outfile.xlsx and its folder follows the
    // done message. Unscripted, it is answered No.
    f.desktopOpens = false;
    f.grid.EXCEL1Click(); // unscripted question: No
    QCOMPARE(f.dlg.texts().size(), 2);
    QCOMPARE(f.dlg.texts()[0], QString("轉檔完成!"));
    QCOMPARE(f.dlg.shown()[1].kind, ScriptedDialogs::Kind::Question);
    QVERIFY(f.dlg.texts()[1].contains("outfile.xlsx"));
    QVERIFY(f.dlg.texts()[1].contains(QDir::toNativeSeparators(QFileInfo(f.grid.xlsxPath()).absolutePath())));

    const QString kept = fresh->folder() + "/kept/品項.xlsx";
    QDir().mkpath(fresh->folder() + "/kept");
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older export") > 0);
    old.close();
    f.dlg.clear();
    f.dlg.answerYes();
    // Yes plus a chosen path copies the workbook over an existing file. The copy then matches the
    // export cell for cell.
    f.dlg.answerFile(kept);
    f.grid.EXCEL1Click();
    QCOMPARE(f.dlg.lastText(), "已存到 " + QDir::toNativeSeparators(kept));
    QCOMPARE(xlsxCells(kept), xlsxCells(f.grid.xlsxPath()));

    // The CSV export offers the same; a cancelled save dialog keeps nothing.
    f.dlg.clear();
    f.dlg.answerYes();
    f.grid.N1Click();
    // The CSV export shows the same question and then a save dialog, with no done message before
    // them.
    QCOMPARE(f.dlg.shown().size(), size_t(2));
    QVERIFY(f.dlg.texts()[0].contains("outfile.csv"));
    QCOMPARE(f.dlg.shown()[1].kind, ScriptedDialogs::Kind::SaveFile);
}

void TestFramework::dataBoundBoxes()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    DBEdit name;
    name.setDataSource(&ds, "item_name");
    DBDateEdit date;
    date.setDataSource(&ds, "sn");
    DBCheckBox check("停用");
    check.setDataSource(&ds, "item_cat");
    QCOMPARE(name.text(), QString("Piano"));
    // The name box's maximum length and the date box's mask are checked as they stand right after
    // binding.
    QCOMPARE(name.maxLength(), 50);
    QCOMPARE(date.inputMask(), QString("9999/99/99;_"));

    // Typing into the box puts the dataset in Edit and writes to the field at once.
    QTest::keyClicks(&name, "!");
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(ds.text("item_name"), QString("Piano!"));
    // Moving to the next record keeps the typed value in row 0 of the cache.
    ds.next();
    QCOMPARE(name.text(), QString("英文, 初級"));
    QCOMPARE(ds.valueAt(0, ds.fieldIndex("item_name")).toString(), QString("Piano!"));

    // A new record leaves the date box unfilled with empty date text. Eight digits typed from the
    // start fill it, and the field stores the date with slashes.
    ds.append();
    QVERIFY(!date.isFilled());
    QCOMPARE(date.dateText(), QString());
    date.setFocus();
    date.setCursorPosition(0);
    QTest::keyClicks(&date, "20240105");
    QVERIFY(date.isFilled());
    QCOMPARE(ds.text("sn"), QString("2024/01/05"));
    // Checking the box writes "Y" into the bound field.
    check.click();
    QCOMPARE(ds.text("item_cat"), QString("Y"));
}

void TestFramework::amountsShowAsPrinted_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << QVariant(0) << "0";
    QTest::newRow("hundreds") << QVariant(800) << "800";
    QTest::newRow("thousands") << QVariant(1200) << "1,200";
    QTest::newRow("millions") << QVariant(qint64(1234567)) << "1,234,567";
    QTest::newRow("negative") << QVariant(-1500) << "-1,500";
    // Halves round away from zero: 2500.5 gives 2,501 and -2500.5 gives -2,501. Numeric text is
    // grouped, other text passes through unchanged, and null or empty gives "".
    QTest::newRow("half rounds away from zero") << QVariant(2500.5) << "2,501";
    QTest::newRow("negative half") << QVariant(-2500.5) << "-2,501";
    QTest::newRow("float amount") << QVariant(1260.0) << "1,260";
    QTest::newRow("number as text") << QVariant(QString("3000")) << "3,000";
    QTest::newRow("text") << QVariant(QString("未結")) << "未結";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    QTest::newRow("null") << QVariant() << "";
}

void TestFramework::amountsShowAsPrinted()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(amountText(value), shown);
    // The screen and the prints' "#,##0" say the same.
    QCOMPARE(amountText(value), formatValue(value, "#,##0"));
}

void TestFramework::amountsGroupedOnScreenPlainInTyping()
{
    ORL_FRESH_DB(fresh);
    exec(fresh->db(), "insert into stock_item (comp, stock_no, item_q, item_p, item_s) values ('總公司', 'A1', 1500, "
                      "1200, 1800000)");
    Dataset ds(fresh->db(), "stock_item");
    ds.open("select * from stock_item");
    // Field names are matched without regard to case, and item_q is not an amount.
    QVERIFY(isAmountField("item_p") && isAmountField("ITEM_S") && !isAmountField("item_q"));

    // The grid: amounts grouped, a quantity plain; the cell editor and exports take the plain number.
    DatasetModel model(&ds);
    model.setColumns({{"item_q", "數量"}, {"item_p", "單價"}, {"item_s", "小計"}});
    QCOMPARE(model.index(0, 0).data().toString(), QString("1500"));
    QCOMPARE(model.index(0, 1).data().toString(), QString("1,200"));
    QCOMPARE(model.index(0, 2).data().toString(), QString("1,800,000"));
    // The display role is grouped, while the edit role and kPlainTextRole give the plain number
    // for the cell editor and exports.
    QCOMPARE(model.index(0, 2).data(Qt::EditRole).toString(), QString("1800000"));
    QCOMPARE(model.index(0, 2).data(DatasetModel::kPlainTextRole).toString(), QString("1800000"));

    // A box: grouped until it is typed into, then the plain number, grouped again when left.
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *price = new DBEdit(&form);
    auto *other = new QLineEdit(&form);
    auto *total = new DBEdit(&form);
    auto *label = new DBText(&form);
    auto *quantity = new DBEdit(&form);
    for (QWidget *w : std::initializer_list<QWidget *>{price, other, total, label, quantity})
        layout->addWidget(w);
    price->setDataSource(&ds, "item_p");
    total->setDataSource(&ds, "item_s");
    total->setReadOnly(true);
    label->setDataSource(&ds, "item_s");
    quantity->setDataSource(&ds, "item_q");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The focus starts on a plain box, so the click on price is a real focus-in.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(price->text(), QString("1,200"));
    QCOMPARE(total->text(), QString("1,800,000"));
    QCOMPARE(label->text(), QString("1,800,000"));
    QCOMPARE(quantity->text(), QString("1500"));
    QTest::mouseClick(price, Qt::LeftButton);
    QTRY_VERIFY(price->hasFocus());
    // With focus, the box shows the plain number. Typing writes 25000 to the field, and leaving
    // the box groups it again.
    QCOMPARE(price->text(), QString("1200"));
    price->selectAll();
    QTest::keyClicks(price, "25000");
    QCOMPARE(ds.value("item_p").toInt(), 25000);
    other->setFocus();
    QTRY_VERIFY(!price->hasFocus());
    QCOMPARE(price->text(), QString("25,000"));
    // A read-only amount stays grouped with the focus in it.
    total->setFocus();
    QTRY_VERIFY(total->hasFocus());
    QCOMPARE(total->text(), QString("1,800,000"));
}

void TestFramework::maskedBoxTakesTypingWhereverClicked_data()
{
    QTest::addColumn<bool>("time");
    QTest::addColumn<QString>("before");
    QTest::addColumn<double>("at"); // where the click lands, as a share of the box's width
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("blank date, clicked at the right") << false << "" << 0.9 << "20240305"
                                                      << "2024/03/05";
    // at is a share of the box width. 0.0 is the left edge, and 0.9 lands past the typed digits.
    QTest::newRow("blank date, clicked in the middle") << false << "" << 0.5 << "20240305"
                                                       << "2024/03/05";
    QTest::newRow("blank date, clicked at the left") << false << "" << 0.0 << "20240305"
                                                     << "2024/03/05";
    QTest::newRow("date begun, clicked at the right") << false << "2024" << 0.9 << "0305"
                                                      << "2024/03/05";
    QTest::newRow("blank time, clicked at the right") << true << "" << 0.9 << "0930"
                                                      << "09:30";
    // A filled box keeps the click, so that a digit can be corrected.
    QTest::newRow("filled date, clicked at the left") << false << "2024/03/05" << 0.0 << "2025"
                                                      << "2025/03/05";
}

void TestFramework::maskedBoxTakesTypingWhereverClicked()
{
    QFETCH(bool, time);
    QFETCH(QString, before);
    QFETCH(double, at);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    // The cast gives both branches of the conditional one type.
    QLineEdit *box = time ? static_cast<QLineEdit *>(new DBTimeEdit(&form)) : new DateMaskEdit(&form);
    box->setFixedWidth(160);
    layout->addWidget(box);
    layout->addWidget(new QLineEdit(&form)); // the focus starts elsewhere
    box->setText(before);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Clicks at least two pixels in, so at = 0 still lands inside the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(std::max(2, int(box->width() * at)), box->height() / 2));
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), after);
}

void TestFramework::calendarWritesPickedDay()
{
    ORL_FRESH_DB(fresh);
    fillItems(fresh->db());
    Dataset ds(fresh->db(), "service_list");
    ds.open("select * from service_list order by sn");
    MonthCalendar cal;
    QSignalSpy picked(&cal, &MonthCalendar::datePicked);
    // showFor ties the calendar to the field. activated writes the day as 2024/03/05, hides the
    // calendar, and sends datePicked once with that text as its second argument.
    cal.showFor(&ds, "sn");
    QVERIFY(cal.isVisible());
    emit cal.activated(QDate(2024, 3, 5)); // what a double click on a day sends
    QCOMPARE(ds.text("sn"), QString("2024/03/05"));
    QVERIFY(!cal.isVisible());
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(1).toString(), QString("2024/03/05"));
}

void TestFramework::savedDocumentRenumbered_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("told");
    // Each row sets a numbering kind and whether its rule checks the number at save.
    QTest::newRow("charge documents tell") << int(DocumentKind::Charge) << true;
    QTest::newRow("receipts renumber silently") << int(DocumentKind::Receipt) << false;
}

void TestFramework::savedDocumentRenumbered()
{
    QFETCH(int, kind);
    QFETCH(bool, told);
    ORL_FRESH_DB(fresh);
    session().company = "總公司";
    const NumberingRule &rule = numberingRule(DocumentKind(kind));
    Dataset header(fresh->db(), rule.table);
    header.open(QStringLiteral("select * from %1 where comp = ?").arg(rule.table), {"總公司"});
    header.append();
    header.setValue("comp", "總公司");
    header.setValue(rule.dateColumn, "2024/01/15");
    // Proposes stem+01 for the header's date, since no document of that day exists yet.
    QVERIFY(proposeNumber(nullptr, rule, header));
    const QString stem = dayStem(rule, "2024/01/15");
    QCOMPARE(header.text(rule.numberColumn), stem + "01");
    // Another operator saves that number first.
    exec(fresh->db(), QStringLiteral("insert into %1 (comp, %2) values (?, ?)").arg(rule.table, rule.numberColumn),
         {"總公司", stem + "01"});

    ScriptedDialogs dlg;
    // applyNumbered finds 01 stored and gives the header 02.
    QVERIFY(applyNumbered(rule, "總公司", header, {}));
    QCOMPARE(header.text(rule.numberColumn), stem + "02");
    // Document windows tell the operator only in the kinds that check at save.
    QCOMPARE(rule.checkAtSave, told);

    // A date that can't be numbered is reported and sets nothing.
    header.append();
    // 30 February is not a date, so the proposal fails with a data-error dialog and leaves the
    // number empty.
    header.setValue(rule.dateColumn, "2024/02/30");
    QVERIFY(!proposeNumber(nullptr, rule, header));
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QVERIFY(header.text(rule.numberColumn).isEmpty());
}

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
