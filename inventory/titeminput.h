#pragma once

#include "framework/formkit.h"
#include "framework/tmaster.h"

class QComboBox;
class QFrame;
class QPushButton;

namespace orl {

// The product master: the product list, the product's data and picture, its movements in the
// company's documents, and its stock per company and warehouse.
class Titeminput : public Tmaster
{
    Q_OBJECT
public:
    explicit Titeminput(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *stockQuery;  // the product's movements
    Dataset *stockQuery2; // stock per warehouse
    TfrmColorDBGrid *stockGrid;
    TfrmColorDBGrid *stockGrid2;
    FormBoxes boxes;
    QPushButton *checkDigitButton, *browseButton;
    QLabel *Image1;
    QLabel *noPicture;
    DateMaskEdit *fromDate, *toDate;
    QComboBox *kindBox;
    QPushButton *queryButton, *openDocButton;

    void FormCreate();
    void CheckBtnState() override;

    void toolbarsbprintClick() override;
    void checkDigitButtonClick();
    void browseButtonClick();
    void queryButtonClick();
    void Button5Click(); // 調閱單據
    void showPicture();
    // The 庫存查詢 page of the product shown, read again.
    void refreshStock();

protected:
    QString listSql(const QString &search, QVariantList &values) const override;
    std::optional<QString> saveRefusal(const QSqlDatabase &db, bool isNew) const override;
    void completeRow() override;
    std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &key) const override;
    void recordShown() override;
    bool canPrint() const override;

private:
    QWidget *buildProductPage();
    QVariantMap currentRow() const;
};

} // namespace orl
