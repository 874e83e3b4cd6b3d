#include "core/session.h"
#include "framework/dialogs.h"
#include "report/designercanvas.h"
#include "report/reportdesigner.h"
#include "report/reportfiles.h"
#include "report/reportlayout.h"
#include "report/reportpreview.h"
#include "report/templatemodel.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace orl;

namespace {

const QString kRep = QStringLiteral(ORLENTA_SOURCE_DIR "/rep");
const QString kGolden = QStringLiteral(ORLENTA_SOURCE_DIR "/tests/report/golden/designer");

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The receipt's objects by name.
ObjectRef refOf(const TemplateModel &m, const QString &name)
{
    for (int b = 0; b < m.tmpl().bands.size(); ++b)
        for (int o = 0; o < m.tmpl().bands[b].objects.size(); ++o)
            if (m.tmpl().bands[b].objects[o].name == name)
                return {b, o};
    return {};
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program folder as the program is assembled: the working templates and the shipped copies.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder()
    {
        for (const char *sub : {"rep", "shipped/rep", "image", "pic"})
            QDir(dir.path()).mkpath(QLatin1String(sub));
        for (const QString &f : QDir(kRep).entryList({"*.fr3"}, QDir::Files)) {
            QFile::copy(kRep + "/" + f, dir.filePath("rep/" + f));
            QFile::copy(kRep + "/" + f, dir.filePath("shipped/rep/" + f));
        }
    }
    QString path(const QString &file) const { return dir.filePath("rep/" + file); }
};

std::shared_ptr<RowListSource> rows(const QStringList &fields, const QList<QVariantList> &values)
{
    auto src = std::make_shared<RowListSource>(fields);
    for (const QVariantList &v : values)
        src->appendRow(v);
    return src;
}

ReportData receipt()
{
    ReportData d;
    d.addDataset("acct2rep1", rows({"acct_no", "acct_date", "acct_name", "acct_money"},
                                   {{"A24030001", "2024/03/05", "王小明", 1575}}));
    d.addDataset("acct2rep2",
                 rows({"stock_type", "stock_date", "stock_no", "stock_re2"},
                      {{"會費", "2024/01/10", "2401100100", 525}, {"會費", "2025/01/10", "2401100101", 1050}}));
    d.addDataset("acct2rep3", rows({"comp_title", "comp_tel", "comp_add"},
                                   {{"晨光藝術教育協會", "02-2345-6789", "臺北市大安區和平東路二段106號3樓"}}));
    return d;
}

const LaidItem *laid(const ReportDocument &doc, const QString &name)
{
    for (const LaidItem &i : doc.pages.value(0).items)
        if (i.name == name)
            return &i;
    return nullptr;
}

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private slots:
    void unchangedTemplatesKeepTheirBytes_data();
    void unchangedTemplatesKeepTheirBytes();
    void editsWriteOnlyWhatChanged_data();
    void editsWriteOnlyWhatChanged();
    void labelGridRoundTrips();
    void pageEditsShowInTextAndPreview();
    void savesWhatParsesAndRestoresTheShippedTemplate();
    void previewOpensItsTemplateInTheDesigner();
    void bandHeightsAreKept();
    void textEmptiedAndTypedAgainStillParses_data();
    void textEmptiedAndTypedAgainStillParses();
    void editsThatWouldNotParseAreRefused();
};

void TestDesigner::unchangedTemplatesKeepTheirBytes_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &f : QDir(kRep).entryList({"*.fr3"}, QDir::Files))
        QTest::newRow(qPrintable(f)) << f;
}

