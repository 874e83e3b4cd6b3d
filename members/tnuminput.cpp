/*
 * Builds and drives a member maintenance window: a member list at the top, and tabbed pages below
 * that show and edit the selected member and the records linked to it. Query1 feeds the list.
 * Moving its cursor calls memberScroll, which reloads the one member into ADOQuery1 by row id and
 * reopens the visit, class and activity datasets by that member's number, each filtered by the
 * session's company. The basic page's boxes and the editable visit grid write into ADOQuery1 and
 * cushisQuery, which a save posts and applies in one call. The m_creating and m_reopening flags
 * stop list cursor moves from reloading the member while a new one is entered or the list is
 * reopened.
 */
#include "tnuminput.h"

#include "memberrules.h"
#include "members.h"

#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"
#include "framework/uifonts.h"

#include "core/datamodule.h"
#include "core/referencedata.h"
#include "core/sqldialect.h"
#include "core/usererror.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

namespace orl {

namespace {

// Left edge in pixels shared by the list, the pages and the import panel when resizeEvent lays
// them out.
const int kLeft = 22;
// The pages hold the basic data's ten rows; the list takes the rest of the window's height.
const int kPagesHeight = 336;
// The list never gets shorter than this; on a short window resizeEvent pushes the pages down
// instead of squeezing the list away.
const int kListMinHeight = 110;

// The session's company: every query here filters by it, and new members and visits take it as
// their default.
QString company()
{
    return session().company;
}

// Creates a 9-point button. The accessible name falls back to the caption, so buttons with
// repeated captions such as 日曆 or 地址 pass a distinct name.
QPushButton *memberButton(const QString &caption, QWidget *parent, const QString &accessible = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(accessible.isEmpty() ? caption : accessible);
    b->setFont(uiFont(9));
    return b;
}

} // namespace

// Creates the datasets and widgets, then calls FormCreate to bind data and connect signals. All
// eight datasets share one connection.
Tnuminput::Tnuminput(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("numinput"));
    setWindowTitle(QStringLiteral("會員資料管理"));
    title->setText(QStringLiteral("會員資料管理"));
    // Fits a 1366 x 768 screen below the main window's menu and above its window bar.
    resize(1030, 600);

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    Query1 = new Dataset(db, QString(), this);
    // Only ADOQuery1 and cushisQuery are given table names; they are the two datasets that
    // toolbarsbpostClick posts and applies.
    ADOQuery1 = new Dataset(db, QStringLiteral("custom"), this);
    cushisQuery = new Dataset(db, QStringLiteral("cushis"), this);
    classQuery = new Dataset(db, QString(), this);
    activeQuery = new Dataset(db, QString(), this);
    serviceQuery = new Dataset(db, QString(), this);
    feeQuery = new Dataset(db, QString(), this);
    downQuery = new Dataset(db, QString(), this);

    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("會員列表"));
    importButton = memberButton(QStringLiteral("匯入 EXCEL"), body);
    exportButton = memberButton(QStringLiteral("匯出 EXCEL"), body);

    PageControl1 = new QTabWidget(body);
    PageControl1->setFont(uiFont(10));
    auto *basic = new QWidget;
    buildBasicPage(basic);
    PageControl1->addTab(basic, QStringLiteral("基本資料"));

    // Phone visits: period, query, add, delete and the editable grid.
    QWidget *his =
        buildPeriodPage(QStringLiteral("電訪紀錄"), hisFrom, hisTo, hisQueryButton, hisGrid, QStringLiteral("電訪"));
    // buildPeriodPage makes the button bar the first item of the page's layout and ends it with a
    // stretch. Inserting at count() - 1 therefore puts each extra button after the query button
    // and before the stretch.
    auto *hisBar = qobject_cast<QHBoxLayout *>(his->layout()->itemAt(0)->layout());
    hisAddButton = memberButton(QStringLiteral("新增"), his, QStringLiteral("新增電訪"));
    hisDeleteButton = memberButton(QStringLiteral("刪除"), his, QStringLiteral("刪除電訪"));
    hisDateButton = memberButton(QStringLiteral("電訪日期日曆"), his);
    hisBar->insertWidget(hisBar->count() - 1, hisAddButton);
    hisBar->insertWidget(hisBar->count() - 1, hisDeleteButton);
    hisBar->insertWidget(hisBar->count() - 1, hisDateButton);
    PageControl1->addTab(his, QStringLiteral("電訪紀錄"));

    // Adds a page that holds only a grid, topped by a query button when a pointer to receive it is
    // given; the class and activity pages pass null and get no bar.
    auto listPage = [this](const QString &name, TfrmColorDBGrid *&grid, QPushButton **query) {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        if (query) {
            auto *bar = new QHBoxLayout;
            *query = memberButton(QStringLiteral("查詢"), page, name + QStringLiteral("查詢"));
            bar->addWidget(*query);
            bar->addStretch();
            v->addLayout(bar);
        }
        grid = new TfrmColorDBGrid(page);
        grid->setAccessibleName(name);
        v->addWidget(grid);
        PageControl1->addTab(page, name);
    };
    // These two pages need no query button: loadMember reopens their datasets whenever the list
    // moves to another member.
    listPage(QStringLiteral("上課紀錄"), classGrid, nullptr);
    listPage(QStringLiteral("活動紀錄"), activeGrid, nullptr);
    QWidget *ser = buildPeriodPage(QStringLiteral("服務及課程紀錄"), serFrom, serTo, serQueryButton, serviceGrid,
                                   QStringLiteral("服務"));
    // Uses the same bar-insertion rule as the visit page, so the document button lands just before
    // the stretch.
    auto *serBar = qobject_cast<QHBoxLayout *>(ser->layout()->itemAt(0)->layout());
    openDocButton = memberButton(QStringLiteral("調閱單據"), ser);
    serBar->insertWidget(serBar->count() - 1, openDocButton);
    PageControl1->addTab(ser, QStringLiteral("服務及課程紀錄"));
    PageControl1->addTab(
        buildPeriodPage(QStringLiteral("會費查詢"), feeFrom, feeTo, feeQueryButton, feeGrid, QStringLiteral("會費")),
        QStringLiteral("會費查詢"));
    listPage(QStringLiteral("下線查詢"), downGrid, &downQueryButton);

    // The import panel lies over the top of the list: opaque, with its title inside its frame.
    importPanel = new QFrame(body);
    importPanel->setObjectName(QStringLiteral("importPanel"));
    importPanel->setAccessibleName(QStringLiteral("EXCEL資料"));
    importPanel->setFrameShape(QFrame::Box);
    importPanel->setAutoFillBackground(true);
    QPalette panelColours = importPanel->palette();
    panelColours.setColor(QPalette::Window, QColor(236, 233, 216));
    importPanel->setPalette(panelColours);
    auto *panelTitle = new QLabel(QStringLiteral("EXCEL資料"), importPanel);
    panelTitle->setFont(uiFont(10, true));
    auto *panelRows = new QVBoxLayout(importPanel);
    panelRows->setContentsMargins(8, 4, 8, 6);
    panelRows->setSpacing(4);
    panelRows->addWidget(panelTitle);
    auto *ip = new QHBoxLayout;
    panelRows->addLayout(ip);
    importFile = new QLineEdit(importPanel);
    importFile->setAccessibleName(QStringLiteral("匯入檔案"));
    importFile->setMinimumWidth(300);
    importChoose = memberButton(QStringLiteral("..."), importPanel, QStringLiteral("選擇活頁簿"));
    importChoose->setFixedWidth(36);
    importRun = memberButton(QStringLiteral("轉入"), importPanel);
    importClose = memberButton(QStringLiteral("關閉"), importPanel);
    ip->addWidget(importFile);
    ip->addWidget(importChoose);
    ip->addWidget(importRun);
    ip->addWidget(importClose);
    // Hidden until the import button shows and raises it; the close button only hides it, so a
    // typed file path stays in the box.
    importPanel->hide();

    // One calendar serves every date button; each button calls calendarClick with itself and a
    // name, and calendarPicked receives the chosen date.
    MonthCalendar1 = new MonthCalendar(this);
    MonthCalendar1->hide();

    // Runs last, because it binds grids and connects signals to widgets created above.
    FormCreate();
}

