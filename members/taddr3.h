#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QVariantMap>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orl {

class Dataset;
class TfrmColorDBGrid;

// "地址速查": finds postal-code rows by part of a street name (or, for district rows without
// streets, of the district name) and hands the chosen row back to the wizard.
class Taddr3 : public QDialog
{
    Q_OBJECT
public:
    Taddr3(QWidget *parent, const QSqlDatabase &db);

    QLineEdit *Edit1;
    QPushButton *Button1; // 查詢
    QPushButton *Button2; // 選取
    TfrmColorDBGrid *TfrmColorDBGrid1;
    Dataset *query() const { return m_query; }

    void Button1Click();
    void Button2Click();
    void DBGrid1DblClick();

    // The row that was current when the operator chose it; empty when left otherwise.
    std::optional<QVariantMap> pickedRow() const { return m_picked; }

private:
    Dataset *m_query;
    std::optional<QVariantMap> m_picked;
};

} // namespace orl
