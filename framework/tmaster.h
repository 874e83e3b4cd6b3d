#pragma once

#include "dbwidgets.h"
#include "frmcolordbgrid.h"
#include "tbase.h"

#include <optional>

class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace orl {

// A master-data window on one shared table: the list above (title sorting, search) and pages of
// the current row below. The list's dataset is the record: edits collect in it and are written at
// save, which checks the window's rules before and again inside its transaction. The key box is
// editable only while a new row is entered.
class Tmaster : public Tbase
{
    Q_OBJECT
public:
    Tmaster(QWidget *parent, const ModuleContext &context, const QString &table, const QString &keyField);
    ~Tmaster() override;

    Dataset *Query; // the list and the current row
    TfrmColorDBGrid *TfrmColorDBGrid1;
    QTabWidget *PageControl1;
    MonthCalendar *MonthCalendar1;

    Dataset *mainDataset() const override { return Query; }
    std::vector<ButtonRule> buttonRules() const override;
    ButtonContext buttonContext() const override;
    void CheckBtnState() override;

    bool isCreating() const { return m_creating; }
    // The key of the current row, trimmed.
    QString key() const;

    void toolbarsbinsertClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

protected:
    // The list query with the search text of the toolbar (empty: every row).
    virtual QString listSql(const QString &search, QVariantList &values) const = 0;
    // Why the current row may not be saved; run before writing and inside the transaction.
    virtual std::optional<QString> saveRefusal(const QSqlDatabase &db, bool isNew) const = 0;
    // Values the save fills in after the rules passed.
    virtual void completeRow() {}
    // Why the row of the key may not be deleted; run before asking and inside the transaction.
    virtual std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &key) const = 0;
    // The list moved to another row, or the row was saved or its changes dropped.
    virtual void recordShown() {}
    // Whether the window has a print dialog to open.
    virtual bool canPrint() const { return false; }

    // The box of the key field, editable only while a new row is entered.
    void setKeyBox(QLineEdit *box);
    void openList(const QString &search, const QString &keepKey);

    // The bar of a query page: "日期" from "至" to, read-only boxes each filled from the calendar by
    // its "日曆" button, then "查詢" and "調閱單據"; the row is laid out for further controls.
    struct QueryBar {
        DateMaskEdit *from = nullptr;
        DateMaskEdit *to = nullptr;
        QPushButton *fromButton = nullptr;
        QPushButton *toButton = nullptr;
        QPushButton *query = nullptr;
        QPushButton *openDoc = nullptr;
        QHBoxLayout *row = nullptr;
    };
    QueryBar addQueryBar(QWidget *page, const QString &prefix);
    // Shows the calendar for a date field of the row (put into edit) beside its button.
    void showCalendar(QWidget *anchor, const QString &field);

private:
    void setCreating(bool creating);
    void listScrolled();

    QString m_keyField;
    QLineEdit *m_keyBox = nullptr;
    bool m_creating = false;
    bool m_reopening = false;
    std::vector<DateMaskEdit *> m_dateBoxes; // of the query bars, by accessible name
};

} // namespace orl
