#pragma once

#include "framework/servicewindow.h"

namespace orl {

class ReportData;

// Charging: charge documents of members, their charged items, the payments received and the
// portions of prepayments they take.
class Tnumservice : public ServiceWindow
{
    Q_OBJECT
public:
    explicit Tnumservice(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const serviceQuery; // header
    Dataset *const itemQuery;    // charged items
    TfrmColorDBGrid *const TfrmColorDBGrid1;

    void toolbarsbprintClick() override;
    // "選取": the multi-select charge-item lookup, and what it handed back.
    void Button6Click();
    void itemsPicked(const Tsbase &lookup);
    // The company's categories offered in the first column, and the items of the current line's.
    QStringList categories() const { return m_categories; }
    QStringList itemsOfLine() const;
    // What the print hands to "nservice1.fr3": the stored header, its lines, the company,
    // par_mon (taken from prepayments) and ser_num (received in money).
    ReportData serviceReportData(const QString &serNo) const;

protected:
    void setDefaults() override;
    void updateControls() override;

private:
    void lineChanged(int row);
    void lineMoved();

    QStringList m_categories;
    QString m_lineCategory;
    QString m_lineItem;
    bool m_filling = false;
};

} // namespace orl