// Opening a template and writing it back (or undoing every change) gives the same bytes.
void TestDesigner::unchangedTemplatesKeepTheirBytes()
{
    QFETCH(QString, file);
    const QByteArray original = readBytes(kRep + "/" + file);
    TemplateModel m;
    m.reset(QString::fromUtf8(original));
    QVERIFY2(m.isValid(), qPrintable(m.error()));
    QCOMPARE(m.xml().toUtf8(), original);

    // Every object edited and restored, every object moved and back: patches find each element.
    QList<ObjectRef> all;
    for (int b = 0; b < m.tmpl().bands.size(); ++b)
        for (int o = 0; o < m.tmpl().bands[b].objects.size(); ++o)
            all << ObjectRef{b, o};
    const ReportTemplate before = m.tmpl();
    QVERIFY(m.moveObjects(all, 1.5, -0.5));
    for (const ObjectRef &r : all) {
        QCOMPARE(m.object(r)->x, roundMm(before.bands[r.band].objects[r.object].x + 1.5));
        QCOMPARE(m.object(r)->text, before.bands[r.band].objects[r.object].text);
    }
    QVERIFY(m.moveObjects(all, -1.5, 0.5));
    QCOMPARE(m.xml().toUtf8(), original); // moved back: each attribute as it was written
    m.undoStack()->undo();
    m.undoStack()->undo();
    QCOMPARE(m.xml().toUtf8(), original);
    QVERIFY(!m.moveObjects(all, 0, 0)); // nothing changed, no undo step
    QCOMPARE(m.undoStack()->index(), 0);
}

void TestDesigner::editsWriteOnlyWhatChanged_data()
{
    using Edit = std::function<bool(TemplateModel &)>;
    QTest::addColumn<Edit>("edit");
    QTest::newRow("move") << Edit([](TemplateModel &m) { return m.moveObjects({refOf(m, "聯絡")}, 0, 5); });
    QTest::newRow("resize") << Edit(
        [](TemplateModel &m) { return m.setGeometry(refOf(m, "收款金額"), QRectF(80, 0, 62.5, 5.5)); });
    QTest::newRow("align") << Edit([](TemplateModel &m) {
        return m.align({refOf(m, "單號"), refOf(m, "欄名類別"), refOf(m, "公司")}, AlignMode::Right) &&
               m.align({refOf(m, "現金"), refOf(m, "匯款"), refOf(m, "折讓")}, AlignMode::SameWidth);
    });
    QTest::newRow("spread") << Edit([](TemplateModel &m) {
        return m.align({refOf(m, "類別"), refOf(m, "日期"), refOf(m, "會費單號")}, AlignMode::SpreadX);
    });
    QTest::newRow("restyle") << Edit([](TemplateModel &m) {
        return m.editObjects(
            {refOf(m, "標題"), refOf(m, "頁次")},
            [](ReportObject &o) {
                o.fontSize = 16;
                o.italic = true;
                o.fontFamily = "Noto Serif CJK TC";
                o.align = Qt::AlignLeft | Qt::AlignTop;
                o.frame = "ltrb";
                o.text = "收據 <A&B>";
            },
            "style");
    });
    QTest::newRow("delete") << Edit([](TemplateModel &m) {
        return m.removeObjects({refOf(m, "列印時間"), refOf(m, "備註"), refOf(m, "頁次")});
    });
    QTest::newRow("paste") << Edit([](TemplateModel &m) {
        QList<ReportObject> copied = TemplateModel::objectsFromXml(
            TemplateModel::objectsXml({*m.object(refOf(m, "現金")), *m.object(refOf(m, "頁次"))}));
        return m.insertObjects(3, copied, "paste").size() == 2 && m.setBandHeight(3, 12);
    });
    QTest::newRow("page") << Edit([](TemplateModel &m) {
        return m.editPage([](ReportPageSetup &p) {
            p.marginLeft = 10;
            p.landscape = true;
        });
    });
}

// Each edit of the receipt gives the expected file; undo and redo give back the exact texts.
void TestDesigner::editsWriteOnlyWhatChanged()
{
    QFETCH(std::function<bool(TemplateModel &)>, edit);
    const QString original = QString::fromUtf8(readBytes(kRep + "/acct2.fr3"));
    TemplateModel m;
    m.reset(original);
    QVERIFY(edit(m));
    QVERIFY2(m.isValid(), qPrintable(m.error()));
    const QString golden = kGolden + "/" + QString::fromUtf8(QTest::currentDataTag()) + ".fr3";
    if (qEnvironmentVariableIsSet("ORLENTA_UPDATE_GOLDEN")) {
        QDir().mkpath(kGolden);
        QFile f(golden);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m.xml().toUtf8());
    }
    const QString after = m.xml();
    QCOMPARE(after, QString::fromUtf8(readBytes(golden)));
    while (m.undoStack()->canUndo())
        m.undoStack()->undo();
    QCOMPARE(m.xml(), original);
    while (m.undoStack()->canRedo())
        m.undoStack()->redo();
    QCOMPARE(m.xml(), after);
}

