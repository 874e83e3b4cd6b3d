#include "report/reportlayout.h"
#include "report/templatemodel.h"

#include <QDir>
#include <QFile>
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

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
