#pragma once

#include "core/memberchart.h"
#include "framework/tbase.h"

#include <array>

class QButtonGroup;
class QChart;
class QChartView;
class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace orl {

// Counts the company's members per value of one attribute and shows the counts as a bar, line
// or pie chart, which can be saved as a bitmap or printed.
class Tcanaly3 : public Tbase
{
    Q_OBJECT
public:
    explicit Tcanaly3(QWidget *parent = nullptr, const ModuleContext &context = {});

    std::array<QRadioButton *, 4> attributeButtons{}; // 類別, 學校, 血型, 性別
    QComboBox *ComboBox1;                             // 圖表類別
    QPushButton *Button1;                             // 開始統計
    QPushButton *Button2;                             // 匯出
    QPushButton *Button3;                             // 列印
    QStackedWidget *charts;
    QChartView *barView, *lineView, *pieView;

    std::vector<ButtonRule> buttonRules() const override { return exitOnlyButtonRules(); }

    // The counted points, as the three charts show them.
    const std::vector<ChartPoint> &points() const { return m_points; }
    QChartView *visibleChart() const;
    QString attributeCaption() const;

    void Button1Click(); // 開始統計
    void ComboBox1Change();
    void Button2Click(); // 匯出
    void Button3Click(); // 列印
    // Prints the visible chart, one page.
    bool printChart(QPrinter &printer);

private:
    void fillCharts();

    std::vector<ChartPoint> m_points;
};

} // namespace orl