// Only these three datasets send signals to this window's slots: Query1 drives memberScroll, and
// the other two drive CheckBtnState.
Tnuminput::~Tnuminput()
{
    // The datasets go after the widgets: nothing may reach the window while it is being taken apart.
    for (Dataset *ds : {Query1, ADOQuery1, cushisQuery})
        disconnect(ds, nullptr, this, nullptr);
}

// Lays out the member's fields on a grid of ten rows in three caption/box column pairs, with the
// remarks memo and the picture panel to the right. Every editor is bound to a field of ADOQuery1,
// so editing a box edits the loaded member.
void Tnuminput::buildBasicPage(QWidget *page)
{
    auto *g = new QGridLayout(page);
    g->setContentsMargins(8, 6, 8, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    auto edit = [this](const QString &field) {
        auto *e = new DBEdit;
        e->setDataSource(ADOQuery1, field);
        return e;
    };
    auto combo = [this](const QString &field, const QStringList &items) {
        auto *c = new DBComboBox;
        c->addItems(items);
        c->setDataSource(ADOQuery1, field);
        return c;
    };
    auto catlog = [this](const QString &field, const QString &type) {
        auto *c = new CatlogComboBox(type);
        c->setDataSource(ADOQuery1, field);
        return c;
    };
    // One caption and its box (and optional buttons) in a cell of the page's three columns.
    auto place = [g](int row, int col, const QString &caption, QWidget *box,
                     std::initializer_list<QWidget *> extra = {}, int span = 1) {
        auto *label = new QLabel(caption);
        label->setBuddy(box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only the box handed in gets the caption as its accessible name; extras keep their own,
        // which is why cus_zip and cus_upname set theirs separately.
        box->setAccessibleName(caption);
        g->addWidget(label, row, col * 2);
        auto *h = new QHBoxLayout;
        h->setSpacing(3);
        h->addWidget(box, 1);
        for (QWidget *w : extra)
            h->addWidget(w);
        // A cell at column col takes grid column col*2 for the caption and col*2+1 for the box.
        // With span 2 the box's layout covers 2*2-1 = 3 columns: col 0, span 2 takes columns 1 to
        // 3, which leaves 4 and 5 free for the remarks.
        g->addLayout(h, row, col * 2 + 1, 1, span * 2 - 1);
    };

    cus_no = edit(QStringLiteral("cus_no"));
    cus_date = edit(QStringLiteral("cus_date"));
    // Nobody types the creation date: it comes from the field default or from the calendar, whose
    // button setCreating enables only for a new member.
    cus_date->setReadOnly(true);
    dateButton = memberButton(QStringLiteral("日曆"), page, QStringLiteral("建檔日日曆"));
    cus_type = catlog(QStringLiteral("cus_type"), QStringLiteral("CC"));
    place(0, 0, QStringLiteral("會員編號"), cus_no);
    place(0, 1, QStringLiteral("建檔日"), cus_date, {dateButton});
    place(0, 2, QStringLiteral("類別"), cus_type);

    cus_name = edit(QStringLiteral("cus_name"));
    cus_ename = edit(QStringLiteral("cus_ename"));
    cus_sex = combo(QStringLiteral("cus_sex"), {QStringLiteral("男"), QStringLiteral("女")});
    place(1, 0, QStringLiteral("會員姓名"), cus_name);
    place(1, 1, QStringLiteral("別名"), cus_ename);
    place(1, 2, QStringLiteral("性別"), cus_sex);

    cus_birth = new DBDateEdit;
    cus_birth->setDataSource(ADOQuery1, QStringLiteral("cus_birth"));
    birthButton = memberButton(QStringLiteral("日曆"), page, QStringLiteral("生日日曆"));
    cus_id = edit(QStringLiteral("cus_id"));
    cus_blod = combo(QStringLiteral("cus_blod"),
                     {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("AB")});
    place(2, 0, QStringLiteral("生日"), cus_birth, {birthButton});
    place(2, 1, QStringLiteral("身份字號"), cus_id);
    place(2, 2, QStringLiteral("血型"), cus_blod);

    cus_tel1 = edit(QStringLiteral("cus_tel1"));
    cus_tel2 = edit(QStringLiteral("cus_tel2"));
    cus_mery = combo(QStringLiteral("cus_mery"), {QStringLiteral("已婚"), QStringLiteral("未婚")});
    place(3, 0, QStringLiteral("電話"), cus_tel1);
    place(3, 1, QStringLiteral("手機"), cus_tel2);
    place(3, 2, QStringLiteral("婚姻"), cus_mery);

    cus_tel3 = edit(QStringLiteral("cus_tel3"));
    cus_inv = edit(QStringLiteral("cus_inv"));
    cus_tech = catlog(QStringLiteral("cus_tech"), QStringLiteral("SC"));
    place(4, 0, QStringLiteral("公司電話"), cus_tel3);
    place(4, 1, QStringLiteral("統編"), cus_inv);
    place(4, 2, QStringLiteral("學歷"), cus_tech);

    cus_school = edit(QStringLiteral("cus_school"));
    cus_job = edit(QStringLiteral("cus_job"));
    cus_rel = catlog(QStringLiteral("cus_rel"), QStringLiteral("RE"));
    place(5, 0, QStringLiteral("服務單位"), cus_school);
    place(5, 1, QStringLiteral("狀態"), cus_job);
    place(5, 2, QStringLiteral("關係"), cus_rel);

    cus_zip = edit(QStringLiteral("cus_zip"));
    // cus_zip sits inside the zipAndAdd container, which place names instead, so it gets its own
    // name here.
    cus_zip->setAccessibleName(QStringLiteral("郵遞區號"));
    cus_zip->setFixedWidth(60);
    cus_add = edit(QStringLiteral("cus_add"));
    addButton = memberButton(QStringLiteral("地址"), page, QStringLiteral("連絡地址精靈"));
    cus_add1 = edit(QStringLiteral("cus_add1"));
    add1Button = memberButton(QStringLiteral("地址"), page, QStringLiteral("戶籍地址精靈"));
    auto *zipAndAdd = new QWidget;
    auto *za = new QHBoxLayout(zipAndAdd);
    za->setContentsMargins(0, 0, 0, 0);
    za->addWidget(cus_zip);
    za->addWidget(cus_add, 1);
    place(6, 0, QStringLiteral("連絡地址"), zipAndAdd, {addButton}, 2);
    // place gave the caption to the container, so the address box is named here, after that call.
    cus_add->setAccessibleName(QStringLiteral("連絡地址"));
    place(7, 0, QStringLiteral("戶籍地址"), cus_add1, {add1Button}, 2);

    cus_mail = edit(QStringLiteral("cus_mail"));
    mailButton = memberButton(QStringLiteral("寄信"), page, QStringLiteral("寄送電子郵件"));
    cus_up = edit(QStringLiteral("cus_up"));
    cus_up->setReadOnly(true);
    cus_upname = edit(QStringLiteral("cus_upname"));
    cus_upname->setReadOnly(true);
    cus_upname->setAccessibleName(QStringLiteral("介紹人姓名"));
    upButton = memberButton(QStringLiteral("瀏覽"), page, QStringLiteral("瀏覽介紹人"));
    // The mail address and the introducer get two columns each (long addresses, a number and a
    // name); the remarks take the third column beside the addresses.
    place(8, 0, QStringLiteral("E-Mail"), cus_mail, {mailButton}, 2);
    place(9, 0, QStringLiteral("介紹人"), cus_up, {cus_upname, upButton}, 2);
    // The number box is capped so that the name box beside it, added as an extra without stretch,
    // still gets room in the row.
    cus_up->setMaximumWidth(110);

    cus_mono = new DBMemo;
    cus_mono->setDataSource(ADOQuery1, QStringLiteral("cus_mono"));
    cus_mono->setAccessibleName(QStringLiteral("備註"));
    auto *monoLabel = new QLabel(QStringLiteral("備註"));
    monoLabel->setBuddy(cus_mono);
    monoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The remarks label and memo use grid columns 4 and 5. These are free on rows 6 to 9 because
    // the address, mail and introducer rows span only up to column 3. The memo covers all four
    // rows.
    g->addWidget(monoLabel, 6, 4);
    g->addWidget(cus_mono, 6, 5, 4, 1);

    // The picture panel: its caption shows through when there is no picture.
    auto *panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedSize(170, 200);
    noPicture = new QLabel(QStringLiteral("沒有圖片"), panel);
    noPicture->setAlignment(Qt::AlignCenter);
    noPicture->setGeometry(0, 0, 170, 200);
    Image1 = new QLabel(panel);
    Image1->setAccessibleName(QStringLiteral("會員照片"));
    Image1->setAlignment(Qt::AlignCenter);
    // Image1 sits two pixels inside the frame; its 166 x 196 size is what showPicture scales a
    // picture to.
    Image1->setGeometry(2, 2, 166, 196);
    Image1->hide();
    picButton = memberButton(QStringLiteral("開啟圖片"), page);
    auto *pv = new QVBoxLayout;
    pv->addWidget(panel);
    pv->addWidget(picButton);
    pv->addStretch();
    // The picture column, grid column 6, spans all ten rows of the page.
    g->addLayout(pv, 0, 6, 10, 1);
    // Only the box columns stretch; the caption columns and the picture column keep their natural
    // width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
}

// Builds a page with a from/to date bar, a query button and a grid, and hands the new widgets back
// through the reference parameters. prefix keeps the accessible names of the date boxes and their
// buttons distinct across the three pages built this way. The constructor relies on the bar being
// the page layout's first item.
QWidget *Tnuminput::buildPeriodPage(const QString &name, DateMaskEdit *&from, DateMaskEdit *&to, QPushButton *&query,
                                    TfrmColorDBGrid *&grid, const QString &prefix)
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("期間"));
    from = new DateMaskEdit;
    from->setAccessibleName(prefix + QStringLiteral("期間起"));
    from->setFixedWidth(100);
    label->setBuddy(from);
    auto *fromButton = memberButton(QStringLiteral("日曆"), page, prefix + QStringLiteral("期間起日曆"));
    to = new DateMaskEdit;
    to->setAccessibleName(prefix + QStringLiteral("期間迄"));
    to->setFixedWidth(100);
    auto *toButton = memberButton(QStringLiteral("日曆"), page, prefix + QStringLiteral("期間迄日曆"));
    query = memberButton(QStringLiteral("查詢"), page, prefix + QStringLiteral("查詢"));
    bar->addWidget(label);
    bar->addWidget(from);
    bar->addWidget(fromButton);
    bar->addWidget(new QLabel(QStringLiteral("到")));
    bar->addWidget(to);
    bar->addWidget(toButton);
    bar->addWidget(query);
    bar->addStretch();
    v->addLayout(bar);
    grid = new TfrmColorDBGrid(page);
    grid->setAccessibleName(name);
    v->addWidget(grid);
    DateMaskEdit *f = from;
    DateMaskEdit *t = to;
    // Each calendar button passes its own box's accessible name, such as the prefix plus 期間起, to
    // calendarClick.
    connect(fromButton, &QPushButton::clicked, this,
            [this, f, fromButton] { calendarClick(fromButton, f->accessibleName()); });
    connect(toButton, &QPushButton::clicked, this,
            [this, t, toButton] { calendarClick(toButton, t->accessibleName()); });
    return page;
}

