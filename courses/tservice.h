#pragma once

#include "framework/servicewindow.h"

namespace orl {

class ReportData;

// Course enrolment: enrolment documents of members, the courses and activities they take with
// their fees, the payments received and the portions of prepayments they take. Each line is the
// member's enrolment in that course or activity.
class Tservice : public ServiceWindow
{
    Q_OBJECT
public:
    explicit Tservice(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *const serviceQuery; // header
    Dataset *const classQuery;   // enrolment lines (student_class)
    TfrmColorDBGrid *const TfrmColorDBGrid1;

    void toolbarsbprintClick() override;
    // "選取": the multi-select course and activity lookup, and what it handed back.
    void Button6Click();
    void classesPicked(const Tsbase &lookup);
    // What the print hands to "service1.fr3": the stored header, its lines, the company,
    // par_mon (taken from prepayments) and ser_num (received in money).
    ReportData serviceReportData(const QString &serNo) const;

protected:
    void setDefaults() override;

private:
    void lineChanged(int row);

    bool m_rounding = false;
};

} // namespace orl
