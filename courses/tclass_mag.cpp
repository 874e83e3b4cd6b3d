/*
 * Manages every class of the company in one window: choosing a class in the top list loads its
 * enrolled members and the teaching material issued to it into two tabs below. Moving the class
 * cursor, directly or through prior and next, runs classScroll(), which reopens both line datasets
 * and works out the next material line number. Material is added from the product lookup with a
 * default quantity of one per member, and materialChange() checks and completes each edited line.
 * Saving posts and applies members, classes and material together, then reloads the list on the
 * same class; cancel and search discard pending changes and reload.
 */
#include "tclass_mag.h"

#include "coursewindows.h"

#include "framework/datachanges.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/courses.h"
#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace orl {

namespace {

// kLeft is the left margin of the list and the tabs; kPagesHeight fixes the tab area's height, and
// the list takes what is left (see resizeEvent).
const int kLeft = 12;
const int kPagesHeight = 270;
// Stock type that marks a stock_item row as class material; every material query and every new
// material line uses it.
const QString kMaterial = QString::fromUtf8(courses::kMaterialType);

// Read on each call, so the queries always use the session's current company.
QString company()
{
    return session().company;
}

} // namespace

Tclass_mag::Tclass_mag(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("class_mag"));
    setWindowTitle(QStringLiteral("課程管理"));
    title->setText(QStringLiteral("課程/班別資料管理"));
    resize(1030, 600);

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    ADOQuery1 = new Dataset(db, QStringLiteral("class_m"), this);
    ADOQuery2 = new Dataset(db, QStringLiteral("student_class"), this);
    ADOQuery3 = new Dataset(db, QStringLiteral("stock_item"), this);

    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("班別列表"));
    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // The tab pages are built without a parent; addTab reparents them to PageControl1.
    auto *students = new QWidget;
    auto *sv = new QVBoxLayout(students);
    studentGrid = new TfrmColorDBGrid(students);
    studentGrid->setAccessibleName(QStringLiteral("學生資料"));
    sv->addWidget(studentGrid);
    PageControl1->addTab(students, QStringLiteral("學生資料"));

    auto *material = new QWidget;
    auto *mv = new QVBoxLayout(material);
    auto *bar = new QHBoxLayout;
    Button1 = courseButton(QStringLiteral("選取產品"), material);
    Button2 = courseButton(QStringLiteral("刪除產品"), material);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch(1);
    mv->addLayout(bar);
    materialGrid = new TfrmColorDBGrid(material);
    materialGrid->setAccessibleName(QStringLiteral("教材使用"));
    mv->addWidget(materialGrid, 1);
    PageControl1->addTab(material, QStringLiteral("教材使用"));

    // Created hidden and shown only beside the material grid's date cell, by materialEllipsis().
    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();

    // The list is opened before the grid columns are bound, and openList already loads the first
    // class's pages.
    FormCreate();
    openList(QString(), QString());

    TfrmColorDBGrid1->setDataset(ADOQuery1, {{QStringLiteral("class_no"), QStringLiteral("班別代號"), 97},
                                             {QStringLiteral("class_date"), QStringLiteral("開課日期"), 89},
                                             {QStringLiteral("class_name"), QStringLiteral("班別名稱"), 198},
                                             {QStringLiteral("class_tech1"), QStringLiteral("教授人"), 91},
                                             {QStringLiteral("class_tech2"), QStringLiteral("老師2"), 114},
                                             {QStringLiteral("class_room"), QStringLiteral("授課地點"), 97}});
    // Member names come from the member record, so only seat number and remark are editable here.
    GridColumn name{QStringLiteral("class_username"), QStringLiteral("姓名"), 98};
    name.readOnly = true;
    studentGrid->setDataset(ADOQuery2, {{QStringLiteral("class_userset"), QStringLiteral("座號"), 44},
                                        name,
                                        {QStringLiteral("class_memo"), QStringLiteral("備註說明"), 257}});
    studentGrid->setReadOnly(false);
    // Date and product cells get an ellipsis button; materialEllipsis() tells them apart by column
    // index 0 and 1, so reordering these columns changes which cell opens which picker.
    GridColumn date{QStringLiteral("stock_date"), QStringLiteral("領用日期"), 92};
    date.ellipsis = true;
    GridColumn item{QStringLiteral("item_no"), QStringLiteral("產品編號"), 119};
    item.ellipsis = true;
    GridColumn itemName{QStringLiteral("item_name"), QStringLiteral("產品名稱"), 250};
    itemName.readOnly = true;
    materialGrid->setDataset(ADOQuery3, {date, item, itemName, {QStringLiteral("item_q"), QStringLiteral("數量"), 70}});
    materialGrid->setReadOnly(false);

    // Scrolling the class list reloads both pages; any state or row change on the three datasets
    // refreshes the buttons.
    connect(ADOQuery1, &Dataset::afterScroll, this, &Tclass_mag::classScroll);
    for (Dataset *ds : {ADOQuery1, ADOQuery2, ADOQuery3}) {
        connect(ds, &Dataset::stateChanged, this, &Tclass_mag::CheckBtnState);
        connect(ds, &Dataset::rowChanged, this, &Tclass_mag::CheckBtnState);
    }
    // An edited material line is checked and completed (product name, stock amount) by
    // materialChange().
    connect(ADOQuery3, &Dataset::rowChanged, this, &Tclass_mag::materialChange);
    connect(materialGrid, &TfrmColorDBGrid::ellipsisClicked, this, &Tclass_mag::materialEllipsis);
    connect(Button1, &QPushButton::clicked, this, &Tclass_mag::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tclass_mag::Button2Click);
    installKeyPreview(PageControl1);
    classScroll();
}

