/*
 * Counts the company's members per value of the chosen attribute and draws the counts three ways
 * at once: stacked bars, a line with markers, and a pie, each in its own QChartView inside a
 * stacked widget. Button1Click fetches the points, stores them in m_points and rebuilds all three
 * charts through fillCharts. The combo only switches which view the stack shows, so changing the
 * chart type needs no recount. Export grabs the visible view as a BMP, and printing renders the
 * visible view scaled onto one page. pointColour(i) gives point i the same hue in every chart.
 */
#include "tcanaly3.h"

#include "core/datamodule.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/reporting.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace orl {

namespace {

const QColor kSurround(236, 250, 255);
const QColor kAxisText(16, 32, 96);

// One colour per point, going round the hue circle.
QColor pointColour(int i)
{
    // The hue moves 47 degrees per point. Because 47 and 360 share no factor, indexes 0 to 359 all
    // get different hues, e.g. 0→0, 1→47, 8→376 mod 360 = 16.
    return QColor::fromHsv((i * 47) % 360, 190, 230);
}

QLinearGradient verticalGradient(const QColor &top, const QColor &bottom)
{
    QLinearGradient g(0, 0, 0, 1);
    // In bounding-box mode, (0,0)→(0,1) spans the height of whatever shape is filled, so one
    // gradient fits both the plot area and bars of any height.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QChartView *chartView(QWidget *parent, const QString &name)
{
    auto *chart = new QChart;
    // The gradient fills the plot; the axis numbers and names around it stand on a pale ground, where
    // dark text reads at every height (on the gradient's blue end it would not).
    chart->setBackgroundBrush(kSurround);
    chart->setPlotAreaBackgroundBrush(verticalGradient(QColor(128, 255, 255), Qt::blue));
    chart->setPlotAreaBackgroundVisible(true);
    chart->setTitleBrush(kAxisText);
    chart->setTitle(QStringLiteral("會員分析圖表"));
    chart->legend()->setVisible(false);
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setObjectName(name);
    view->setAccessibleName(name);
    return view;
}

void clearChart(QChart *chart)
{
    // removeAllSeries deletes the series, but removeAxis only detaches an axis, so each axis is
    // deleted here. Without this, every new count would add another pair of axes.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

} // namespace

Tcanaly3::Tcanaly3(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("canaly3"));
    setWindowTitle(QStringLiteral("學生資料分析"));
    title->setText(QStringLiteral("會員分析圖表"));
    resize(1000, 600);
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();

    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(22, 0, 22, 12);
    auto *left = new QVBoxLayout;
    auto *kinds = new QGroupBox(QStringLiteral("指定統計的類型"), body);
    kinds->setObjectName(QStringLiteral("RadioGroup1"));
    auto *kv = new QVBoxLayout(kinds);
    auto *group = new QButtonGroup(this);
    // The loop runs over the four attributeButtons, so chartAttributes() must hold at least four
    // entries.
    for (size_t i = 0; i < attributeButtons.size(); ++i) {
        attributeButtons[i] = new QRadioButton(chartAttributes()[i].caption, kinds);
        attributeButtons[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(attributeButtons[i]);
        kv->addWidget(attributeButtons[i]);
    }
    // Checking the first button keeps attributeCaption from relying on its fallback in normal use.
    attributeButtons[0]->setChecked(true);
    left->addWidget(kinds);
    ComboBox1 = new QComboBox(body);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("長條圖"), QStringLiteral("折線圖"), QStringLiteral("圓餅圖")});
    left->addWidget(captionFor(QStringLiteral("圖表類別"), ComboBox1, body));
    left->addWidget(ComboBox1);
    Button1 = namedButton(QStringLiteral("Button1"), QStringLiteral("開始統計"), body);
    Button2 = namedButton(QStringLiteral("Button2"), QStringLiteral("匯出"), body);
    Button3 = namedButton(QStringLiteral("Button3"), QStringLiteral("列印"), body);
    for (QPushButton *b : {Button1, Button2, Button3})
        left->addWidget(b);
    left->addStretch(1);
    row->addLayout(left);