// Binds the datasets to the widgets and connects the signals. The fields' display labels are set
// first, then the list is opened, and the defaults are set after it. The grids are bound and the
// signals connected after that, and memberScroll runs at the end with everything in place.
void Tnuminput::FormCreate()
{
    Tbase::FormCreate();
    PageControl1->setCurrentIndex(0);
    ADOQuery1->setDisplayLabel(QStringLiteral("cus_no"), QStringLiteral("會員編號"));
    // Each bound edit box gives its accessible name as its field's display label, so the labels
    // match the captions on the page; cus_no keeps the label set just above.
    for (DBEdit *e : findChildren<DBEdit *>())
        if (e->link()->field() != QLatin1String("cus_no"))
            ADOQuery1->setDisplayLabel(e->link()->field(), e->accessibleName());
    openList(QString(), QString());
    // Defaults are known by field once the member query has run.
    ADOQuery1->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(company()); });
    ADOQuery1->setFieldDefault(QStringLiteral("cus_level"), QVariant(QStringLiteral("1")));
    ADOQuery1->setFieldDefault(QStringLiteral("cus_date"), [] { return QVariant(Session::today()); });
    ADOQuery1->setFieldDefault(QStringLiteral("cus_job"), QVariant(QStringLiteral("在學")));
    cushisQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(company()); });
    cushisQuery->setFieldDefault(QStringLiteral("his_date"), [] { return QVariant(Session::today()); });
    // A visit added to a new member takes whatever number is in the box at that moment. Saving
    // later rewrites any visit whose number differs.
    cushisQuery->setFieldDefault(QStringLiteral("cus_no"), [this] { return QVariant(memberNumber()); });
    cushisQuery->setFieldDefault(QStringLiteral("cus_name"),
                                 [this] { return ADOQuery1->value(QStringLiteral("cus_name")); });

    TfrmColorDBGrid1->setDataset(Query1, {{QStringLiteral("cus_no"), QStringLiteral("會員編號"), 90},
                                          {QStringLiteral("cus_name"), QStringLiteral("會員姓名"), 90},
                                          {QStringLiteral("cus_ename"), QStringLiteral("別名"), 80},
                                          {QStringLiteral("cus_tel1"), QStringLiteral("電話"), 100},
                                          {QStringLiteral("cus_tel2"), QStringLiteral("手機"), 100},
                                          {QStringLiteral("cus_tel3"), QStringLiteral("公司電話"), 100},
                                          {QStringLiteral("cus_add"), QStringLiteral("連絡地址"), 250},
                                          {QStringLiteral("cus_school"), QStringLiteral("服務單位"), 120}});
    // Only hisGrid is switched to editable after binding; the grids bound through this helper get
    // no further setting.
    auto readOnly = [](TfrmColorDBGrid *grid, Dataset *ds, std::vector<GridColumn> cols) {
        grid->setDataset(ds, std::move(cols));
    };
    hisGrid->setDataset(cushisQuery, {{QStringLiteral("his_date"), QStringLiteral("日期"), 100},
                                      {QStringLiteral("his_att"), QStringLiteral("聯絡人"), 120},
                                      {QStringLiteral("his_type"), QStringLiteral("電訪類別"), 120},
                                      {QStringLiteral("his_memo"), QStringLiteral("備註"), 400}});
    // Visits are the one linked record kept here, edited directly in the grid.
    hisGrid->setReadOnly(false);
    readOnly(classGrid, classQuery,
             {{QStringLiteral("class_name"), QStringLiteral("課程名稱"), 250},
              {QStringLiteral("class_date"), QStringLiteral("日期"), 110},
              {QStringLiteral("class_memo"), QStringLiteral("備註說明"), 350}});
    readOnly(activeGrid, activeQuery,
             {{QStringLiteral("class_name"), QStringLiteral("活動名稱"), 250},
              {QStringLiteral("class_date"), QStringLiteral("日期"), 110},
              {QStringLiteral("class_memo"), QStringLiteral("備註說明"), 350}});
    readOnly(serviceGrid, serviceQuery,
             {{QStringLiteral("ser_type"), QStringLiteral("單別"), 60},
              {QStringLiteral("ser_date"), QStringLiteral("日期"), 100},
              {QStringLiteral("ser_no"), QStringLiteral("單號"), 120},
              {QStringLiteral("ser_sum"), QStringLiteral("合計"), 90},
              {QStringLiteral("ser_text"), QStringLiteral("稅金"), 80},
              {QStringLiteral("ser_total"), QStringLiteral("總計"), 90},
              {QStringLiteral("ser_re"), QStringLiteral("已收款"), 90},
              {QStringLiteral("ser_ar"), QStringLiteral("未收款"), 90}});
    readOnly(feeGrid, feeQuery,
             {{QStringLiteral("stock_date"), QStringLiteral("帳款日期"), 100},
              {QStringLiteral("stock_total"), QStringLiteral("會費"), 90},
              {QStringLiteral("acct_date"), QStringLiteral("收款日期"), 100},
              {QStringLiteral("stock_re2"), QStringLiteral("繳費金額"), 90},
              {QStringLiteral("acct_no"), QStringLiteral("收款單號"), 130}});
    readOnly(downGrid, downQuery,
             {{QStringLiteral("cus_no"), QStringLiteral("會員編號"), 100},
              {QStringLiteral("cus_att"), QStringLiteral("姓名"), 120},
              {QStringLiteral("cus_rel"), QStringLiteral("關係"), 100},
              {QStringLiteral("cus_tel1"), QStringLiteral("電話"), 120},
              {QStringLiteral("cus_tel2"), QStringLiteral("手機"), 120}});
    // Fills the pick list of the visit grid's third column, his_type.
    loadVisitTypes();
    openDocButton->setEnabled(false);
    // Starts in browse mode: cus_no is read-only with a silver background, and the creation date
    // button is disabled.
    setCreating(false);

    // A list cursor move reloads the member. A change of state, row or value in the member or its
    // visits only refreshes the buttons.
    connect(Query1, &Dataset::afterScroll, this, &Tnuminput::memberScroll);
    for (Dataset *ds : {ADOQuery1, cushisQuery}) {
        connect(ds, &Dataset::stateChanged, this, &Tnuminput::CheckBtnState);
        connect(ds, &Dataset::afterScroll, this, &Tnuminput::CheckBtnState);
        connect(ds, &Dataset::rowChanged, this, &Tnuminput::CheckBtnState);
    }
    connect(importButton, &QPushButton::clicked, importPanel, [this] {
        importPanel->show();
        importPanel->raise();
    });
    connect(exportButton, &QPushButton::clicked, this, &Tnuminput::exportClick);
    connect(importChoose, &QPushButton::clicked, this, &Tnuminput::importChooseClick);
    connect(importRun, &QPushButton::clicked, this, &Tnuminput::importRunClick);
    connect(importClose, &QPushButton::clicked, importPanel, &QWidget::hide);
    connect(hisQueryButton, &QPushButton::clicked, this, &Tnuminput::hisQueryClick);
    connect(hisAddButton, &QPushButton::clicked, this, &Tnuminput::hisAddClick);
    connect(hisDeleteButton, &QPushButton::clicked, this, &Tnuminput::hisDeleteClick);
    connect(hisDateButton, &QPushButton::clicked, this,
            [this] { calendarClick(hisDateButton, QStringLiteral("his_date")); });
    connect(serQueryButton, &QPushButton::clicked, this, &Tnuminput::serQueryClick);
    connect(openDocButton, &QPushButton::clicked, this, &Tnuminput::openDocClick);
    connect(feeQueryButton, &QPushButton::clicked, this, &Tnuminput::feeQueryClick);
    connect(downQueryButton, &QPushButton::clicked, this, &Tnuminput::downQueryClick);
    connect(upButton, &QPushButton::clicked, this, &Tnuminput::upButtonClick);
    connect(addButton, &QPushButton::clicked, this, [this] { addressClick(true); });
    connect(add1Button, &QPushButton::clicked, this, [this] { addressClick(false); });
    connect(mailButton, &QPushButton::clicked, this, &Tnuminput::mailButtonClick);
    connect(picButton, &QPushButton::clicked, this, &Tnuminput::picButtonClick);
    connect(dateButton, &QPushButton::clicked, this, [this] { calendarClick(dateButton, QStringLiteral("cus_date")); });
    connect(birthButton, &QPushButton::clicked, this,
            [this] { calendarClick(birthButton, QStringLiteral("cus_birth")); });
    connect(MonthCalendar1, &MonthCalendar::datePicked, this, &Tnuminput::calendarPicked);
    // Only a double click on column 0, the visit date, opens the calendar.
    connect(hisGrid->DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == 0)
            calendarClick(hisGrid, QStringLiteral("his_date"));
    });
    installKeyPreview(PageControl1);
    memberScroll();
}