Tclass_mag::~Tclass_mag()
{
    // The datasets are children of this window, so their signals are cut before Qt deletes them
    // and could still emit into this window's slots.
    for (Dataset *ds : {ADOQuery1, ADOQuery2, ADOQuery3})
        disconnect(ds, nullptr, this, nullptr);
}

QString Tclass_mag::code() const
{
    // Empty when the list has no class; trimmed because it is used as a key in queries and in
    // locate.
    return ADOQuery1->isEmpty() ? QString() : ADOQuery1->text(QStringLiteral("class_no")).trimmed();
}

void Tclass_mag::openList(const QString &search, const QString &keepCode)
{
    QString sql = QStringLiteral("select * from class_m where comp = ?");
    QVariantList values{company()};
    if (!search.isEmpty()) {
        // The search text is bound twice, once per column, so a class matches when either its name
        // or its code contains it.
        sql += QStringLiteral(" and (class_name like ?%1 or class_no like ?%1)").arg(QLatin1String(kLikeEscape));
        values << likeContains(search) << likeContains(search);
    }
    sql += QStringLiteral(" order by class_no");
    {
        // m_reopening makes classScroll() ignore the scrolls fired by open, locate and first, so
        // the pages load once after the block; the rollback resets the flag even when opening
        // fails and returns early.
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        if (!openReporting(this, *ADOQuery1, sql, values))
            return;
        // keepCode returns to the same class after a save or cancel; when it is empty or no longer
        // listed, the first class is shown.
        if (keepCode.isEmpty() || !ADOQuery1->locate(QStringLiteral("class_no"), keepCode))
            ADOQuery1->first();
    }
    classScroll();
}

void Tclass_mag::classScroll()
{
    if (m_reopening)
        return;
    const QString course = code();
    openReporting(
        this, *ADOQuery2,
        QStringLiteral("select * from student_class where comp = ? and class_no = ? order by class_date, rid"),
        {company(), course});
    // Material lines are stock_item rows whose stock_no is the class code and whose stock_type is
    // the material type, ordered by the expression numericOrder() builds for stock_sn in this
    // database's dialect.
    openReporting(this, *ADOQuery3,
                  QStringLiteral("select * from stock_item where stock_no = ? and stock_type = ? and comp = ? "
                                 "order by %1, rid")
                      .arg(numericOrder(dialectOf(ADOQuery3->database()), QStringLiteral("stock_sn"))),
                  {course, kMaterial, company()});
    // New lines count on from the last line loaded.
    m_nextLine = 1;
    // Example: lines loaded with stock_sn 3 and 7 give m_nextLine 8; a stock_sn that isn't a
    // number reads as 0 and leaves it at 1.
    const int sn = ADOQuery3->fieldIndex(QStringLiteral("stock_sn"));
    for (int r = 0; r < ADOQuery3->recordCount(); ++r)
        m_nextLine = std::max(m_nextLine, ADOQuery3->valueAt(r, sn).toString().toInt() + 1);
    CheckBtnState();
}

std::vector<ButtonRule> Tclass_mag::buttonRules() const
{
    return editOnlyButtonRules();
}

void Tclass_mag::CheckBtnState()
{
    Tbase::CheckBtnState();
    // The pages belong to the class shown: it stays until their changes are saved or cancelled.
    TfrmColorDBGrid1->setEnabled(!hasUnsavedChanges());
    const bool hasClass = !ADOQuery1->isEmpty();
    // Products can be added only while a class is shown; deleting needs a material line.
    Button1->setEnabled(hasClass);
    Button2->setEnabled(!ADOQuery3->isEmpty());
}

