/*
 * Maintains the partner table custom1, keyed by cus_no, as a list-and-record window with two tabs:
 * a form of the partner's fields and a list of the current company's stock documents that name the
 * partner. The constructor builds the widgets and then calls FormCreate, which binds both grids
 * and connects the buttons, so the buttons must exist before it runs. Each time another record is
 * shown, recordShown empties the document list. queryButtonClick fills stockQuery for the chosen
 * dates, and openDocButtonClick opens the selected document. The list statement and the save and
 * delete checks come from vendorrules.
 */
#include "tcusinput.h"

#include "vendorrules.h"

#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/opendocument.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace orl {

Tcusinput::Tcusinput(QWidget *parent, const ModuleContext &context)
    : Tmaster(parent, context, QStringLiteral("custom1"), QStringLiteral("cus_no"))
{
    setWindowName(QStringLiteral("cusinput"));
    setWindowTitle(QStringLiteral("客戶/廠商資料"));
    title->setText(QStringLiteral("廠商資料管理"));
    // Fits a 1366 x 768 screen below the main window's menu and above its window bar.
    resize(1030, 600);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("廠商列表"));
    // Opens on the same connection as the partner list but with no statement; it stays closed
    // until the first query for a partner.
    stockQuery = new Dataset(Query->database(), QString(), this);

    auto *basic = new QWidget;
    auto *g = new QGridLayout(basic);
    g->setContentsMargins(8, 6, 8, 6);
    g->setVerticalSpacing(4);
    using F = FormField;
    // Six form rows, one brace per grid row. The name and the invoice title span 3 columns, and
    // the address and the e-mail span 5. The creation date is read-only and has a calendar button.
    // The level is a choice of 1 to 4. The address and e-mail fields carry buttons that are
    // fetched below by field name.
    boxes = layoutForm(g, Query,
                       {{{QStringLiteral("編號"), QStringLiteral("cus_no")},
                         {QStringLiteral("建檔日期"),
                          QStringLiteral("cus_date"),
                          F::ReadOnly,
                          1,
                          QStringLiteral("日曆"),
                          {},
                          QStringLiteral("建檔日期日曆")},
                         {QStringLiteral("等級"),
                          QStringLiteral("cus_level"),
                          F::Choice,
                          1,
                          {},
                          {},
                          {},
                          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}}},
                        {{QStringLiteral("名稱"), QStringLiteral("cus_name"), F::Text, 3},
                         {QStringLiteral("連絡人"), QStringLiteral("cus_att")}},
                        {{QStringLiteral("電話1"), QStringLiteral("cus_tel1")},
                         {QStringLiteral("電話2"), QStringLiteral("cus_tel2")},
                         {QStringLiteral("傳真"), QStringLiteral("cus_fax")}},
                        {{QStringLiteral("統編"), QStringLiteral("cus_inv")},
                         {QStringLiteral("發票抬頭"), QStringLiteral("cus_title"), F::Text, 3}},
                        {{QStringLiteral("地址"),
                          QStringLiteral("cus_add"),
                          F::Text,
                          5,
                          QStringLiteral("地址"),
                          {},
                          QStringLiteral("地址精靈")}},
                        {{QStringLiteral("E-Mail"),
                          QStringLiteral("cus_mail"),
                          F::Text,
                          5,
                          QStringLiteral("寄信"),
                          {},
                          QStringLiteral("寄送電子郵件")}}});
    // Only the odd grid columns stretch, so extra width goes to those columns and not to the
    // columns between them.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    // Row 6 lies below the six form rows and takes the spare height, which keeps the form at the
    // top of the tab.
    g->setRowStretch(6, 1);
    dateButton = boxes.button(QStringLiteral("cus_date"));
    addressButton = boxes.button(QStringLiteral("cus_add"));
    mailButton = boxes.button(QStringLiteral("cus_mail"));
    PageControl1->addTab(basic, QStringLiteral("基本資料"));

    auto *docs = new QWidget;
    auto *v = new QVBoxLayout(docs);
    const QueryBar bar = addQueryBar(docs, QStringLiteral("交易"));
    fromDate = bar.from;
    toDate = bar.to;
    queryButton = bar.query;
    openDocButton = bar.openDoc;
    v->addLayout(bar.row);
    stockGrid = new TfrmColorDBGrid(docs);
    stockGrid->setAccessibleName(QStringLiteral("交易單據"));
    v->addWidget(stockGrid);
    PageControl1->addTab(docs, QStringLiteral("交易查詢"));
    // Fixing the tab height leaves the rest of the window to the partner list.
    PageControl1->setFixedHeight(250);

    FormCreate();
}