    charts = new QStackedWidget(body);
    barView = chartView(charts, QStringLiteral("長條圖"));
    lineView = chartView(charts, QStringLiteral("折線圖"));
    pieView = chartView(charts, QStringLiteral("圓餅圖"));
    for (QChartView *v : {barView, lineView, pieView})
        charts->addWidget(v);
    row->addWidget(charts, 1);

    connect(Button1, &QPushButton::clicked, this, &Tcanaly3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tcanaly3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tcanaly3::Button3Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tcanaly3::ComboBox1Change);

    FormCreate();
    // The print button depends on the print right, and Button3Click checks the right again.
    Button3->setEnabled(rights().print);
    installKeyPreview(this);
    CheckBtnState();
}

QString Tcanaly3::attributeCaption() const
{
    for (const QRadioButton *b : attributeButtons)
        if (b->isChecked())
            return b->text();
    // Falls back to the first attribute's caption when no button is checked.
    return chartAttributes().front().caption;
}

QChartView *Tcanaly3::visibleChart() const
{
    // The cast holds because only the three QChartViews are added to the stack.
    return static_cast<QChartView *>(charts->currentWidget());
}

void Tcanaly3::Button1Click()
{
    std::vector<ChartPoint> points;
    // When the count fails, reportFailures returns false and the method returns early. m_points
    // and the charts then keep the previous result.
    if (!reportFailures(this, [&] {
            points = countMembers(TDataModule1::CUSConnection1(), session().company, attributeCaption());
        }))
        return;
    m_points = std::move(points);
    fillCharts();
    // Brings the stack in line with the combo after the refill.
    ComboBox1Change();
}

void Tcanaly3::fillCharts()
{
    QStringList labels;
    int highest = 0;
    // highest is the largest count, or 0 when there are no points.
    for (const ChartPoint &p : m_points) {
        labels << p.label;
        highest = std::max(highest, p.count);
    }
    const int n = int(m_points.size());
    // Called once per chart, each call making fresh axes, because an axis object belongs to one
    // chart. The category labels are shared.
    auto axes = [&](QChart *chart, QAbstractSeries *series) {
        auto *x = new QBarCategoryAxis;
        x->append(labels);
        auto *y = new QValueAxis;
        for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(x), static_cast<QAbstractAxis *>(y)}) {
            axis->setLabelsBrush(kAxisText);
            QFont f = axis->labelsFont();
            f.setBold(true);
            axis->setLabelsFont(f);
        }
        // Whole-number ticks (1, 2 or 5 times a power of ten), so that each label stands at its count.
        int step = 1;
        // The step grows through 1, 2, 5, 10, 20… until five steps reach highest. For highest =
        // 37, the steps 1, 2 and 5 give 5, 10 and 25, all below 37, so step becomes 10 (50 ≥ 37).
        // For highest = 0 the loop never runs and step stays 1.
        for (int unit = 1; step * 5 < highest; unit *= 10) {
            for (const int m : {1, 2, 5}) {
                step = m * unit;
                if (step * 5 >= highest)
                    break;
            }
        }
        // Rounds up to the next multiple of step, always strictly above highest. With 37 and step
        // 10, top is 40; with 50, top is 60; with 0, top is 1.
        const int top = (highest / step + 1) * step;
        y->setRange(0, top);
        // top is a multiple of step, so the ticks fall on 0, step, 2·step…; for top 40 that is
        // five ticks: 0, 10, 20, 30, 40.
        y->setTickCount(top / step + 1);
        y->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    };

    // Bars: one stacked set per point, holding its count at its own place only, so that each
    // bar has a colour of its own.
    QChart *bar = barView->chart();
    clearChart(bar);
    auto *bars = new QStackedBarSeries;
    // For n = 3, set 0 holds {c0, 0, 0} and set 1 holds {0, c1, 0}. The zeros stack to nothing, so
    // each category shows one bar in its set's colour.
    for (int i = 0; i < n; ++i) {
        auto *set = new QBarSet(m_points[size_t(i)].label);
        for (int k = 0; k < n; ++k)
            *set << (k == i ? m_points[size_t(i)].count : 0);
        // Each bar runs from a lighter shade at the top to a darker one at the bottom.
        set->setBrush(verticalGradient(pointColour(i).lighter(150), pointColour(i).darker(130)));
        set->setPen(QPen(pointColour(i).darker(160)));
        bars->append(set);
    }
    bar->addSeries(bars);
    axes(bar, bars);

    // Line: the counts joined, each point a square marker in its own colour.
    QChart *line = lineView->chart();
    clearChart(line);
    auto *joined = new QLineSeries;
    joined->setPen(QPen(QColor(20, 40, 120), 2));
    for (int i = 0; i < n; ++i)
        joined->append(i, m_points[size_t(i)].count);
    line->addSeries(joined);
    axes(line, joined);
    // These are the axes the lambda just attached, fetched back so the markers share them instead
    // of getting axes of their own.
    QAbstractAxis *lx = line->axes(Qt::Horizontal).value(0);
    QAbstractAxis *ly = line->axes(Qt::Vertical).value(0);
    // A scatter series has one colour, so each point gets its own series to take its own colour.
    for (int i = 0; i < n; ++i) {
        auto *marker = new QScatterSeries;
        marker->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        marker->setMarkerSize(11);
        marker->setColor(pointColour(i));
        marker->setBorderColor(pointColour(i).darker(160));
        marker->append(i, m_points[size_t(i)].count);
        line->addSeries(marker);
        marker->attachAxis(lx);
        marker->attachAxis(ly);
    }

    // Pie: a slice per point in its colour, framed with a gradient.
    QChart *pie = pieView->chart();
    clearChart(pie);
    auto *slices = new QPieSeries;
    for (int i = 0; i < n; ++i) {
        const ChartPoint &p = m_points[size_t(i)];
        // The slice text carries the count, e.g. a point labelled X with 12 members reads "X
        // (12)". The count is also the slice's value.
        QPieSlice *slice = slices->append(QStringLiteral("%1 (%2)").arg(p.label).arg(p.count), p.count);
        slice->setBrush(pointColour(i));
        QLinearGradient frame(0, 0, 1, 1);
        frame.setCoordinateMode(QGradient::ObjectBoundingMode);
        frame.setColorAt(0, Qt::white);
        frame.setColorAt(1, pointColour(i).darker(180));
        slice->setPen(QPen(QBrush(frame), 3));
        // Zero-count slices have no area, so their labels stay hidden rather than gathering at one
        // spot.
        slice->setLabelVisible(p.count > 0);
    }
    // The pie takes no axes; its old axes were still removed by clearChart.
    pie->addSeries(slices);
}

