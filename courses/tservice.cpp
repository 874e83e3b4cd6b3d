/*
 * Builds the course enrolment window on the shared service window: a header dataset, a lines
 * dataset shown in a grid, and a button that opens a multi-select course and activity lookup. Line
 * defaults are lambdas that read the header each time a line is made. A fee edited on the current
 * line passes through courses::enrolmentFee, and m_rounding keeps the writes of lineChanged and
 * classesPicked from re-entering it. Picked courses are appended once per type and code, then
 * totals are recomputed. The print gathers stored rows and paid sums into report data.
 */
#include "tservice.h"

#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/courses.h"
#include "core/session.h"
#include "report/reportpreview.h"
#include "report/reportsource.h"

#include <QPushButton>
#include <QSet>

namespace orl {

namespace {

// Only the fee column, the fourth, stays editable; type, code and name come from the picked
// course.
DocumentSpec enrolmentSpec()
{
    DocumentSpec s;
    s.windowName = QStringLiteral("service");
    s.title = QStringLiteral("課程報名");
    s.lineColumns = {{QStringLiteral("class_type"), QStringLiteral("類別"), 70},
                     {QStringLiteral("class_no"), QStringLiteral("課程編號"), 120},
                     {QStringLiteral("class_name"), QStringLiteral("課程名稱"), 288},
                     {QStringLiteral("class_p"), QStringLiteral("費用"), 100}};
    for (int c = 0; c < 3; ++c)
        s.lineColumns[size_t(c)].readOnly = true;
    return s;
}

// Type and code are trimmed and joined by a NUL character, so type "A" with code "B1" and type
// "AB" with code "1" give different keys.
QString lineKey(const QVariant &type, const QVariant &code)
{
    return type.toString().trimmed() + QChar(0) + code.toString().trimmed();
}

} // namespace

// The header, lines and grid pointers are taken from the base once it is built, and FormCreate
// runs only after the button and the row-change signal are connected.
Tservice::Tservice(QWidget *parent, const ModuleContext &context)
    : ServiceWindow(enrolmentSpec(), enrolmentKind(), QStringLiteral("服務明細"), parent, context)
    , serviceQuery(header())
    , classQuery(lines())
    , TfrmColorDBGrid1(linesGrid())
{
    resize(1040, 680);
    connect(Button6, &QPushButton::clicked, this, &Tservice::Button6Click);
    connect(classQuery, &Dataset::rowChanged, this, &Tservice::lineChanged);
    FormCreate();
}

void Tservice::setDefaults()
{
    ServiceWindow::setDefaults();
    // A line starts with the document's date, member and remark; the member is set again at save.
    const auto fromHeader = [this](const char *field) {
        return [this, field] { return serviceQuery->value(QLatin1String(field)); };
    };
    classQuery->setFieldDefault(QStringLiteral("class_date"), fromHeader("ser_date"));
    classQuery->setFieldDefault(QStringLiteral("class_userno"), fromHeader("ser_ip"));
    classQuery->setFieldDefault(QStringLiteral("class_username"), fromHeader("ser_name"));
    // The telephone is looked up by the trimmed member number within the session's company.
    classQuery->setFieldDefault(QStringLiteral("class_tel"), [this] {
        return memberMobile(serviceQuery->database(), session().company,
                            serviceQuery->text(QStringLiteral("ser_ip")).trimmed());
    });
    classQuery->setFieldDefault(QStringLiteral("class_mail"), fromHeader("ser_mail"));
    classQuery->setFieldDefault(QStringLiteral("class_memo"), fromHeader("ser_memo"));
    classQuery->setDisplayLabel(QStringLiteral("class_p"), QStringLiteral("費用"));
}

void Tservice::lineChanged(int row)
{
    // Only the current row while it is being edited is handled; m_rounding drops the rowChanged
    // raised by this method's own setValue and by the lines classesPicked appends.
    if (m_rounding || row < 0 || row != classQuery->recNo() || !classQuery->isEditing())
        return;
    // A typed fee is kept as a whole number.
    m_rounding = true;
    reportFailures(this, [&] {
        const QVariant typed = classQuery->value(QStringLiteral("class_p"));
        const QVariant fee = courses::enrolmentFee(typed);
        // The fee is written back only when null-ness or the numeric value differs, so an
        // unchanged fee leaves the row untouched.
        if (fee.isNull() != typed.isNull() || (!fee.isNull() && fee.toDouble() != typed.toDouble()))
            classQuery->setValue(QStringLiteral("class_p"), fee);
    });
    m_rounding = false;
}

void Tservice::Button6Click()
{
    // Nothing is picked without a header record, since the line defaults are read from it.
    if (serviceQuery->isEmpty())
        return;
    // The lookup is modal; whatever it holds after exec goes to classesPicked, which returns early
    // on an empty pick.
    Tshclass2 lookup(this);
    lookup.exec();
    classesPicked(lookup);
}

void Tservice::classesPicked(const Tsbase &lookup)
{
    const std::vector<QVariantMap> rows = lookup.pickedRows();
    if (rows.empty())
        return;
    m_rounding = true;
    reportFailures(this, [&] {
        // A line still being edited is posted first, so its type and code are counted among the
        // listed ones.
        if (classQuery->isEditing())
            classQuery->post();
        // A course or activity already on the document is not taken twice.
        QSet<QString> listed;
        const int type = classQuery->fieldIndex(QStringLiteral("class_type"));
        const int code = classQuery->fieldIndex(QStringLiteral("class_no"));
        for (int row = 0; row < classQuery->recordCount(); ++row)
            listed.insert(lineKey(classQuery->valueAt(row, type), classQuery->valueAt(row, code)));
        for (const QVariantMap &r : rows) {
            const QVariant kind = r.value(QStringLiteral("class_type"));
            const QString key = lineKey(kind, r.value(QStringLiteral("class_no")));
            if (listed.contains(key))
                continue;
            // Adding the key here also skips a course picked twice in the same lookup.
            listed.insert(key);
            classQuery->append();
            classQuery->setValue(QStringLiteral("class_type"), kind);
            classQuery->setValue(QStringLiteral("class_no"), r.value(QStringLiteral("class_no")));
            classQuery->setValue(QStringLiteral("class_name"), r.value(QStringLiteral("class_name")));
            // The fee comes from the course's class_mon1 through the same enrolmentFee as a typed
            // fee.
            classQuery->setValue(QStringLiteral("class_p"),
                                 courses::enrolmentFee(r.value(QStringLiteral("class_mon1"))));
            // The participant report counts the persons of an activity line.
            if (kind.toString() == QString::fromUtf8(courses::kActivityType))
                classQuery->setValue(QStringLiteral("class_num"), 1);
            // Each line is posted before the next append.
            classQuery->post();
        }
    });
    m_rounding = false;
    // Totals are recomputed once, after every picked line is in and the flag is cleared.
    recompute();
}

ReportData Tservice::serviceReportData(const QString &serNo) const
{
    ReportData report;
    // readServicePrint calls back once per part; each part becomes a dataset named "service1" plus
    // that part, and the returned sums become the report variables.
    const ServicePaid paid = readServicePrint(
        serviceQuery->database(), session().company, kind(), serNo, [&](const QString &part, QSqlQuery &rows) {
            report.addDataset(QStringLiteral("service1") + part, RowListSource::fromQuery(rows));
        });
    report.setVariable(QStringLiteral("par_mon"), paid.prepaid);
    report.setVariable(QStringLiteral("ser_num"), paid.received);
    return report;
}

void Tservice::toolbarsbprintClick()
{
    // The stored document under the current number is printed, not the unsaved window contents.
    reportFailures(this, [&] { showReport(this, QStringLiteral("service1.fr3"), serviceReportData(number())); });
}

} // namespace orl
