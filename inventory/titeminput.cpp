/*
 * Maintains product records in the "item" table, keyed by item_no, on top of Tmaster's list, save
 * and delete handling. The window has three tabs: the editable product form with its picture, a
 * query of the product's movements in the company's documents, and its stock per company and
 * warehouse. Checks, price filling, SQL texts and the picture fit all come from inventoryrules, so
 * this class mainly joins widgets to those rules. The constructor builds the pages and then
 * FormCreate binds the grids and buttons and shows the first record. After that, recordShown runs
 * on each record change, and stock_item changes saved elsewhere reread the stock tab.
 */
#include "titeminput.h"

#include "inventoryrules.h"

#include "framework/datachanges.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/opendocument.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include "core/session.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace orl {

namespace {

// Side, in pixels, of the square that pictures are fitted into. The frame around it is 4 pixels
// larger, leaving a 2-pixel margin on each side, which is why showPicture shifts the image by (2,
// 2).
const int kPictureBox = 166;

} // namespace

Titeminput::Titeminput(QWidget *parent, const ModuleContext &context)
    : Tmaster(parent, context, QStringLiteral("item"), QStringLiteral("item_no"))
{
    setWindowName(QStringLiteral("iteminput"));
    setWindowTitle(QStringLiteral("產品資料"));
    title->setText(QStringLiteral("產品資料管理"));
    // Fits a 1366 x 768 screen below the main window's menu and above its window bar.
    resize(1030, 600);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("產品列表"));
    // Both report datasets share the product query's connection and start without SQL.
    // queryButtonClick opens the first and refreshStock the second.
    stockQuery = new Dataset(Query->database(), QString(), this);
    stockQuery2 = new Dataset(Query->database(), QString(), this);

    PageControl1->addTab(buildProductPage(), QStringLiteral("產品資料"));

    auto *moves = new QWidget;
    auto *v = new QVBoxLayout(moves);
    const QueryBar bar = addQueryBar(moves, QStringLiteral("交易"));
    fromDate = bar.from;
    toDate = bar.to;
    queryButton = bar.query;
    openDocButton = bar.openDoc;
    kindBox = new QComboBox(moves);
    kindBox->addItems({QStringLiteral("全部"), QStringLiteral("銷貨"), QStringLiteral("進貨")});
    kindBox->setAccessibleName(QStringLiteral("類別"));
    // The kind filter goes into the query bar's own row at positions 6 and 7, caption first, so it
    // sits among the bar's widgets rather than after them.
    bar.row->insertWidget(6, captionFor(QStringLiteral("類別"), kindBox, moves));
    bar.row->insertWidget(7, kindBox);
    v->addLayout(bar.row);
    stockGrid = new TfrmColorDBGrid(moves);
    stockGrid->setAccessibleName(QStringLiteral("交易明細"));
    v->addWidget(stockGrid);
    PageControl1->addTab(moves, QStringLiteral("交易查詢"));

    auto *stock = new QWidget;
    auto *sv = new QVBoxLayout(stock);
    stockGrid2 = new TfrmColorDBGrid(stock);
    stockGrid2->setAccessibleName(QStringLiteral("庫存"));
    sv->addWidget(stockGrid2);
    PageControl1->addTab(stock, QStringLiteral("庫存查詢"));
    PageControl1->setFixedHeight(270);

    // FormCreate runs last because it binds grids to, and connects, the widgets created above.
    FormCreate();
}

