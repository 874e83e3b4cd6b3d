/*
 * A read-only statistics window that lists the charges of one class per period. The course lookup
 * picks a class, and setClass then fills the period combo with that class's periods. runQuery
 * requires a class and opens the charge query, where a blank period means every period. queried
 * then renames the eight amount columns from the first row's item names and hides any column that
 * has no name.
 */
#include "tacctlist4.h"

#include "framework/formkit.h"
#include "framework/lookups.h"
#include "framework/reporting.h"

#include "core/sqldialect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orl {

namespace {

// This is the number of amount columns class_mon1…class_mon8, and each one is captioned from
// class_item1…class_item8 of the result.
const int kItems = 8;

} // namespace

Tacctlist4::Tacctlist4(QWidget *parent, const ModuleContext &context)
    : TStatList(parent, context, Options{961, false})
{
    setWindowName(QStringLiteral("acctlist4"));
    setWindowTitle(QStringLiteral("課程收費"));
    title->setText(QStringLiteral("課程收費統計"));
    QHBoxLayout *row = firstRow();
    classButton = addButton(row, QStringLiteral("選取班別"));
    Edit3 = new QLineEdit(body);
    Edit4 = new QLineEdit(body);
    Edit3->setAccessibleName(QStringLiteral("班別代號"));
    Edit4->setAccessibleName(QStringLiteral("班別名稱"));
    Edit3->setFixedWidth(100);
    Edit4->setFixedWidth(200);
    for (QLineEdit *box : {Edit3, Edit4}) {
        box->setReadOnly(true);
        row->addWidget(box);
    }
    ComboBox1 = new QComboBox(body);
    ComboBox1->setEditable(true);
    ComboBox1->setAccessibleName(QStringLiteral("指定期別"));
    ComboBox1->setFixedWidth(80);
    ComboBox1->addItems(stats::monthPeriods());
    // With no selection and empty text, an untouched combo queries every period.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    row->addWidget(captionFor(QStringLiteral("指定期別"), ComboBox1, body));
    row->addWidget(ComboBox1);
    Label3 = new QLabel(QStringLiteral("不指定期別代表查詢全部"), body);
    row->addWidget(Label3);
    row->addWidget(queryButton);
    connect(classButton, &QPushButton::clicked, this, &Tacctlist4::classButtonClick);
    // Because it is built with no captions, every amount column stays hidden until a query names
    // it.
    setAmountColumns({});
    finishControls();
}

void Tacctlist4::setAmountColumns(const QStringList &captions)
{
    m_captions = captions;
    std::vector<GridColumn> cols{{QStringLiteral("class_day"), QStringLiteral("日期起訖"), 170},
                                 {QStringLiteral("class_velta"), QStringLiteral("期別"), 40},
                                 {QStringLiteral("class_username"), QStringLiteral("學生姓名"), 78}};
    for (int i = 1; i <= kItems; ++i) {
        GridColumn c{QStringLiteral("class_mon%1").arg(i), captions.value(i - 1), 70};
        // A column is hidden when its caption is empty, which includes any column past the end of
        // the captions list.
        c.visible = !captions.value(i - 1).isEmpty();
        cols.push_back(c);
    }
    cols.push_back({QStringLiteral("class_acct"), QStringLiteral("總金額"), 80});
    cols.push_back({QStringLiteral("class_re"), QStringLiteral("已收金額"), 80});
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("課程收費"));
    TfrmColorDBGrid1->setDataset(ADOQuery1, cols);
    TfrmColorDBGrid1->setReadOnly(true);
}

QString Tacctlist4::amountCaption(int item) const
{
    // item is 1-based, and value() returns an empty string for an index outside the range, such as
    // 0 or 9.
    return m_captions.value(item - 1);
}

void Tacctlist4::classButtonClick()
{
    Tclassrec lookup(this);
    lookup.exec();
    coursePicked(lookup);
}

void Tacctlist4::coursePicked(const Tsbase &lookup)
{
    const QString number = lookup.pickedNumber();
    // An empty number means nothing was picked, and the class already shown is left as it is.
    if (!number.isEmpty())
        setClass(number, lookup.currentRow().value(QStringLiteral("class_name")).toString());
}

void Tacctlist4::setClass(const QString &number, const QString &name)
{
    Edit3->setText(number);
    Edit4->setText(name);
    // The edits are set before the periods are loaded, so they show the new class even when the
    // lookup inside reportFailures fails.
    reportFailures(this, [&] {
        const stats::Statement s = stats::classPeriods(session().company, number);
        QSqlQuery q = exec(ADOQuery1->database(), s.sql, s.values);
        QStringList periods;
        while (q.next())
            periods << q.value(0).toString();
        // The old periods are replaced and the selection is cleared, so a period of the previous
        // class can't be queried.
        ComboBox1->clear();
        ComboBox1->addItems(periods);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    });
}

void Tacctlist4::runQuery()
{
    const QString classNo = Edit3->text().trimmed();
    // Without a class, the UserError stops the run before any query is made.
    if (classNo.isEmpty())
        throw UserError(QStringLiteral("請先選取班別!"));
    const stats::Statement s = stats::classCharges(session().company, classNo, ComboBox1->currentText().trimmed());
    ADOQuery1->open(s.sql, s.values);
}

void Tacctlist4::queried()
{
    QStringList captions;
    // Captions are read from row 0 only, so an empty result gives eight empty captions and hides
    // every amount column.
    for (int i = 1; i <= kItems; ++i)
        captions << (ADOQuery1->isEmpty()
                         ? QString()
                         : ADOQuery1->valueAt(0, ADOQuery1->fieldIndex(QStringLiteral("class_item%1").arg(i)))
                               .toString()
                               .trimmed());
    setAmountColumns(captions);
}

} // namespace orl
