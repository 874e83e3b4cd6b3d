/*
 * Tests the member analysis chart. They check which captions map to the four chartable columns,
 * how values and counts merge into points, and the per-company counts read from a fresh database.
 * They also check the Tcanaly3 window's chart kinds, its picture and PDF export, its print right
 * and the contrast of its axis labels. init resets the session and turns on every window right
 * before each test, and each test builds its own members through ORL_FRESH_DB and test::addMember.
 * Window tests check attribute button 3 and click Button1 to count, then read the points and chart
 * views, with ScriptedDialogs answering any dialog the window raises.
 */
#include "core/memberchart.h"
#include "core/referencedata.h"
#include "core/session.h"
#include "framework/dialogs.h"
#include "members/tcanaly3.h"
#include "support/rows.h"
#include "support/testdb.h"
#include "support/windowcontext.h"

#include <QAbstractAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QPieSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QtTest>
#include <cmath>
#include <map>

using namespace orl;

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function, so no company or rights change made by one test
    // reaches the next.
    void init();
    void onlyTheFourColumns();
    void mergeOfValuesAndCounts();
    // Feeds counts: each row names a caption and the label=count strings expected for the six
    // fixed members below.
    void counts_data();
    void counts();
    void kindSwitchKeepsThePointsAndExports();
    void axisLabelsReadOnTheirGround();
};

namespace {

// Sums counts per label, so a label that appears twice adds up and the order of points stops
// mattering. std::map then sorts by label, which is the order counts_data writes its expectations
// in.
std::map<QString, int> asMap(const std::vector<ChartPoint> &points)
{
    std::map<QString, int> out;
    for (const ChartPoint &p : points)
        out[p.label] += p.count;
    return out;
}

// The contrast of two colours as the accessibility guidelines measure it, 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Linearises one channel given in 0..1: at or under 0.03928 it is divided by 12.92, above
        // that it goes through the 2.4 power curve. White gives luminance 1 and black 0, so their
        // contrast is 1.05 / 0.05 = 21.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 offset keeps the ratio finite when one colour is black. Two equal colours give
    // exactly 1, and the lighter colour always goes on top, so the order of a and b does not
    // matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every colour a brush paints with: a gradient's stops, or its one colour.
QList<QColor> coloursOf(const QBrush &brush)
{
    QList<QColor> out;
    // A gradient brush's own colour says nothing about what is painted, so each stop is checked
    // instead.
    if (const QGradient *g = brush.gradient())
        for (const QGradientStop &stop : g->stops())
            out << stop.second;
    else
        out << brush.color();
    return out;
}

} // namespace

void TestChart::init()
{
    session() = Session();
    session().company = initialCompanyName();
    // All six rights are on, so every button a right guards starts enabled unless a test turns one
    // off.
    windowRights() = RightsFlags{true, true, true, true, true, true};
}

void TestChart::onlyTheFourColumns()
{
    QCOMPARE(chartColumn("類別"), QString("cus_type"));
    QCOMPARE(chartColumn("學校"), QString("cus_school"));
    QCOMPARE(chartColumn("血型"), QString("cus_blod"));
    QCOMPARE(chartColumn("性別"), QString("cus_sex"));
    // The test expects any caption outside the four to map to an empty string, whether it is a
    // real column name or text that carries SQL.
    QCOMPARE(chartColumn("cus_name"), QString());
    QCOMPARE(chartColumn("cus_sex from custom; drop table custom; --"), QString());
    ORL_FRESH_DB(fresh);
    // Passing a raw column name instead of a mapped caption is expected to throw UserError.
    QVERIFY_THROWS_EXCEPTION(UserError, countMembers(fresh->db(), session().company, "cus_name"));
}

void TestChart::mergeOfValuesAndCounts()
{
    // NULL and '' are one empty label; a value without a count shows 0.
    const std::vector<ChartPoint> points =
        mergeChartPoints({QVariant(), "男", QString(""), "女"}, {{"男", 3}, {"", 2}});
    // Four values give three points, because NULL and '' fold into one empty label.
    QCOMPARE(points.size(), size_t(3));
    QCOMPARE(points[0], (ChartPoint{"", 2}));
    // The empty label is an empty QString, not a null one.
    QVERIFY(!points[0].label.isNull());
    QCOMPARE(points[1], (ChartPoint{"男", 3}));
    // Points keep the order in which labels first appear among the values, and 女 has no entry in
    // the counts, so it gets 0.
    QCOMPARE(points[2], (ChartPoint{"女", 0}));
}

void TestChart::counts_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("expected"); // label=count, sorted by label
    // The one member whose sex is empty text is counted under the empty label.
    QTest::newRow("sex") << "性別" << QStringList{"=1", "女=2", "男=3"};
    // Labels come from values across the table, including the other company's 外部. Counts come only
    // from this company, and the member with a NULL category leaves the empty label at 0.
    QTest::newRow("category, other company's value at 0") << "類別" << QStringList{"=0", "VIP=1", "一般=4", "外部=0"};
    // The other company's empty blood value adds the empty label at 0, while all six own members
    // count as A.
    QTest::newRow("blood") << "血型" << QStringList{"=0", "A=6"};
}

