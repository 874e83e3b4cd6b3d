#pragma once

#include "framework/dbwidgets.h"
#include "framework/frmcolordbgrid.h"
#include "framework/tbase.h"

#include <QDate>
#include <QVariantMap>
#include <functional>
#include <optional>

class QPushButton;

namespace orl {

// The company's to-do entries: a day's from the calendar, a period, or the next 7, 15 or 30 days;
// entries are edited in the panel and written together by "存檔" ("刪除" writes at once), and the
// listed entries go to a calendar-import file.
class Tschudle : public Tbase
{
    Q_OBJECT
public:
    explicit Tschudle(QWidget *parent = nullptr, const ModuleContext &context = {});

    Dataset *schQuery;
    DateMaskEdit *MaskEdit1; // 期間
    DateMaskEdit *MaskEdit2; // 到
    QPushButton *queryButton;
    TfrmColorDBGrid *TfrmColorDBGrid1;
    QCalendarWidget *MonthCalendar1;
    QPushButton *days7Button, *days15Button, *days30Button, *googleButton;
    QPushButton *addButton, *saveButton, *deleteButton, *cancelButton, *memberButton;
    DBDateEdit *dateEdit; // 日期
    DBTimeEdit *timeEdit;
    DBLookupComboBox *hitBox;
    DBEdit *cusEdit, *telEdit, *attEdit, *titleEdit;
    DBMemo *memoEdit;

    // Today, for the quick ranges; tests fix it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The member lookup: the chosen member's row, or nothing. Tests replace it.
    std::function<std::optional<QVariantMap>(QWidget *parent)> lookUpMember;

    Dataset *mainDataset() const override { return schQuery; }
    std::vector<ButtonRule> buttonRules() const override { return exitOnlyButtonRules(); }

    void showDay(const QDate &day); // a calendar day clicked
    void queryClick();              // 查詢
    void nextDaysClick(int days);   // 最近七日內, 最近15日內, 最近30日內
    void googleClick();             // 轉 GOOGLE 日曆
    void addClick();                // 新增
    void saveClick();               // 存檔
    void deleteClick();             // 刪除
    void cancelClick();             // 取消
    void memberClick();             // 從學生資料載入
    // The calendar-import file's path.
    static QString googlePath();

private:
    void open(const QString &sql, const QVariantList &values);
    // Refuses, pointing at the entry, when a new or changed entry other than skip has no title.
    bool titlesPresent(int skipStorageRow = -1);
    void commitEdits();
};

} // namespace orl