void Tclass_mag::Button1Click()
{
    if (ADOQuery1->isEmpty())
        return;
    // The lookup runs modally; whatever it holds as picked when it closes is appended.
    Tshprod2 lookup(this);
    lookup.exec();
    productsPicked(lookup);
}

void Tclass_mag::productsPicked(const Tsbase &lookup)
{
    // The pending cell edit is committed first, so it isn't lost when new rows are appended.
    materialGrid->commitEdit();
    for (const QVariantMap &row : lookup.pickedRows())
        appendMaterial(row.value(QStringLiteral("item_no")).toString(), row.value(QStringLiteral("item_name")));
    CheckBtnState();
}

void Tclass_mag::appendMaterial(const QString &itemNo, const QVariant &itemName)
{
    reportFailures(this, [&] {
        // Held for the whole append so materialChange() ignores the row changes these setValue
        // calls raise.
        const QScopedValueRollback<bool> quiet(m_inMaterialChange, true);
        // The default quantity is one per listed member: with 12 members a new line gets item_q 12
        // and stock_num stockChange(12).
        const int quantity = ADOQuery2->recordCount();
        ADOQuery3->append();
        ADOQuery3->setValue(QStringLiteral("comp"), company());
        ADOQuery3->setValue(QStringLiteral("stock_no"), code());
        ADOQuery3->setValue(QStringLiteral("stock_type"), kMaterial);
        ADOQuery3->setValue(QStringLiteral("stock_sn"), courses::materialLineNumber(m_nextLine));
        ADOQuery3->setValue(QStringLiteral("stock_date"), Session::today());
        ADOQuery3->setValue(QStringLiteral("stock_store"), QString::fromUtf8(courses::kMainStore));
        ADOQuery3->setValue(QStringLiteral("item_no"), itemNo);
        ADOQuery3->setValue(QStringLiteral("item_name"), itemName);
        ADOQuery3->setValue(QStringLiteral("item_q"), quantity);
        ADOQuery3->setValue(QStringLiteral("stock_num"), courses::stockChange(quantity));
        ADOQuery3->post();
        // Advanced only after a successful post; if an earlier step throws, the same number is
        // used on the next try.
        ++m_nextLine;
    });
}

bool Tclass_mag::materialChange(int row)
{
    // Reacts only to an edit of the current row; appends, loads and this method's own setValue
    // calls are filtered out by the guard and the editing check.
    if (m_inMaterialChange || row != ADOQuery3->recNo() || !ADOQuery3->isEditing())
        return true;
    const QScopedValueRollback<bool> busy(m_inMaterialChange, true);
    const int storage = ADOQuery3->storageRowAt(row);
    const QString itemNo = ADOQuery3->text(QStringLiteral("item_no")).trimmed();
    // The product counts as changed only against the value held in storage for this row, so
    // re-entering the same code doesn't look it up again.
    const bool itemChanged =
        itemNo !=
        ADOQuery3->storedValue(storage, ADOQuery3->fieldIndex(QStringLiteral("item_no"))).toString().trimmed();
    return reportFailures(this, [&] {
        if (itemChanged) {
            if (const QString why = courses::productRefusal(ADOQuery3->database(), itemNo); !why.isEmpty()) {
                // A refused product cancels the whole row edit before the error is reported.
                ADOQuery3->cancel();
                throw UserError(why);
            }
            ADOQuery3->setValue(QStringLiteral("item_name"),
                                scalar(ADOQuery3->database(),
                                       QStringLiteral("select item_name from item where item_no = ?"), {itemNo}));
        }
        // stock_num is rewritten only when it is null or differs from stockChange(item_q), keeping
        // it in step with the quantity.
        const int quantity = ADOQuery3->value(QStringLiteral("item_q")).toInt();
        if (ADOQuery3->value(QStringLiteral("stock_num")).toInt() != courses::stockChange(quantity) ||
            ADOQuery3->value(QStringLiteral("stock_num")).isNull())
            ADOQuery3->setValue(QStringLiteral("stock_num"), courses::stockChange(quantity));
    });
}

void Tclass_mag::Button2Click()
{
    materialGrid->commitEdit();
    if (ADOQuery3->isEmpty())
        return;
    ADOQuery3->deleteRecord();
    CheckBtnState();
}

void Tclass_mag::materialEllipsis(int column)
{
    materialGrid->commitEdit();
    // Column 0 is the date: the calendar opens on today and writes into stock_date. Column 1 is
    // the product code and opens the product lookup.
    if (column == 0 && !ADOQuery3->isEmpty()) {
        MonthCalendar1->setSelectedDate(QDate::currentDate());
        MonthCalendar1->showFor(ADOQuery3, QStringLiteral("stock_date"), materialGrid);
    } else if (column == 1) {
        Button1Click();
    }
}

