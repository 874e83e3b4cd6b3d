/*
 * Lists the people signed up for one activity, sorted by way of taking part, assembly point,
 * postcode and member number. The code box is read-only. setActivity fills it from the activity
 * lookup and shows the activity name in a box beside it. runQuery first checks that the activity
 * exists in class_m, keeping that row in ADOQuery2, and only then opens its sign-ups in ADOQuery1.
 * The print is a snapshot of both datasets plus the company row.
 */
#include "tclasslist2.h"

#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/courses.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "report/reportsource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace orl {

namespace {

// Class type value that limits every class_m and student_class read here to activities.
const QString kActivity = QString::fromUtf8(courses::kActivityType);

// Copies every row of a dataset into a standalone source with the same field names, so the report
// reads a snapshot rather than the dataset.
std::shared_ptr<RowListSource> rowsOf(const Dataset &ds)
{
    auto rows = std::make_shared<RowListSource>(ds.fieldNames());
    for (int r = 0; r < ds.recordCount(); ++r) {
        QVariantList values;
        for (int f = 0; f < ds.fieldCount(); ++f)
            values << ds.valueAt(r, f);
        rows->appendRow(values);
    }
    return rows;
}

} // namespace

Tclasslist2::Tclasslist2(QWidget *parent, const ModuleContext &context)
    : Tclasslist_base(parent, context, QStringLiteral("clist2.fr3"))
{
    setWindowName(QStringLiteral("classlist2"));
    setWindowTitle(QStringLiteral("活動參加人員"));
    title->setText(QStringLiteral("活動參加人員"));
    ADOQuery2 = new Dataset(ADOQuery1->database(), QStringLiteral("class_m"), this);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("參加人員"));
    // The code comes from the lookup only.
    Edit1->setReadOnly(true);
    Edit1->setStyleSheet(QStringLiteral("background: silver;"));
    // Created in the controls row, the code box's parent, and inserted right after the code box,
    // ahead of the lookup, query and export buttons.
    nameBox = new QLineEdit(Edit1->parentWidget());
    nameBox->setReadOnly(true);
    nameBox->setAccessibleName(QStringLiteral("活動名稱"));
    nameBox->setMinimumWidth(220);
    controls()->insertWidget(controls()->indexOf(Edit1) + 1, nameBox);

    // Code and name stay in the dataset but are hidden, since every row carries the one queried
    // activity.
    GridColumn no{QStringLiteral("class_no"), QStringLiteral("活動代號"), 80};
    no.visible = false;
    GridColumn name{QStringLiteral("class_name"), QStringLiteral("活動名稱"), 120};
    name.visible = false;
    TfrmColorDBGrid1->setDataset(ADOQuery1, {no,
                                             name,
                                             {QStringLiteral("class_date"), QStringLiteral("報名日期"), 78},
                                             {QStringLiteral("class_way"), QStringLiteral("參加方式"), 93},
                                             {QStringLiteral("class_userno"), QStringLiteral("學員編號"), 100},
                                             {QStringLiteral("class_username"), QStringLiteral("學員姓名"), 100},
                                             {QStringLiteral("class_num"), QStringLiteral("人數"), 48},
                                             {QStringLiteral("class_tel"), QStringLiteral("手機"), 100},
                                             {QStringLiteral("class_area"), QStringLiteral("集合地點"), 120},
                                             {QStringLiteral("class_zip"), QStringLiteral("區號"), 56},
                                             {QStringLiteral("class_add"), QStringLiteral("連絡地址"), 200},
                                             {QStringLiteral("class_mail"), QStringLiteral("E-Mail"), 219},
                                             {QStringLiteral("class_memo"), QStringLiteral("說明"), 218},
                                             {QStringLiteral("class_acct"), QStringLiteral("費用"), 72}});
    finishControls();
}

void Tclasslist2::setActivity(const QString &code)
{
    Edit1->setText(code.trimmed());
    // The code is trimmed for both the box and the name lookup, so the name matches the code the
    // box shows.
    nameBox->setText(scalar(ADOQuery1->database(),
                            QStringLiteral("select class_name from class_m where comp = ? and class_type = ? and "
                                           "class_no = ?"),
                            {session().company, kActivity, code.trimmed()})
                         .toString());
}

void Tclasslist2::browseButtonClick()
{
    Tactrec lookup(this);
    lookup.exec();
    activityPicked(lookup);
}

void Tclasslist2::activityPicked(const Tsbase &lookup)
{
    // A failed name lookup is reported here and not thrown back out of the lookup's hand-back.
    if (const QString number = lookup.pickedNumber(); !number.isEmpty())
        reportFailures(this, [&] { setActivity(number); });
}

void Tclasslist2::runQuery(const QString &code)
{
    const QString comp = session().company;
    // A code is a name, not a pattern: "A_1" is not "AB1".
    ADOQuery2->open(QStringLiteral("select * from class_m where comp = ? and class_type = ? and class_no = ?"),
                    {comp, kActivity, code});
    // An unknown code is refused with a UserError before the member list is reopened; the base
    // query handler reports it and leaves printing disabled.
    if (ADOQuery2->isEmpty())
        throw UserError(QStringLiteral("活動編號 %1 不存在!").arg(code));
    // The name comes from the row just read, so it matches the queried code however the box was
    // filled.
    nameBox->setText(ADOQuery2->text(QStringLiteral("class_name")));
    // This order groups rows for the print by way of taking part, then assembly point, then
    // postcode.
    ADOQuery1->open(QStringLiteral("select * from student_class where comp = ? and class_no = ? and class_type = ? "
                                   "order by class_way, class_area, class_zip, class_userno"),
                    {comp, code, kActivity});
}

ReportData Tclasslist2::reportData() const
{
    ReportData report;
    // Both datasets are copied as they stood after the last query; ADOQuery2 holds the single
    // activity row.
    report.addDataset(QStringLiteral("clist2rep1"), rowsOf(*ADOQuery1));
    report.addDataset(QStringLiteral("clist2rep2"), rowsOf(*ADOQuery2));
    addCompany(report, QStringLiteral("clist2rep7"));
    return report;
}

} // namespace orl
