#pragma once

#include "reportsource.h"

#include "framework/tstatlist.h"

namespace orl {

// A statistics list that prints through a template of the "rep" folder: the toolbar's print
// previews it, and the small caption-less button at the top left opens it in the report designer
// (behind the designer password).
class TReportList : public TStatList
{
    Q_OBJECT
public:
    QPushButton *designButton;

    QString templateFile() const { return m_template; }
    // The datasets and variables the template prints from.
    virtual ReportData reportData() const = 0;

    void designButtonClick();

protected:
    TReportList(QWidget *parent, const ModuleContext &context, int gridWidth, const QString &templateFile);

    void printReport() override;
    // The current company's row under the given dataset name.
    void addCompany(ReportData &report, const QString &name) const;
    // A dataset that follows the master: the member row of its current row's member number.
    void addMemberFollower(ReportData &report, const QString &name, const QString &master,
                           const QString &memberField) const;

private:
    QString m_template;
};

} // namespace orl
