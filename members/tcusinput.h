#pragma once

#include "framework/formkit.h"
#include "framework/tmaster.h"

class QPushButton;

namespace orl {

// Customers and vendors, shared by every company: the partner list, the partner's data, and the
// stock documents of the current company that name the partner.
class Tcusinput : public Tmaster
{
    Q_OBJECT
public:
    explicit Tcusinput(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *stockQuery; // the partner's documents
    TfrmColorDBGrid *stockGrid;
    FormBoxes boxes;
    QPushButton *dateButton, *addressButton, *mailButton;
    DateMaskEdit *fromDate, *toDate;
    QPushButton *queryButton, *openDocButton;

    void FormCreate();
    void CheckBtnState() override;

    void addressButtonClick();
    void mailButtonClick();
    void queryButtonClick();
    void openDocButtonClick();

protected:
    QString listSql(const QString &search, QVariantList &values) const override;
    std::optional<QString> saveRefusal(const QSqlDatabase &db, bool isNew) const override;
    std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &key) const override;
    void recordShown() override;
};

} // namespace orl