void Tcusinput::FormCreate()
{
    // The base setup runs first, so the key box, the list and the field defaults below are set on
    // a prepared window.
    Tbase::FormCreate();
    setKeyBox(boxes.edit(QStringLiteral("cus_no")));
    openList(QString(), QString());
    Query->setDisplayLabel(QStringLiteral("cus_no"), QStringLiteral("客戶編號"));
    // The default is a function, so each new record gets the session date at the moment it is
    // inserted, not the date the window opened.
    Query->setFieldDefault(QStringLiteral("cus_date"), [] { return QVariant(Session::today()); });
    Query->setFieldDefault(QStringLiteral("cus_level"), QVariant(QStringLiteral("1")));
    TfrmColorDBGrid1->setDataset(Query, {{QStringLiteral("cus_no"), QStringLiteral("編號"), 90},
                                         {QStringLiteral("cus_date"), QStringLiteral("建檔日期"), 85},
                                         {QStringLiteral("cus_name"), QStringLiteral("名稱"), 150},
                                         {QStringLiteral("cus_tel1"), QStringLiteral("聯絡電話1"), 95},
                                         {QStringLiteral("cus_tel2"), QStringLiteral("聯絡電話2"), 95},
                                         {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 95},
                                         {QStringLiteral("cus_att"), QStringLiteral("連絡人"), 70},
                                         {QStringLiteral("cus_add"), QStringLiteral("地址"), 190},
                                         {QStringLiteral("cus_inv"), QStringLiteral("統一編號"), 80}});
    stockGrid->setDataset(stockQuery, {{QStringLiteral("stock_type"), QStringLiteral("類別"), 70},
                                       {QStringLiteral("stock_date"), QStringLiteral("日期"), 90},
                                       {QStringLiteral("stock_no"), QStringLiteral("單號"), 110},
                                       {QStringLiteral("stock_sum"), QStringLiteral("小計"), 80},
                                       {QStringLiteral("stock_option"), QStringLiteral("費用"), 70},
                                       {QStringLiteral("stock_text"), QStringLiteral("稅別"), 60},
                                       {QStringLiteral("stock_total"), QStringLiteral("總計"), 80},
                                       {QStringLiteral("stock_invtype"), QStringLiteral("發票類別"), 80},
                                       {QStringLiteral("stock_ar"), QStringLiteral("未結帳款"), 80},
                                       {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 80}});
    // Index 9 is stock_store, the last entry in the list above; the column stays in the dataset
    // but is not shown.
    stockGrid->setColumnHidden(9, true);

    connect(dateButton, &QPushButton::clicked, this, [this] { showCalendar(dateButton, QStringLiteral("cus_date")); });
    connect(addressButton, &QPushButton::clicked, this, &Tcusinput::addressButtonClick);
    connect(mailButton, &QPushButton::clicked, this, &Tcusinput::mailButtonClick);
    connect(queryButton, &QPushButton::clicked, this, &Tcusinput::queryButtonClick);
    connect(openDocButton, &QPushButton::clicked, this, &Tcusinput::openDocButtonClick);
    installKeyPreview(PageControl1);
    // Starts from an empty document list with its open button off, as for any newly shown record.
    recordShown();
    CheckBtnState();
}

QString Tcusinput::listSql(const QString &search, QVariantList &values) const
{
    // Fills values with the parameters the returned statement binds to, for the given search text.
    return vendorrules::listSql(search, values);
}

std::optional<QString> Tcusinput::saveRefusal(const QSqlDatabase &db, bool isNew) const
{
    // Adds the current record's key, which the vendor rule needs and the caller does not pass.
    return vendorrules::saveRefusal(db, key(), isNew);
}

std::optional<QString> Tcusinput::deleteRefusal(const QSqlDatabase &db, const QString &number) const
{
    return vendorrules::deleteRefusal(db, number);
}

void Tcusinput::recordShown()
{
    // The documents belong to the previously shown partner. Closing them, and disabling the open
    // button until a new query succeeds, keeps another partner's document from being opened.
    stockQuery->close();
    openDocButton->setEnabled(false);
}

void Tcusinput::CheckBtnState()
{
    Tmaster::CheckBtnState();
    // Every button set here needs a current partner. The open-document button is left alone here;
    // recordShown and queryButtonClick control it.
    const bool hasRow = !Query->isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{dateButton, mailButton, queryButton})
        w->setEnabled(hasRow);
    // Stays disabled on a host that supplies no address picker, even when a record is shown.
    addressButton->setEnabled(hasRow && bool(shellServices().pickAddress));
}

void Tcusinput::addressButtonClick()
{
    const auto &pick = shellServices().pickAddress;
    // Checks again because the picker or the current row can change between the enable check and
    // the click.
    if (!pick || Query->isEmpty())
        return;
    const AddressPick address = pick(this);
    // An empty result means nothing was picked, so the field keeps its value.
    if (address.address.isEmpty())
        return;
    // Any failure while writing the field is shown to the operator and not thrown further. The
    // button states are then refreshed for the record as it is now.
    reportFailures(this, [&] { Query->setValue(QStringLiteral("cus_add"), address.address); });
    CheckBtnState();
}

void Tcusinput::mailButtonClick()
{
    openMail(Query->text(QStringLiteral("cus_mail")));
}

void Tcusinput::queryButtonClick()
{
    if (Query->isEmpty())
        return;
    QVariantList values;
    // Limited to the session's company, the current partner's key and the two dates as entered.
    // documentsSql fills values with the parameters to bind.
    const QString sql =
        vendorrules::documentsSql(session().company, key(), fromDate->dateText(), toDate->dateText(), values);
    // The open button is enabled only when the query opened. After a failure it stays disabled
    // from recordShown.
    if (openReporting(this, *stockQuery, sql, values))
        openDocButton->setEnabled(true);
}

void Tcusinput::openDocButtonClick()
{
    if (stockQuery->isEmpty())
        return;
    // Type and number are taken from the selected document row; the type tells openStockDocument
    // which kind of document to open.
    const QString type = stockQuery->text(QStringLiteral("stock_type"));
    openStockDocument(this, type, stockQuery->text(QStringLiteral("stock_no")));
}

} // namespace orl