// The loaded member's number, trimmed, or empty when none is loaded; the linked queries and the
// visit default both use it.
QString Tnuminput::memberNumber() const
{
    return ADOQuery1->isEmpty() ? QString() : ADOQuery1->text(QStringLiteral("cus_no")).trimmed();
}

// Returns false when openReporting does not open the dataset; only openList acts on the result,
// and the other callers go on regardless.
bool Tnuminput::runQuery(Dataset *ds, const QString &sql, const QVariantList &values)
{
    return openReporting(this, *ds, sql, values);
}

// Reopens the list for the search text, puts the cursor on keepNumber when that number is found
// and on the first row otherwise, then loads that one member.
void Tnuminput::openList(const QString &search, const QString &keepNumber)
{
    QVariantList values;
    // listSql fills values with the bind values that go with the SQL it returns.
    const QString sql = memberrules::listSql(search, values, company());
    {
        // The member is loaded once, where the cursor ends up.
        const QScopedValueRollback<bool> quiet(m_reopening, true);
        if (!runQuery(Query1, sql, values))
            return;
        // For example, after a new member A001 is saved, the list is reopened with keepNumber
        // A001; if the search text leaves A001 out, the cursor lands on the first row instead.
        if (keepNumber.isEmpty() || !Query1->locate(QStringLiteral("cus_no"), keepNumber))
            Query1->first();
    }
    memberScroll();
}