void Tcanaly3::ComboBox1Change()
{
    // The points stay; only the chart shown changes.
    charts->setCurrentIndex(std::max(0, ComboBox1->currentIndex()));
}

void Tcanaly3::Button2Click()
{
    // The default file sits in the export folder. An empty path means the dialog was cancelled.
    const QString path = dialogs().saveFile(this, QStringLiteral("匯出"),
                                            QDir(exportFolder()).filePath(QStringLiteral("會員分析圖.bmp")),
                                            QStringLiteral("bmp (*.bmp)"));
    if (path.isEmpty())
        return;
    // grab copies the view at its on-screen size. A failed save is reported and skips the offer to
    // open the file.
    if (!visibleChart()->grab().save(path, "BMP")) {
        refuse(this, QStringLiteral("無法寫入檔案 %1").arg(path));
        return;
    }
    if (dialogs().question(this, QStringLiteral("離開確認"), QStringLiteral("匯出完成, 是否開啟圖檔?"),
                           MsgIcon::Question))
        openWithAssociatedProgram(path);
}

// Landscape is preset before the print dialog, which may still change it.
bool Tcanaly3::printChart(QPrinter &printer)
{
    QPainter painter;
    // When painting cannot start, it returns false, so Button3Click reports the failure.
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    QChartView *view = visibleChart();
    QSize size = view->viewport()->size();
    // The view keeps its shape, e.g. an 800×500 viewport onto an 8000×6000 page scales by min(10,
    // 12) = 10 to 8000×5000, placed at the page's top-left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    // Drawn from the scene, so the page gets the chart at the printer's resolution.
    view->render(&painter, QRectF(page.topLeft(), size), view->viewport()->rect());
    painter.end();
    return true;
}

void Tcanaly3::Button3Click()
{
    // Repeats the button's enable rule, because the method is public.
    if (!rights().print)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printChart(printer))
        refuse(this, QStringLiteral("無法列印圖表"));
}

} // namespace orl
