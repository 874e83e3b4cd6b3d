// The member window's pages beyond the basic data: phone visits, histories, the calendar,
// the picture, the address and introducer buttons, and the sheet import.
#include "tnuminput.h"

#include "memberrules.h"
#include "members.h"

#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/opendocument.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>

namespace orl {

void Tnuminput::hisQueryClick()
{
    // Committing first makes a cell still being typed count as a pending change below.
    hisGrid->commitEdit();
    // Requerying would replace the rows, so unsaved visit edits block it.
    if (cushisQuery->hasPendingUpdates() || cushisQuery->isEditing()) {
        dialogs().message(this, QStringLiteral("電訪紀錄"), QStringLiteral("請先存檔或取消電訪紀錄的修改，再查詢。"),
                          MsgIcon::Information);
        return;
    }
    // Visits of this company only: another company may have a member with the same number.
    QString sql = QStringLiteral("select * from cushis where comp = ? and cus_no = ?");
    QVariantList values{session().company, memberNumber()};
    addPeriod(sql, values, QStringLiteral("his_date"), hisFrom, hisTo);
    // rid breaks ties, keeping several visits on one day in a fixed order.
    runQuery(cushisQuery, sql + QStringLiteral(" order by his_date, rid"), values);
    CheckBtnState();
}

void Tnuminput::hisAddClick()
{
    // Without a current member there is no member number to attach the visit to.
    if (ADOQuery1->isEmpty())
        return;
    cushisQuery->append();
    // Puts the cursor on the second column of the new row so typing starts there.
    hisGrid->DBGrid1->setCurrentIndex(hisGrid->model()->index(cushisQuery->recNo(), 1));
    hisGrid->DBGrid1->setFocus();
    CheckBtnState();
}

void Tnuminput::hisDeleteClick()
{
    hisGrid->commitEdit();
    if (cushisQuery->isEmpty())
        return;
    // Only marks the row deleted in cushisQuery; nothing here applies the change, so the toolbar
    // post or cancel settles it.
    cushisQuery->deleteRecord();
    CheckBtnState();
}

void Tnuminput::serQueryClick()
{
    QString sql = QStringLiteral("select * from service_m where comp = ?");
    QVariantList values{session().company};
    // addPeriod appends its conditions and values in step, so the placeholders stay in the order
    // company, period dates, then member number.
    addPeriod(sql, values, QStringLiteral("ser_date"), serFrom, serTo);
    sql += QStringLiteral(" and ser_ip = ? order by ser_date");
    values << memberNumber();
    // openDocButton is only ever enabled here, after a successful query.
    if (runQuery(serviceQuery, sql, values))
        openDocButton->setEnabled(true);
}

void Tnuminput::openDocClick()
{
    if (serviceQuery->isEmpty())
        return;
    // Opens the current row's document by its ser_type and ser_no.
    openServiceDocument(this, QStringLiteral("調閱單據"), serviceQuery->text(QStringLiteral("ser_type")),
                        serviceQuery->text(QStringLiteral("ser_no")));
}

void Tnuminput::feeQueryClick()
{
    QString sql = QStringLiteral("select * from stock_m where comp = ? and stock_ip = ? and stock_type = ?");
    QVariantList values{session().company, memberNumber(), QStringLiteral("會費")};
    addPeriod(sql, values, QStringLiteral("stock_date"), feeFrom, feeTo);
    runQuery(feeQuery, sql + QStringLiteral(" order by stock_date, stock_no"), values);
}

void Tnuminput::downQueryClick()
{
    runQuery(downQuery, QStringLiteral("select * from custom where comp = ? and cus_up = ? order by cus_no"),
             {session().company, memberNumber()});
}

void Tnuminput::upButtonClick()
{
    // The picker is an optional shell service; without it, or without a member, the button does
    // nothing.
    const auto &lookup = shellServices().pickMember;
    if (!lookup || ADOQuery1->isEmpty())
        return;
    const std::optional<PickedMember> picked = lookup(this);
    reportFailures(this, [&] {
        // A cancelled pick (no value) writes empty strings, so cancelling clears the introducer.
        ADOQuery1->setValue(QStringLiteral("cus_up"), picked ? picked->number : QString());
        ADOQuery1->setValue(QStringLiteral("cus_upname"), picked ? picked->name : QString());
    });
    CheckBtnState();
}

void Tnuminput::addressClick(bool contact)
{
    const auto &picker = shellServices().pickAddress;
    if (!picker || ADOQuery1->isEmpty())
        return;
    const AddressPick pick = picker(this);
    // An empty address is treated as a cancelled pick and changes nothing.
    if (pick.address.isEmpty())
        return;
    reportFailures(this, [&] {
        // The address is checked against the field it will go to before any field is written.
        ADOQuery1->checkValue(ADOQuery1->fieldIndex(contact ? QStringLiteral("cus_add") : QStringLiteral("cus_add1")),
                              pick.address);
        // Only the contact address carries a zip code; the household address leaves cus_zip alone.
        if (contact) {
            ADOQuery1->setValue(QStringLiteral("cus_add"), pick.address);
            ADOQuery1->setValue(QStringLiteral("cus_zip"), pick.zip);
        } else {
            ADOQuery1->setValue(QStringLiteral("cus_add1"), pick.address);
        }
    });
    CheckBtnState();
}

void Tnuminput::mailButtonClick()
{
    openMail(cus_mail->text());
}

void Tnuminput::picButtonClick()
{
    if (ADOQuery1->isEmpty())
        return;
    const auto name = browsePicture(this, QStringLiteral("開啟圖片"));
    // The picture is redrawn only after the chosen path has been stored in cus_pic.
    if (!name || !reportFailures(this, [&] { ADOQuery1->setValue(QStringLiteral("cus_pic"), *name); }))
        return;
    showPicture();
    CheckBtnState();
}

void Tnuminput::calendarClick(QWidget *anchor, const QString &target)
{
    if (target == QLatin1String("cus_date") || target == QLatin1String("cus_birth")) {
        if (ADOQuery1->isEmpty())
            return;
        // The record is put into edit first so the picked date lands straight in the field.
        ADOQuery1->edit();
        MonthCalendar1->showFor(ADOQuery1, target, anchor);
    } else if (target == QLatin1String("his_date")) {
        if (cushisQuery->isEmpty())
            return;
        cushisQuery->edit();
        MonthCalendar1->showFor(cushisQuery, target, anchor);
    } else {
        // A period box has no dataset; the picked date comes back through calendarPicked.
        MonthCalendar1->showFor(nullptr, target, anchor);
    }
    CheckBtnState();
}

void Tnuminput::calendarPicked(const QString &target, const QString &date)
{
    // Matched by accessibleName, so each target reaches at most the boxes carrying that name.
    for (DateMaskEdit *box : {hisFrom, hisTo, serFrom, serTo, feeFrom, feeTo})
        if (box->accessibleName() == target)
            box->setText(date);
    CheckBtnState();
}

void Tnuminput::importChooseClick()
{
    const QString path = dialogs().openFile(this, QStringLiteral("選擇 Excel 活頁簿"), importFile->text(),
                                            QStringLiteral("Excel 活頁簿 (*.xls *.xlsx)"));
    if (!path.isEmpty())
        importFile->setText(QDir::toNativeSeparators(path));
}

void Tnuminput::importRunClick()
{
    // The member list grid is disabled while a record is being edited, which the import must not
    // interrupt.
    if (!TfrmColorDBGrid1->isEnabled()) {
        dialogs().message(this, QStringLiteral("匯入 EXCEL"), QStringLiteral("請先存檔或取消目前的修改，再匯入。"),
                          MsgIcon::Information);
        return;
    }
    const QString path = QDir::fromNativeSeparators(importFile->text().trimmed());
    if (path.isEmpty()) {
        dialogs().message(this, QStringLiteral("匯入 EXCEL"), QStringLiteral("請先選擇要轉入的 Excel 檔案。"),
                          MsgIcon::Information);
        return;
    }
    const QString caption = QStringLiteral("匯入 EXCEL");
    memberrules::ImportPlan plan;
    try {
        // planImport reads the sheet and sorts rows into importable members and problems without
        // writing anything.
        plan = memberrules::planImport(ADOQuery1->database(), session().company,
                                       readSheet(path, QStringLiteral("custom")));
    } catch (const SheetError &e) {
        refuse(this, QStringLiteral("EXCEL資格式錯誤,請重新確認Excel資料!\n\n%1").arg(e.message()));
        return;
    } catch (const DbError &e) {
        dialogs().message(this, caption, e.message(), MsgIcon::Error);
        return;
    }
    const int skipped = int(plan.problems.size());
    if (skipped > 0) {
        const QString list = memberrules::problemLines(plan).join(QLatin1Char('\n'));
        // Example: a sheet whose every row has a problem gets this warning and no import at all.
        if (plan.members.empty()) {
            dialogs().message(this, caption,
                              QStringLiteral("沒有可匯入的會員，下列 %1 列都有問題：\n\n%2").arg(skipped).arg(list),
                              MsgIcon::Warning);
            return;
        }
        // Example: 3 bad rows and 7 good ones ask whether to skip the 3 and import the 7;
        // declining imports nothing.
        if (!dialogs().question(
                this, caption,
                QStringLiteral("下列 %1 列有問題，不會匯入：\n\n%2\n\n要略過這些列，匯入其餘 %3 筆會員嗎?")
                    .arg(skipped)
                    .arg(list)
                    .arg(plan.members.size()),
                MsgIcon::Warning))
            return;
    }
    int added = 0;
    if (!reportFailures(this,
                        [&] { added = memberrules::importMembers(ADOQuery1->database(), session().company, plan); }))
        return;
    importPanel->hide();
    // Reopens the list with the current search text and keeps the cursor on the member shown
    // before.
    openList(toolbar->Edit1->text().trimmed(), memberNumber());
    dialogs().message(this, caption,
                      skipped > 0 ? QStringLiteral("新增 %1 筆會員，略過 %2 列。").arg(added).arg(skipped)
                                  : QStringLiteral("新增 %1 筆會員。").arg(added),
                      MsgIcon::Information);
}

void Tnuminput::exportClick()
{
    // Exports what the member list grid shows.
    TfrmColorDBGrid1->EXCEL1Click();
}

} // namespace orl