// While a new member is being entered, a list move must not replace the row appended to ADOQuery1.
// While the list reopens, every intermediate move is ignored, and openList calls this once at the
// end.
void Tnuminput::memberScroll()
{
    if (m_creating || m_reopening)
        return;
    loadMember();
    CheckBtnState();
}

void Tnuminput::loadMember()
{
    const QVariant rid = Query1->isEmpty() ? QVariant() : Query1->rowId();
    // With no list row, or no valid id, -1 is bound in place of an id so the member query still
    // runs with a value.
    runQuery(ADOQuery1, QStringLiteral("select * from custom where rid = ?"), {rid.isValid() ? rid : QVariant(-1)});
    showPicture();
    // The number is read after the member query has run, so an empty member gives an empty number
    // to the linked queries.
    const QString number = memberNumber();
    // Everything the member is linked to belongs to the company too.
    runQuery(cushisQuery, QStringLiteral("select * from cushis where comp = ? and cus_no = ? order by his_date, rid"),
             {company(), number});
    runQuery(classQuery,
             QStringLiteral("select * from student_class where comp = ? and class_userno = ? order by class_date"),
             {company(), number});
    runQuery(activeQuery,
             QStringLiteral("select * from student_active where comp = ? and class_userno = ? order by class_date"),
             {company(), number});
}