void TestDesigner::labelGridRoundTrips()
{
    TemplateModel m;
    m.reset(QString::fromUtf8(readBytes(kRep + "/zr地址標籤.fr3")));
    QVERIFY(m.editPage([](ReportPageSetup &p) {
        p.marginLeft += 2;
        p.labels.columns = 3;
        p.labels.gapX = 1.25;
        p.labels.height = 37;
    }));
    ReportTemplate reread;
    QVERIFY(reread.parse(m.xml(), nullptr));
    const LabelSheet &l = reread.page.labels;
    QCOMPARE(reread.page.marginLeft, 6.7);
    QCOMPARE(l.columns, 3);
    QCOMPARE(l.rows, 7);
    QCOMPARE(l.gapX, 1.25);
    QCOMPARE(l.height, 37.0);
    const QList<QRectF> cells = labelCells(reread.page);
    QCOMPARE(cells.size(), 21);
    QCOMPARE(cells.at(0), QRectF(6.7, 15.1, 99.1, 37));
    QCOMPARE(cells.at(4), QRectF(6.7 + 99.1 + 1.25, 15.1 + 37, 99.1, 37));
    // The printed sheet puts its labels in those cells.
    const ReportDocument doc = layoutReport(reread, ReportData());
    QCOMPARE(doc.labelCells, cells);
}

// The operator's way: keys, mouse and panel on the page; the text view and preview follow.
void TestDesigner::pageEditsShowInTextAndPreview()
{
    ProgramFolder folder;
    const QByteArray original = readBytes(folder.path("acct2.fr3"));
    TReportDesigner d(folder.path("acct2.fr3"), receipt());
    QVERIFY(d.load(nullptr));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    DesignerCanvas *canvas = d.canvas();
    TemplateModel *m = d.model();
    const double phoneY = laid(d.preview()->document(), "聯絡")->rect.y();

    // Shift+Down moves 5 mm, Down 0.5 mm; the key steps undo as one.
    canvas->setSelection({refOf(*m, "聯絡")});
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(canvas, Qt::Key_Down);
    QCOMPARE(m->object(refOf(*m, "聯絡"))->y, 20.5);
    QVERIFY(d.findChild<QPlainTextEdit *>()->toPlainText().contains(R"(name="聯絡" x="0" y="20.5")"));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m->xml().toUtf8(), original);
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m->object(refOf(*m, "聯絡"))->y, 20.5);
    d.updatePreview();
    QCOMPARE(laid(d.preview()->document(), "聯絡")->rect.y(), phoneY + 5.5);

    // Dragging the column's right handle widens it, snapped to whole millimetres.
    const ObjectRef amount = refOf(*m, "收款金額");
    canvas->setSelection({amount});
    const QRectF area = canvas->bandArea(amount.band);
    auto at = [&](double x, double y) { return canvas->mapFromScene(area.topLeft() + QPointF(x, y)); };
    QWidget *vp = canvas->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, at(130, 2.75));
    QTest::mouseMove(vp, at(142.3, 2.75));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(142.3, 2.75));
    QCOMPARE(m->object(amount)->w, 62.0);
    // Dragging the body moves it; a click on empty paper and a rubber band choose again.
    QTest::mousePress(vp, Qt::LeftButton, {}, at(100, 2.75));
    QTest::mouseMove(vp, at(103.2, 2.75));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(103.2, 2.75));
    QCOMPARE(m->object(amount)->x, 83.0);
    QTest::mousePress(vp, Qt::LeftButton, {}, at(-5, 1));
    QTest::mouseMove(vp, at(85, 4));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(85, 4));
    QCOMPARE(canvas->selection().size(), 3); // 類別, 日期 and the moved column

    // The panel: the title's font size.
    const ObjectRef title = refOf(*m, "標題");
    canvas->setSelection({title});
    QDoubleSpinBox *fontSize = nullptr;
    for (QDoubleSpinBox *b : d.findChildren<QDoubleSpinBox *>())
        if (b->accessibleName() == "字級")
            fontSize = b;
    QVERIFY(fontSize && fontSize->isVisibleTo(&d));
    QCOMPARE(fontSize->value(), 13.0);
    fontSize->setValue(16);
    QCOMPARE(m->object(title)->fontSize, 16.0);
    QVERIFY(m->xml().contains(R"(<text name="標題" x="0" y="8" w="194" h="7" align="center" size="16" bold="1">)"));

    // The text view edits the same template: the page follows once the text parses.
    QString text = m->xml();
    text.replace(R"(name="單號" x="0")", R"(name="單號" x="3")");
    d.setTemplateText(text);
    QCOMPARE(m->object(refOf(*m, "單號"))->x, 3.0);

    // A field dropped on the master band becomes a text bound to it; copy and paste; delete.
    const int master = refOf(*m, "類別").band;
    d.addItem(master, QPointF(10, 0), R"(field:[acct2rep2."stock_no"]|stock_no)");
    const ReportObject *added = m->object(canvas->selection().value(0));
    QVERIFY(added);
    QCOMPARE(added->text, QString(R"([acct2rep2."stock_no"])"));
    QCOMPARE(added->name, QString("stock_no"));
    const int count = int(m->tmpl().bands[master].objects.size());
    d.editCopy();
    d.editPaste();
    QCOMPARE(m->tmpl().bands[master].objects.size(), count + 1);
    QCOMPARE(m->object(canvas->selection().value(0))->x, 12.0);
    d.editDelete();
    QCOMPARE(m->tmpl().bands[master].objects.size(), count);
    ScriptedDialogs dlg; // leaving unsaved work is asked
    d.close();
    QVERIFY(d.isVisible());
    dlg.answerYes();
    d.close();
    QVERIFY(!d.isVisible());
}

