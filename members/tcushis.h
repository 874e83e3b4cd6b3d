#pragma once

#include "tmemlist_base.h"

class QComboBox;

namespace orl {

class DateMaskEdit;
struct VisitCriteria;

// The phone-visit statistics "會員電訪統計": the company's phone visits with their members, by
// date range, member category, visit category and member-number range.
class Tcushis : public Tmemlist_base
{
    Q_OBJECT
public:
    explicit Tcushis(QWidget *parent = nullptr, const ModuleContext &context = {});

    DateMaskEdit *dateFrom; // 日期範圍, today when the window opens
    DateMaskEdit *dateTo;
    QLineEdit *memberFrom; // 會員編號
    QLineEdit *memberTo;
    QComboBox *typeBox;  // 會員類別 ("CC")
    QComboBox *visitBox; // 電訪類別 ("CT")

    VisitCriteria criteriaOfPanel() const;
    // "瀏覽": the member picked in the member lookup goes into the box.
    void browseClick(QLineEdit *box);

protected:
    BoundQuery searchQuery() const override;
    QString handoffName(int row) const override;
};

} // namespace orl