// picturePath turns the stored cus_pic text into a path. An empty path, a missing file or an
// unreadable image all leave pix null, which hides Image1 so the 沒有圖片 caption shows through.
void Tnuminput::showPicture()
{
    const QString path = ADOQuery1->isEmpty() ? QString() : picturePath(ADOQuery1->text(QStringLiteral("cus_pic")));
    QPixmap pix;
    if (!path.isEmpty())
        pix.load(path);
    if (pix.isNull()) {
        Image1->clear();
        Image1->hide();
        return;
    }
    // Keeps the aspect ratio: a 400 x 600 photo scales by the smaller factor, 196/600, to about
    // 131 x 196 inside the 166 x 196 label.
    Image1->setPixmap(pix.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->show();
}

// Entering creation makes the member number editable and enables the creation date calendar.
// Leaving it locks both and lets list moves reload the member again.
void Tnuminput::setCreating(bool creating)
{
    m_creating = creating;
    cus_no->setReadOnly(!creating);
    cus_no->setStyleSheet(creating ? QStringLiteral("background: white;") : QStringLiteral("background: silver;"));
    dateButton->setEnabled(creating);
}

// The table is built once, on the first call, and each call returns a copy of it.
std::vector<ButtonRule> Tnuminput::buttonRules() const
{
    using B = ToolButton;
    // A member being created is saved or cancelled before another is added or one deleted; there is
    // no approval.
    static const std::vector<ButtonRule> rules{
        {B::Prior, InBrowse, Right::None, true},
        {B::Next, InBrowse, Right::None, false, true},
        {B::Insert, InBrowse | InEdit, Right::Add, false, false, false, Approval::Any, false, true},
        {B::Delete, InBrowse | InEdit, Right::Delete, false, false, true, Approval::Any, false, true},
        {B::Post, InEdit | InInsert, Right::Save},
        {B::Cancel, InEdit | InInsert},
        {B::Print, InAnyState, Right::Print},
    };
    return rules;
}

// Starts from the shared helper on the member dataset, with the visits as its linked set. Position
// and emptiness then come from the list, since ADOQuery1 holds only the row loaded by id.
ButtonContext Tnuminput::buttonContext() const
{
    // The member record with its visits is the document; the list gives the position.
    ButtonContext c = orl::buttonContext(ADOQuery1, rights(), m_creating, {cushisQuery});
    c.atFirst = Query1->bof();
    c.atLast = Query1->eof();
    c.empty = Query1->isEmpty();
    c.hasApproval = false;
    // Printing is offered only when the member-labels service exists, which is what
    // toolbarsbprintClick needs.
    c.canPrint = bool(shellServices().memberLabels);
    return c;
}

// The base class sets the toolbar first. Here the list and the page buttons follow whether there
// are unsaved changes and whether a member is loaded.
void Tnuminput::CheckBtnState()
{
    Tbase::CheckBtnState();
    const bool dirty = hasUnsavedChanges();
    // The cursor stays on a member until its changes are saved or cancelled.
    TfrmColorDBGrid1->setEnabled(!dirty);
    const bool hasMember = !ADOQuery1->isEmpty();
    for (QWidget *w :
         std::initializer_list<QWidget *>{hisQueryButton, hisAddButton, hisDeleteButton, hisDateButton, serQueryButton,
                                          feeQueryButton, downQueryButton, birthButton, picButton, mailButton})
        w->setEnabled(hasMember);
    // The address and introducer buttons need both a loaded member and the shell service they
    // call.
    addButton->setEnabled(hasMember && bool(shellServices().pickAddress));
    add1Button->setEnabled(hasMember && bool(shellServices().pickAddress));
    upButton->setEnabled(hasMember && bool(shellServices().pickMember));
}

void Tnuminput::loadVisitTypes()
{
    hisGrid->setPickList(2, catlogNames(QStringLiteral("CT")));
}

// Opens the linked datasets with a condition that matches nothing (1 = 0), so the previous
// member's records vanish while the new one is typed. setCreating comes before append so the
// number box is editable and list moves no longer reload ADOQuery1.
void Tnuminput::toolbarsbinsertClick()
{
    PageControl1->setCurrentIndex(0);
    setCreating(true);
    runQuery(cushisQuery, QStringLiteral("select * from cushis where 1 = 0"));
    runQuery(classQuery, QStringLiteral("select * from student_class where 1 = 0"));
    runQuery(activeQuery, QStringLiteral("select * from student_active where 1 = 0"));
    ADOQuery1->append();
    showPicture();
    CheckBtnState();
    cus_no->setFocus();
}

// Validates, then posts the member and its visits and applies both in one call; on success it
// leaves creation and refreshes the list.
void Tnuminput::toolbarsbpostClick()
{
    // Pending grid edits are committed first so that the values read and posted below include
    // them.
    TfrmColorDBGrid1->commitEdit();
    hisGrid->commitEdit();
    if (ADOQuery1->isEmpty())
        return;
    // Taken before post, which ends the insert state.
    const bool isNew = ADOQuery1->state() == Dataset::State::Insert;
    const QString number = memberNumber();
    QString birth = ADOQuery1->text(QStringLiteral("cus_birth"));
    // A blank date pattern is saved as empty text; birth then also feeds birthDay below.
    if (memberrules::isBlankDate(birth))
        birth.clear();
    QSqlDatabase db = ADOQuery1->database();
    try {
        // A refusal message stops the save before anything is posted, and both datasets keep their
        // pending changes.
        if (const auto refusal = memberrules::saveRefusal(db, company(), number, birth, isNew)) {
            dialogs().message(this, QStringLiteral("資料錯誤"), *refusal, MsgIcon::Error);
            return;
        }
        // Writes only when the text differs, so a field that already holds the value is left
        // untouched.
        auto setIfChanged = [this](const char *field, const QString &value) {
            if (ADOQuery1->text(QLatin1String(field)) != value)
                ADOQuery1->setValue(QLatin1String(field), value);
        };
        setIfChanged("cus_no", number);
        setIfChanged("cus_birth", birth);
        setIfChanged("cus_birth1", memberrules::birthDay(birth));
        ADOQuery1->post();
        cushisQuery->post();
        // A visit without a date is not kept; a visit entered with a new member belongs to its number.
        const int date = cushisQuery->fieldIndex(QStringLiteral("his_date"));
        const int no = cushisQuery->fieldIndex(QStringLiteral("cus_no"));
        // Walks backwards because deleting a row shifts the ones after it: with rows 0 to 3,
        // deleting row 3 and then row 1 leaves rows 0 and 2 where the loop still expects them.
        for (int r = cushisQuery->recordCount() - 1; r >= 0; --r) {
            if (cushisQuery->valueAt(r, date).toString().trimmed().isEmpty()) {
                cushisQuery->moveTo(r);
                cushisQuery->deleteRecord();
            } else if (cushisQuery->valueAt(r, no).toString() != number) {
                // Writes into the stored row under position r, so the rewritten number is applied
                // with the visits.
                cushisQuery->setStoredValue(cushisQuery->storageRowAt(r), no, number);
            }
        }
        // The member and its visits go to the database in a single call.
        Dataset::applyUpdates({ADOQuery1, cushisQuery});
    } catch (const FieldError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return;
    } catch (const DbError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"),
                          e.isUniqueViolation() ? QStringLiteral("客戶編號重覆!") : e.message(), MsgIcon::Error);
        return;
    }
    // Reached only on success; after a failure the window stays in creation so the user can
    // correct the number or the date and save again.
    setCreating(false);
    if (isNew) {
        // The list is reread because the new member is not in it yet, and the cursor is placed on
        // the new number.
        openList(toolbar->Edit1->text().trimmed(), number);
    } else {
        // The form shows the member as stored, with what another desk changed meanwhile; the list row
        // takes the same values, the list itself is not read again.
        loadMember();
        // recNo is negative when the list has no current row, so there is no list row to update.
        if (Query1->recNo() >= 0) {
            const int storage = Query1->storageRowAt(Query1->recNo());
            for (int f = 0; f < Query1->fieldCount(); ++f)
                Query1->setStoredValue(storage, f, ADOQuery1->value(Query1->fieldNames()[f]));
        }
    }
    CheckBtnState();
}