void Tclass_mag::toolbarsbpostClick()
{
    // Grid edits are committed first, so they are part of what gets posted.
    for (TfrmColorDBGrid *g : {studentGrid, materialGrid})
        g->commitEdit();
    // Taken before saving, so the list can be reopened on the same class afterwards.
    const QString course = code();
    const QSqlDatabase db = ADOQuery1->database();
    const bool saved = reportFailures(this, [&] {
        // Each dataset's open edit is posted into its pending updates before all three are
        // applied.
        ADOQuery2->post();
        ADOQuery1->post();
        ADOQuery3->post();
        // Handed to applyUpdates: refuses the save on bad enrolment rows, on any new or changed
        // material line whose product productRefusal rejects, or when material lines would be
        // written for a class no longer in class_m.
        auto checks = [&] {
            checkEnrolmentRows(*ADOQuery2, company());
            const int item = ADOQuery3->fieldIndex(QStringLiteral("item_no"));
            bool writesLines = false;
            for (int r = 0; r < ADOQuery3->storageRowCount(); ++r) {
                const auto status = ADOQuery3->rowStatus(r);
                if (status != Dataset::RowStatus::Inserted && status != Dataset::RowStatus::Modified)
                    continue;
                writesLines = true;
                if (const QString why = courses::productRefusal(db, ADOQuery3->storedValue(r, item).toString());
                    !why.isEmpty())
                    throw UserError(why);
            }
            // Material goes only to a class that is still there.
            if (writesLines &&
                scalar(db, QStringLiteral("select count(*) from class_m where comp = ? and class_no = ?"),
                       {company(), course})
                        .toInt() == 0)
                throw UserError(QStringLiteral("班別 %1 已被刪除, 無法記錄教材使用!").arg(course));
        };
        // The touched product keys and whether members changed are read from the pending updates
        // before they are applied.
        const QStringList products =
            ADOQuery3->hasPendingUpdates() ? touchedKeys(*ADOQuery3, QStringLiteral("item_no")) : QStringList();
        const bool members = ADOQuery2->hasPendingUpdates();
        Dataset::applyUpdates({ADOQuery2, ADOQuery1, ADOQuery3}, {checks, nullptr});
        // Material issued moves stock; seat numbers and remarks show in the course windows.
        if (!products.isEmpty())
            announceChange(this, {QStringLiteral("stock_item"), company(), products});
        if (members)
            announceChange(this, {QStringLiteral("student_class"), company(), {course}});
    });
    // On success the list and pages are reloaded from the database on the same class; on failure
    // nothing is reloaded and only the buttons are refreshed.
    if (saved)
        openList(QString(), course);
    else
        CheckBtnState();
}

void Tclass_mag::toolbarsbcancelClick()
{
    for (TfrmColorDBGrid *g : {studentGrid, materialGrid})
        g->commitEdit();
    const QString keep = code();
    // Every pending change on all three datasets is dropped, then the list reloads on the same
    // class.
    for (Dataset *ds : {ADOQuery1, ADOQuery2, ADOQuery3})
        ds->cancelUpdates();
    openList(QString(), keep);
}

void Tclass_mag::toolbarsbpriorClick()
{
    // Moving the list cursor fires afterScroll, which reloads the pages through classScroll().
    ADOQuery1->prior();
}

void Tclass_mag::toolbarsbnextClick()
{
    ADOQuery1->next();
}

void Tclass_mag::toolbarSpeedButton10Click()
{
    // Asks before leaving unsaved changes, then discards them and shows the first class matching
    // the toolbar's search text.
    if (!confirmLeaving())
        return;
    for (Dataset *ds : {ADOQuery1, ADOQuery2, ADOQuery3})
        ds->cancelUpdates();
    openList(toolbar->Edit1->text().trimmed(), QString());
}

void Tclass_mag::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Example: a 1200-wide window gives w = 1120, and a body 500 high gives a list 216 high with
    // the tabs at y 230; windows up to 1050 wide keep w at 940, and the list never drops below
    // 100.
    const int w = width() <= 1050 ? 940 : width() - 80;
    const int listTop = 4;
    const int listHeight = std::max(body->height() - listTop - kPagesHeight - 10, 100);
    TfrmColorDBGrid1->setGeometry(kLeft, listTop, w, listHeight);
    PageControl1->setGeometry(kLeft, listTop + listHeight + 10, w, kPagesHeight);
}

} // namespace orl
