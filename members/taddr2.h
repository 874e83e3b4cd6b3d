#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;

namespace orl {

class Dataset;
class TfrmColorDBGrid;

// "地址資料庫": the postal-code table in an editable grid with a navigator. Rows are added,
// changed and deleted in the grid and written with "存檔".
class Taddr2 : public QDialog
{
    Q_OBJECT
public:
    Taddr2(QWidget *parent, const QSqlDatabase &db);

    TfrmColorDBGrid *TfrmColorDBGrid1;
    Dataset *table() const { return m_table; }

    // The navigator.
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnInsertClick();
    void btnDeleteClick();
    bool btnPostClick(); // true when everything is written
    void btnCancelClick();

    // The first changed row that lacks a code, city or district; -1 when all are complete.
    static int incompleteRow(const Dataset &table);

    // Leaving (close box, Esc) with changes asks whether to save them first.
    void reject() override;

private:
    bool leave();

    Dataset *m_table;
};

} // namespace orl