// Drops the pending member and visit changes, leaves creation and reloads the member under the
// list cursor.
void Tnuminput::toolbarsbcancelClick()
{
    // Commits the grid's open edit first so that cancelUpdates drops it together with the rest.
    hisGrid->commitEdit();
    // Dropping the cache drops a row being entered as well.
    ADOQuery1->cancelUpdates();
    cushisQuery->cancelUpdates();
    setCreating(false);
    // m_creating is now false, so this reloads the member from the list, replacing any appended
    // row.
    memberScroll();
}

void Tnuminput::toolbarsbdeleteClick()
{
    if (ADOQuery1->isEmpty())
        return;
    const QString number = memberNumber();
    QSqlDatabase db = ADOQuery1->database();
    // Throws so that reportFailures shows the refusal; a false result from it stops the deletion.
    auto refuseReferred = [&] {
        if (const auto refusal = memberrules::deleteRefusal(db, company(), number))
            throw UserError(*refusal);
    };
    // Checked before asking, and again where it counts: inside the transaction that deletes.
    if (!reportFailures(this, refuseReferred))
        return;
    if (!dialogs().question(this, QStringLiteral("刪除確認"), QStringLiteral("確定要刪除嗎?"), MsgIcon::Question))
        return;
    const bool deleted = reportFailures(this, [&] {
        // Any pending edit is cancelled before the row is marked for deletion.
        ADOQuery1->cancel();
        ADOQuery1->deleteRecord();
        Dataset::applyUpdates({ADOQuery1}, {refuseReferred, nullptr});
    });
    // On failure the cached delete is dropped and the member reloaded, so the form shows the
    // stored row again.
    if (!deleted) {
        ADOQuery1->cancelUpdates();
        memberScroll();
        return;
    }
    // Stay near the deleted member: on the next one, or the one before at the end of the list.
    const int row = Query1->recNo();
    const int field = Query1->fieldIndex(QStringLiteral("cus_no"));
    QString neighbour;
    if (row + 1 < Query1->recordCount())
        neighbour = Query1->valueAt(row + 1, field).toString();
    else if (row > 0)
        neighbour = Query1->valueAt(row - 1, field).toString();
    openList(toolbar->Edit1->text().trimmed(), neighbour);
}