void TestChart::counts()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, expected);
    ORL_FRESH_DB(fresh);
    const QString comp = session().company;
    // Six members: sex 男 x3, 女 x2, one empty text; one category NULL; blood A for all.
    const QList<QVariantMap> ours{{{"cus_sex", "男"}, {"cus_type", "一般"}, {"cus_blod", "A"}},
                                  {{"cus_sex", "男"}, {"cus_type", "一般"}, {"cus_blod", "A"}},
                                  {{"cus_sex", "男"}, {"cus_type", "VIP"}, {"cus_blod", "A"}},
                                  {{"cus_sex", "女"}, {"cus_type", "一般"}, {"cus_blod", "A"}},
                                  {{"cus_sex", "女"}, {"cus_type", "一般"}, {"cus_blod", "A"}},
                                  {{"cus_sex", ""}, {"cus_type", QVariant()}, {"cus_blod", "A"}}};
    int n = 0;
    for (const QVariantMap &m : ours)
        test::addMember(comp, QString("M%1").arg(++n), "會員", m);
    // A member of a different company, which may add labels but must never add to a count.
    test::addMember("別家", "X1", "外人", {{"cus_sex", "男"}, {"cus_type", "外部"}, {"cus_blod", ""}});
    QStringList got;
    for (const auto &[label, count] : asMap(countMembers(fresh->db(), comp, caption)))
        got << label + '=' + QString::number(count);
    QCOMPARE(got, expected);
}

void TestChart::kindSwitchKeepsThePointsAndExports()
{
    ORL_FRESH_DB(fresh);
    // Makes the fresh folder the working directory, so a file written by a relative path lands
    // there.
    QDir::setCurrent(fresh->folder());
    test::addMember(session().company, "M1", "甲", {{"cus_sex", "男"}});
    test::addMember(session().company, "M2", "乙", {{"cus_sex", "女"}});
    test::addMember(session().company, "M3", "丙", {{"cus_sex", "女"}});
    ScriptedDialogs dialogs;
    Tcanaly3 w(nullptr, windowContext());
    w.resize(1000, 600);
    w.show();
    w.attributeButtons[3]->setChecked(true);
    w.Button1->click();
    // With attribute button 3 checked, the counts follow the sex values of the three members.
    QCOMPARE(asMap(w.points()), (std::map<QString, int>{{"女", 2}, {"男", 1}}));
    // value(0) gives null when there is no series, and qobject_cast passes null on, so a missing
    // series fails the QVERIFY instead of crashing.
    auto *bars = qobject_cast<QStackedBarSeries *>(w.barView->chart()->series().value(0));
    QVERIFY(bars);
    // Two bar sets, one for each of the two labels.
    QCOMPARE(bars->count(), 2);
    QCOMPARE(w.visibleChart(), w.barView);
    // The order 1, 2, 0 ends back on the bar chart. After each switch the stacked widget's page
    // follows the combo index, and the points stay the same.
    for (int kind : {1, 2, 0}) {
        w.ComboBox1->setCurrentIndex(kind);
        QCOMPARE(w.charts->currentIndex(), kind);
        QCOMPARE(w.points().size(), size_t(2));
    }
    auto *pie = qobject_cast<QPieSeries *>(w.pieView->chart()->series().value(0));
    QVERIFY(pie);
    // The slices add up to 3 because 女 is 2 and 男 is 1.
    QCOMPARE(pie->sum(), 3.0);
    QCOMPARE(w.lineView->chart()->series().size(), 3); // the line and a marker per point

    const QString bmp = QDir(fresh->folder()).filePath("會員分析圖.bmp");
    // Queues the answers in the order the export asks for them: first the file name, then no to
    // opening the picture.
    dialogs.answerFile(bmp);
    dialogs.answerNo();
    w.Button2->click();
    QCOMPARE(dialogs.lastText(), QString("匯出完成, 是否開啟圖檔?"));
    QCOMPARE(dialogs.shown().back().title, QString("離開確認"));
    // Loading the file as BMP shows that a real image was written, not just a file name.
    QImage picture(bmp, "BMP");
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 100);

    const QString pdf = QDir(fresh->folder()).filePath("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(w.printChart(printer));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));

    // Rights are read when a window is built, so the right is cleared before the second window is
    // constructed.
    windowRights().print = false;
    Tcanaly3 noPrint(nullptr, windowContext());
    QVERIFY(!noPrint.Button3->isEnabled());
}

// The axis numbers and names stand beside the plot on the chart's ground: at every height of it
// they contrast with it at least as the guidelines ask of text (4.5).
void TestChart::axisLabelsReadOnTheirGround()
{
    ORL_FRESH_DB(fresh);
    // i % 3 is non-zero for eight of the twelve members, so the split is 8 女 to 4 男.
    for (int i = 1; i <= 12; ++i)
        test::addMember(session().company, QString("M%1").arg(i), "會員", {{"cus_sex", i % 3 ? "女" : "男"}});
    Tcanaly3 w(nullptr, windowContext());
    w.attributeButtons[3]->setChecked(true);
    w.Button1->click();
    for (QChartView *view : {w.barView, w.lineView}) {
        // Each gradient stop is tested, so the labels must stay readable at every height of the
        // background.
        const QList<QColor> ground = coloursOf(view->chart()->backgroundBrush());
        const QList<QAbstractAxis *> axes = view->chart()->axes();
        // A bar chart and a line chart each have exactly two axes.
        QCOMPARE(axes.size(), 2);
        for (QAbstractAxis *axis : axes)
            for (const QColor &behind : ground)
                QVERIFY2(contrast(axis->labelsBrush().color(), behind) >= 4.5,
                         qPrintable(QString("%1 on %2").arg(axis->labelsBrush().color().name(), behind.name())));
    }
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