QWidget *Titeminput::buildProductPage()
{
    auto *page = new QWidget;
    auto *h = new QHBoxLayout(page);
    h->setContentsMargins(8, 6, 8, 6);
    auto *g = new QGridLayout;
    g->setVerticalSpacing(4);
    using F = FormField;
    // Each inner list is one form row, and the fourth item of a field is its column span. A
    // caption in the fifth item adds a button beside the field, which boxes.button returns below
    // by field name.
    boxes = layoutForm(
        g, Query,
        {{{QStringLiteral("產品編號"), QStringLiteral("item_no"), F::Text, 3, QStringLiteral("計算條碼檢查碼")}},
         {{QStringLiteral("產品名稱"), QStringLiteral("item_name"), F::Text, 3}},
         {{QStringLiteral("產品大類"), QStringLiteral("item_cat"), F::Catlog, 1, {}, {}, {}, {QStringLiteral("TC")}},
          {QStringLiteral("品牌"), QStringLiteral("item_label"), F::Catlog, 1, {}, {}, {}, {QStringLiteral("L")}}},
         {{QStringLiteral("單位"), QStringLiteral("item_ps"), F::Catlog, 1, {}, {}, {}, {QStringLiteral("P")}},
          {QStringLiteral("成本"), QStringLiteral("item_cost")}},
         {{QStringLiteral("定價"), QStringLiteral("item_p0"), F::Amount},
          {QStringLiteral("優惠價1"), QStringLiteral("item_p1"), F::Amount}},
         {{QStringLiteral("優惠價2"), QStringLiteral("item_p2"), F::Amount},
          {QStringLiteral("優惠價3"), QStringLiteral("item_p3"), F::Amount}},
         {{QStringLiteral("優惠價4"), QStringLiteral("item_p4"), F::Amount},
          {QStringLiteral("特價"), QStringLiteral("item_pt"), F::Amount}},
         {{QStringLiteral("特價否"),
           QStringLiteral("item_pts"),
           F::Combo,
           1,
           {},
           {},
           {},
           {QStringLiteral("是"), QStringLiteral("否")}},
          {QStringLiteral("圖檔"),
           QStringLiteral("item_pic"),
           F::Text,
           1,
           QStringLiteral("瀏覽"),
           {},
           QStringLiteral("瀏覽圖檔")}}});
    checkDigitButton = boxes.button(QStringLiteral("item_no"));
    browseButton = boxes.button(QStringLiteral("item_pic"));
    // The red notes take the rows after the form and span columns 1 to 3. The stretch row after
    // them keeps the form at the top of the page.
    int row = g->rowCount();
    for (const QString &note :
         {QStringLiteral("使用計算檢查碼功能時需要輸入12碼數字"), QStringLiteral("此功能僅支援 ENN13 碼格式")}) {
        auto *label = new QLabel(note, page);
        label->setStyleSheet(QStringLiteral("color: red;"));
        g->addWidget(label, row++, 1, 1, 3);
    }
    g->setRowStretch(row, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    h->addLayout(g, 1);

    // The picture box: its text shows through when there is no picture to show.
    auto *panel = new QFrame(page);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedSize(kPictureBox + 4, kPictureBox + 4);
    // noPicture fills the whole frame, and Image1 is created after it, so a shown image lies on
    // top of the text; hiding Image1 lets the text show through.
    noPicture = new QLabel(panel);
    noPicture->setAlignment(Qt::AlignCenter);
    noPicture->setGeometry(0, 0, kPictureBox + 4, kPictureBox + 4);
    Image1 = new QLabel(panel);
    Image1->setAccessibleName(QStringLiteral("產品圖片"));
    Image1->setScaledContents(true);
    Image1->hide();
    auto *pv = new QVBoxLayout;
    pv->addWidget(panel);
    pv->addStretch();
    h->addLayout(pv);
    return page;
}

void Titeminput::FormCreate()
{
    Tbase::FormCreate();
    setKeyBox(boxes.edit(QStringLiteral("item_no")));
    openList(QString(), QString());
    Query->setDisplayLabel(QStringLiteral("item_no"), QStringLiteral("產品編號"));
    TfrmColorDBGrid1->setDataset(Query, {{QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                                         {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
                                         {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
                                         {QStringLiteral("item_label"), QStringLiteral("品牌"), 70},
                                         {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
                                         {QStringLiteral("item_cost"), QStringLiteral("成本"), 60},
                                         {QStringLiteral("item_p0"), QStringLiteral("定價"), 60},
                                         {QStringLiteral("item_p1"), QStringLiteral("優惠價1"), 60},
                                         {QStringLiteral("item_p2"), QStringLiteral("優惠價2"), 60},
                                         {QStringLiteral("item_p3"), QStringLiteral("優惠價3"), 60},
                                         {QStringLiteral("item_p4"), QStringLiteral("優惠價4"), 60},
                                         {QStringLiteral("item_pt"), QStringLiteral("特價"), 60},
                                         {QStringLiteral("item_pts"), QStringLiteral("特價否"), 55}});
    stockGrid->setDataset(stockQuery, {{QStringLiteral("stock_type"), QStringLiteral("類別"), 80},
                                       {QStringLiteral("stock_date"), QStringLiteral("日期"), 90},
                                       {QStringLiteral("stock_no"), QStringLiteral("單號"), 110},
                                       {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 80},
                                       {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
                                       {QStringLiteral("item_dis"), QStringLiteral("折數"), 60},
                                       {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
                                       {QStringLiteral("item_s"), QStringLiteral("小計"), 80}});
    stockGrid2->setDataset(stockQuery2, {{QStringLiteral("comp"), QStringLiteral("公司"), 140},
                                         {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 120},
                                         {QStringLiteral("stock_num"), QStringLiteral("數量"), 80}});

    connect(checkDigitButton, &QPushButton::clicked, this, &Titeminput::checkDigitButtonClick);
    connect(browseButton, &QPushButton::clicked, this, &Titeminput::browseButtonClick);
    connect(queryButton, &QPushButton::clicked, this, &Titeminput::queryButtonClick);
    connect(openDocButton, &QPushButton::clicked, this, &Titeminput::Button5Click);
    installKeyPreview(PageControl1);
    // Stock moved by a document saved in another window shows at once.
    watchChanges(this, {QStringLiteral("stock_item")}, [this](const DataChange &change) {
        // The refresh is skipped with no row, and while a new product is being created since it
        // has no stock yet. It is also skipped for changes that don't touch the shown product's
        // key.
        if (!Query->isEmpty() && !isCreating() && change.touches(key()))
            refreshStock();
    });
    // Both run once here so the first record's picture, stock tab and buttons are set before any
    // record change calls them again.
    recordShown();
    CheckBtnState();
}

// Collects every field of the current row by name, or returns an empty map when the query has no
// row. This map is what inventoryrules checks and fills.
QVariantMap Titeminput::currentRow() const
{
    QVariantMap row;
    if (!Query->isEmpty())
        for (const QString &field : Query->fieldNames())
            row.insert(field, Query->value(field));
    return row;
}

QString Titeminput::listSql(const QString &search, QVariantList &values) const
{
    return inventoryrules::listSql(search, values);
}

std::optional<QString> Titeminput::saveRefusal(const QSqlDatabase &db, bool isNew) const
{
    return inventoryrules::saveRefusal(db, currentRow(), isNew);
}

// Before saving, the prices inventoryrules derives from the row are written back; only the fields
// in the returned map change.
void Titeminput::completeRow()
{
    const QVariantMap filled = inventoryrules::filledPrices(currentRow());
    for (auto it = filled.begin(); it != filled.end(); ++it)
        Query->setValue(it.key(), it.value());
}

std::optional<QString> Titeminput::deleteRefusal(const QSqlDatabase &db, const QString &number) const
{
    return inventoryrules::deleteRefusal(db, number);
}

// Printing is offered only when the shell provides the product label service, the same one
// toolbarsbprintClick opens.
bool Titeminput::canPrint() const
{
    return bool(shellServices().productLabels);
}

// The movement grid is closed and its open-document button disabled because those rows belong to
// the previous product. The stock grid is reread for a saved product and closed when there is none
// or while creating.
void Titeminput::recordShown()
{
    showPicture();
    stockQuery->close();
    openDocButton->setEnabled(false);
    if (Query->isEmpty() || isCreating())
        stockQuery2->close();
    else
        refreshStock();
}

void Titeminput::refreshStock()
{
    QVariantList values;
    const QString sql = inventoryrules::stockSql(key(), values);
    openReporting(this, *stockQuery2, sql, values);
}

// The check digit button works only while creating, when item_no is typed. Browsing a picture
// needs a row, and the movement query needs a saved one.
void Titeminput::CheckBtnState()
{
    Tmaster::CheckBtnState();
    const bool hasRow = !Query->isEmpty();
    checkDigitButton->setEnabled(isCreating());
    browseButton->setEnabled(hasRow);
    queryButton->setEnabled(hasRow && !isCreating());
}

void Titeminput::showPicture()
{
    // With no row the path stays empty and no load is tried, so the null pixmap takes the
    // no-picture branch, as does a file that fails to load.
    const QString path = Query->isEmpty() ? QString() : picturePath(Query->text(QStringLiteral("item_pic")));
    QPixmap pix;
    if (!path.isEmpty())
        pix.load(path);
    if (pix.isNull()) {
        Image1->clear();
        Image1->hide();
        noPicture->setText(QStringLiteral("無法顯示圖片"));
        return;
    }
    noPicture->clear();
    const QRect fit = inventoryrules::pictureFit(pix.size(), kPictureBox);
    Image1->setGeometry(fit.translated(2, 2));
    Image1->setPixmap(pix);
    Image1->show();
}

// On NotDigits an error is shown and focus returns to the box. On Completed, the number with its
// check digit replaces item_no. Any other outcome leaves the row unchanged.
void Titeminput::checkDigitButtonClick()
{
    QLineEdit *box = boxes.edit(QStringLiteral("item_no"));
    const auto result = inventoryrules::withCheckDigit(box->text());
    if (result.outcome == inventoryrules::CheckDigit::NotDigits) {
        dialogs().message(this, applicationTitle(), QStringLiteral("\n\r條碼輸入有誤!請重新檢查資料是否正確!"),
                          MsgIcon::Error);
        box->setFocus();
        return;
    }
    if (result.outcome == inventoryrules::CheckDigit::Completed)
        reportFailures(this, [&] { Query->setValue(QStringLiteral("item_no"), result.number); });
}

void Titeminput::browseButtonClick()
{
    if (Query->isEmpty())
        return;
    // Stops if the dialog gives no name or writing item_pic fails. Only a written name reloads the
    // picture and the buttons.
    const auto name = browsePicture(this, QStringLiteral("瀏覽"));
    if (!name || !reportFailures(this, [&] { Query->setValue(QStringLiteral("item_pic"), *name); }))
        return;
    showPicture();
    CheckBtnState();
}

void Titeminput::queryButtonClick()
{
    if (Query->isEmpty() || isCreating())
        return;
    QVariantList values;
    // The query uses the session's company, the shown product, the kind chosen in kindBox and the
    // two date texts. The open-document button is enabled only when the query opens.
    const QString sql = inventoryrules::movementSql(session().company, key(), kindBox->currentText(),
                                                    fromDate->dateText(), toDate->dateText(), values);
    if (openReporting(this, *stockQuery, sql, values))
        openDocButton->setEnabled(true);
}

// Opens the document of the selected movement row by its type and number; with no rows it does
// nothing.
void Titeminput::Button5Click()
{
    if (stockQuery->isEmpty())
        return;
    openStockDocument(this, stockQuery->text(QStringLiteral("stock_type")),
                      stockQuery->text(QStringLiteral("stock_no")));
}

void Titeminput::toolbarsbprintClick()
{
    // Opens the label service when present, then refreshes the shell's bar if that service exists
    // too.
    if (const auto &open = shellServices().productLabels) {
        open(this);
        if (const auto &refresh = shellServices().refreshBar)
            refresh();
    }
}

} // namespace orl