// Moving the list cursor fires afterScroll, and memberScroll then loads the member.
void Tnuminput::toolbarsbpriorClick()
{
    Query1->prior();
}

void Tnuminput::toolbarsbnextClick()
{
    Query1->next();
}

// The list is disabled exactly while changes are pending, so a search would otherwise throw away
// the loaded member's unsaved edits.
void Tnuminput::toolbarSpeedButton10Click()
{
    if (!TfrmColorDBGrid1->isEnabled()) {
        dialogs().message(this, QStringLiteral("搜尋"), QStringLiteral("請先存檔或取消目前的修改，再搜尋。"),
                          MsgIcon::Information);
        return;
    }
    openList(toolbar->Edit1->text().trimmed(), QString());
}

// After the labels window is opened, the shell's bar is refreshed when that service exists.
void Tnuminput::toolbarsbprintClick()
{
    if (const auto &open = shellServices().memberLabels) {
        open(this);
        if (const auto &refresh = shellServices().refreshBar)
            refresh();
    }
}

void Tnuminput::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Windows up to 1050 pixels wide use a fixed width of 945; wider ones use width - 80. A 1030
    // window gives 945, and a 1280 window gives 1200.
    const int w = width() <= 1050 ? 945 : width() - 80;
    const int buttonsTop = 2;
    // Both buttons are right-aligned to the list: export ends at its right edge, and import sits
    // 106 pixels further left.
    exportButton->setGeometry(kLeft + w - 100, buttonsTop, 100, 26);
    importButton->setGeometry(kLeft + w - 206, buttonsTop, 100, 26);
    const int listTop = buttonsTop + 30;
    // The list takes what the pages leave. If body starts at y 40 in a 600-high window, the list
    // gets 600 - 40 - 32 - 336 - 16 = 176 pixels, and never fewer than 110.
    const int listHeight = std::max(height() - body->y() - listTop - kPagesHeight - 16, kListMinHeight);
    TfrmColorDBGrid1->setGeometry(kLeft, listTop, w, listHeight);
    PageControl1->setGeometry(kLeft, listTop + listHeight + 10, w, kPagesHeight);
    const QSize panel = importPanel->sizeHint().expandedTo(QSize(560, 0));
    // The import panel is right-aligned over the top of the list and is at least 560 pixels wide,
    // or wider if its contents ask for more.
    importPanel->setGeometry(kLeft + w - panel.width(), listTop, panel.width(), panel.height());
}

} // namespace orl