void TestDesigner::savesWhatParsesAndRestoresTheShippedTemplate()
{
    ProgramFolder folder;
    ScriptedDialogs dlg;
    const QString path = folder.path("zr地址標籤.fr3");
    const QByteArray shipped = readBytes(path);
    TReportDesigner d(path, ReportData());
    QVERIFY(d.load(nullptr));

    // Saved unchanged: the very same bytes, also for a file that starts with a byte order mark.
    writeBytes(path, "\xEF\xBB\xBF" + shipped);
    QVERIFY(d.load(nullptr));
    d.btnSaveClick();
    QCOMPARE(readBytes(path), "\xEF\xBB\xBF" + shipped);
    QVERIFY(!d.isModified());

    // The labels shifted 2 mm right: saved as edited.
    QVERIFY(d.model()->editPage([](ReportPageSetup &p) { p.marginLeft += 2; }));
    QVERIFY(d.isModified());
    d.btnSaveClick();
    QVERIFY(readBytes(path).contains(R"(margin-left="6.7")"));

    // A broken template is refused and the file stays.
    const QByteArray saved = readBytes(path);
    d.setTemplateText(d.templateText().replace("<band", "<bnd"));
    QVERIFY(!d.problem().isEmpty());
    d.btnSaveClick();
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QCOMPARE(readBytes(path), saved);

    // "還原": asked first; the shipped copy comes back, is saved, and itself is never written.
    d.btnRestoreClick(); // answered No
    QVERIFY(!d.problem().isEmpty());
    dlg.answerYes();
    d.btnRestoreClick();
    QVERIFY(d.problem().isEmpty());
    d.btnSaveClick();
    QCOMPARE(readBytes(path), shipped);
    QCOMPARE(readBytes(folder.dir.filePath("shipped/rep/zr地址標籤.fr3")), shipped);
    d.model()->undoStack()->undo(); // the restore is one step like any other
    QVERIFY(!d.problem().isEmpty());

    // Without a shipped copy nothing changes and the operator is told.
    QFile::remove(folder.dir.filePath("shipped/rep/zr地址標籤.fr3"));
    const QString before = d.templateText();
    d.btnRestoreClick();
    QCOMPARE(dlg.shown().back().icon, MsgIcon::Warning);
    QCOMPARE(d.templateText(), before);
    QVERIFY(dlg.allAnswersUsed());
}

