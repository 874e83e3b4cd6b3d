#pragma once

#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

namespace orl {

// Charge items: per company, the categories, items and standard amounts that charge and
// enrolment documents choose from. One editable grid; changes are saved as one batch.
class Tservice_base : public Tbase
{
    Q_OBJECT
public:
    explicit Tservice_base(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *serlistQuery;
    TfrmColorDBGrid *TfrmColorDBGrid1;

    Dataset *mainDataset() const override { return serlistQuery; }
    std::vector<ButtonRule> buttonRules() const override;

    void FormCreate();
    void toolbarsbinsertClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarSpeedButton10Click() override;
    // Rows posted but not saved count as much as a row being typed.
    void toolbarsbexitClick() override;

    // The company's categories, as offered in the first column.
    QStringList categories() const { return m_categories; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openRows(const QString &search);
    void loadCategories();
    bool applyChanges();

    QStringList m_categories;
};

} // namespace orl