// "設計" in a printed report's preview: behind the password, and the page is filled again on saving.
void TestDesigner::previewOpensItsTemplateInTheDesigner()
{
    ProgramFolder folder;
    const QString programFolder = session().programFolder;
    session().programFolder = folder.dir.path();
    ScriptedDialogs dlg;
    std::unique_ptr<TReportPreview> preview(showReport(nullptr, "acct2.fr3", receipt()));
    QVERIFY(preview);
    preview->setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(laid(preview->document(), "標題")->fontSize, 13.0);
    dlg.answerInput(QString("wrong"));
    preview->btnDesignClick();
    QVERIFY(!preview->findChild<TReportDesigner *>());
    dlg.answerInput(designerPassword());
    preview->btnDesignClick();
    auto *designer = preview->findChild<TReportDesigner *>();
    QVERIFY(designer);
    TemplateModel *m = designer->model();
    QVERIFY(m->editObjects(
        {refOf(*m, "標題")}, [](ReportObject &o) { o.fontSize = 16; }, "size"));
    QCOMPARE(laid(preview->document(), "標題")->fontSize, 13.0); // not before it is saved
    designer->btnSaveClick();
    QCOMPARE(laid(preview->document(), "標題")->fontSize, 16.0);
    session().programFolder = programFolder;
}

// Every band's height is written where the band is, one after the other (the edit once read the
// band's place from a list already freed).
void TestDesigner::bandHeightsAreKept()
{
    // Band lists and start tags of many lengths, so that freed memory is soon reused by the text.
    for (int bands = 1; bands <= 12; ++bands)
        for (int pad = 0; pad < 120; pad += 7) {
            QString xml = "<report>";
            for (int b = 0; b < bands; ++b)
                xml += QString(R"(<band type="%1" dataset="d" note="%2" height="5"/>)")
                           .arg(b == 0 ? "master" : "detail", QString(pad, 'p'));
            xml += "</report>";
            TemplateModel m;
            m.reset(xml);
            QVERIFY2(m.isValid(), qPrintable(m.error()));
            for (int b = 0; b < bands; ++b) {
                const double height = 11.25 + b;
                QVERIFY(m.setBandHeight(b, height));
                QVERIFY2(m.isValid(), qPrintable(m.error()));
                QCOMPARE(m.tmpl().bands.at(b).height, height);
            }
        }
}

void TestDesigner::textEmptiedAndTypedAgainStillParses_data()
{
    QTest::addColumn<QString>("element");
    QTest::newRow("with text") << R"(<text name="t" x="1" y="1" w="20" h="5">收據</text>)";
    QTest::newRow("empty element") << R"(<text name="t" x="1" y="1" w="20" h="5"/>)";
    QTest::newRow("start and end tag") << R"(<text name="t" x="1" y="1" w="20" h="5"></text>)";
    QTest::newRow("single quotes") << R"(<text name='t' x='1' y='1' w='20' h='5'>a</text>)";
}

// Emptying a text and typing again keeps the start tag whole: the template still parses, and undo
// gives back every earlier text byte for byte.
void TestDesigner::textEmptiedAndTypedAgainStillParses()
{
    QFETCH(QString, element);
    const QString original = QString(R"(<report><band type="master" height="10">%1</band></report>)").arg(element);
    TemplateModel m;
    m.reset(original);
    QVERIFY2(m.isValid(), qPrintable(m.error()));
    const ObjectRef ref{0, 0};
    for (const QString &typed : QStringList{"", "收", "收據", "", "x", ""}) {
        m.editObjects(
            {ref}, [&](ReportObject &o) { o.text = typed; }, "text");
        QVERIFY2(m.isValid(), qPrintable(m.error() + "\n" + m.xml()));
        QCOMPARE(m.object(ref)->text, QString(typed));
    }
    while (m.undoStack()->canUndo())
        m.undoStack()->undo();
    QCOMPARE(m.xml(), original);
}

// An edit of an object or the page that would leave a text the reader refuses is not taken.
void TestDesigner::editsThatWouldNotParseAreRefused()
{
    TemplateModel m;
    const QString original = QString::fromUtf8(readBytes(kRep + "/acct2.fr3"));
    m.reset(original);
    const ObjectRef ref = refOf(m, "標題");
    QVERIFY(!m.editObjects(
        {ref}, [](ReportObject &o) { o.text = QString("a") + QChar(1) + "b"; }, "text"));
    QVERIFY(!m.editObjects(
        {ref}, [](ReportObject &o) { o.x = 1e9; }, "x"));
    QVERIFY(!m.setBandHeight(0, 1e7));
    QVERIFY(!m.editPage([](ReportPageSetup &p) { p.marginTop = qInf(); }));
    QCOMPARE(m.xml(), original);
    QVERIFY(m.isValid());
    QVERIFY(!m.undoStack()->canUndo());
}

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
