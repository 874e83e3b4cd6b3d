/*
 * Defines every lookup dialog as a LookupSpec: its query parts, grid columns, category list, pick
 * mode and what a pick hands back. specs() builds all of them once into a map keyed by name.
 * lookupSpec and lookupNames read that map. Each dialog class's constructor fetches its own spec
 * by the class's name, and createLookup picks the constructor by that same name. A new lookup
 * therefore needs a builder with a matching name in the list in specs(), a constructor line, and
 * an entry in createLookup.
 */
#include "lookups.h"

#include "frmcolordbgrid.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <map>

namespace orl {

namespace {

using Columns = std::vector<GridColumn>;

// Splits on single spaces and drops empty pieces, so "a  b" gives {"a", "b"} and never an empty
// field name.
QStringList fields(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The member list the other lists follow. It restricts select to a field list, searches six
// columns, and hands back four fields for a member pick.
LookupSpec shcus()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshcus");
    s.caption = QStringLiteral("會員查詢");
    s.hint = QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取");
    // A company may keep a hundred thousand members: the list reads only what it shows and what callers take.
    s.select =
        QStringLiteral("rid, cus_no, cus_name, cus_tel1, cus_tel2, cus_add, cus_fax, cus_mail, cus_inv, cus_title,"
                       " cus_job, cus_att, cus_ename, cus_zip, cus_pic");
    s.from = QStringLiteral("custom");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("cus_no cus_name cus_tel2 cus_tel1 cus_add cus_att");
    s.orderBy = QStringLiteral("cus_no");
    s.columns = Columns{{QStringLiteral("cus_no"), QStringLiteral("會員編號"), 80},
                        {QStringLiteral("cus_name"), QStringLiteral("會員姓名"), 90},
                        {QStringLiteral("cus_tel1"), QStringLiteral("電話"), 100},
                        {QStringLiteral("cus_tel2"), QStringLiteral("手機"), 100},
                        {QStringLiteral("cus_add"), QStringLiteral("地址"), 220},
                        {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 90},
                        {QStringLiteral("cus_mail"), QStringLiteral("電子郵件"), 160},
                        {QStringLiteral("cus_inv"), QStringLiteral("統一編號"), 80},
                        {QStringLiteral("cus_title"), QStringLiteral("發票抬頭"), 140},
                        {QStringLiteral("cus_job"), QStringLiteral("職業"), 80}};
    s.autoSearch = true;
    s.titleSort = true;
    s.leave = LeaveMode::EmptyList;
    s.emptyPickCloses = false;
    s.handBack = PickKind::Member;
    // Each hand-back field also appears in the select list above.
    s.handBackFields = fields("cus_no cus_name cus_tel1 cus_add");
    return s;
}

// Field names are ASCII and read as Latin-1. Captions are Chinese and are decoded as UTF-8.
GridColumn col(const char *field, const char *caption, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width};
}

// The value is bound to the placeholder rather than pasted into the SQL text. For example,
// equals("acct_type", "貨款") gives "acct_type = ?" with one bound value.
SqlPiece equals(const char *column, const QVariant &value)
{
    return {QString::fromLatin1(column) + QStringLiteral(" = ?"), {value}};
}

// Receipts and vendor payments share their list.
LookupSpec acctList(const char *name, const char *caption, PickKind kind)
{
    LookupSpec s;
    s.name = QString::fromLatin1(name);
    s.caption = QString::fromUtf8(caption);
    s.from = QStringLiteral("acct_m");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("acct_ip acct_name acct_no");
    // Descending document numbers put the newest document first.
    s.orderBy = QStringLiteral("acct_no DESC");
    s.columns =
        Columns{col("acct_date", "日期", 80),   col("acct_type", "類別", 60),         col("acct_no", "單號", 100),
                col("acct_ip", "會員編號", 80), col("acct_name", "會員姓名", 90),     col("acct_money", "金額", 70),
                col("acct_cash", "現金", 70),   col("acct_checknum", "支票金額", 70), col("acct_other", "匯款", 70)};
    s.leave = LeaveMode::ClearPick;
    s.handBack = kind;
    s.handBackFields = fields("acct_no");
    return s;
}

LookupSpec shacct()
{
    return acctList("Tshacct", "查詢收款單", PickKind::Receipt);
}

LookupSpec shacct2()
{
    LookupSpec s = acctList("Tshacct2", "查詢帳款單", PickKind::VendorPayment);
    // The shared list with one added filter, acct_type = "貨款". shacct uses the shared list with no
    // conditions.
    s.conditions = [](const LookupState &) {
        return std::vector<SqlPiece>{equals("acct_type", QStringLiteral("貨款"))};
    };
    return s;
}

LookupSpec shrec()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshrec");
    s.caption = QStringLiteral("單據瀏覽");
    s.from = QStringLiteral("stock_m");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("stock_ip stock_no stock_name stock_ivno");
    // The document kind comes from the caller's arguments, so one spec serves every kind of stock
    // document.
    s.conditions = [](const LookupState &st) {
        return std::vector<SqlPiece>{equals("stock_type", st.args.documentKind)};
    };
    s.orderBy = QStringLiteral("stock_date DESC");
    s.columns =
        Columns{col("stock_type", "類別", 60),   col("stock_date", "日期", 80),      col("stock_no", "單號", 100),
                col("stock_ip", "對象編號", 80), col("stock_name", "對象名稱", 120), col("stock_option", "加扣款", 60),
                col("stock_sum", "合計", 70),    col("stock_text", "稅金", 60),      col("stock_total", "總計", 70)};
    s.leave = LeaveMode::ClearPick;
    s.handBack = PickKind::StockDocument;
    s.handBackFields = fields("stock_no");
    // The indices 3 to 8 are stock_ip through stock_total in the column list above, so that range
    // must be updated if those columns are reordered.
    s.onCreate = [](Tsbase &dlg) {
        // An adjustment has no party and no amounts.
        if (dlg.args().documentKind == QStringLiteral("調整"))
            for (int c = 3; c <= 8; ++c)
                dlg.TfrmColorDBGrid1->setColumnHidden(c, true);
    };
    return s;
}

LookupSpec showitem3()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshowitem3");
    s.caption = QStringLiteral("交易查詢");
    // Every field is qualified by its table, since comp, stock_type and stock_no exist in both
    // tables. rid is the line's own rid.
    s.select = QStringLiteral("stock_item.stock_type, stock_item.stock_date, stock_item.stock_no, stock_item.item_name,"
                              " stock_item.item_q, stock_item.item_p, stock_item.item_s, stock_m.stock_name,"
                              " stock_item.rid");
    // A line belongs to the header of its own company and kind, not to every header of that number.
    s.from =
        QStringLiteral("stock_item inner join stock_m on (stock_m.comp = stock_item.comp"
                       " and stock_m.stock_type = stock_item.stock_type and stock_m.stock_no = stock_item.stock_no)");
    s.companyColumn = QStringLiteral("stock_item.comp");
    // A sales kind or its return filters on stock_type like "銷%", so "銷貨退回" lists sales and sales
    // returns together. Purchases work the same way with "進%". Any other kind adds no type filter.
    // The product and party filters are always added.
    s.conditions = [](const LookupState &st) {
        std::vector<SqlPiece> out;
        const QString &kind = st.args.documentKind;
        if (kind == QStringLiteral("銷貨") || kind == QStringLiteral("銷貨退回"))
            out.push_back({QStringLiteral("stock_item.stock_type like ?"), {QStringLiteral("銷%")}});
        else if (kind == QStringLiteral("進貨") || kind == QStringLiteral("進貨退回"))
            out.push_back({QStringLiteral("stock_item.stock_type like ?"), {QStringLiteral("進%")}});
        out.push_back(equals("stock_item.item_no", st.args.product));
        out.push_back(equals("stock_m.stock_ip", st.args.party));
        return out;
    };
    s.orderBy = QStringLiteral("stock_item.stock_date, stock_item.stock_no");
    s.columns =
        Columns{col("stock_type", "類別", 70),     col("stock_date", "日期", 80),     col("stock_no", "單號", 100),
                col("item_name", "產品名稱", 150), col("item_q", "數量", 60),         col("item_p", "單價", 70),
                col("item_s", "小計", 70),         col("stock_name", "對象名稱", 120)};
    // A view-only list, so it sets no hand-back kind or fields.
    s.pick = PickMode::ViewOnly;
    s.autoSearch = true;
    s.leave = LeaveMode::Close;
    // The inserts at 0, 1 and 2 put the party label, a 24-pixel gap and the product label in front
    // of whatever topRow already holds.
    s.onCreate = [](Tsbase &dlg) {
        auto *party = new QLabel(QStringLiteral("對象編號:") + dlg.args().party, &dlg);
        auto *product = new QLabel(QStringLiteral("產品編號:") + dlg.args().product, &dlg);
        party->setObjectName(QStringLiteral("Label2"));
        product->setObjectName(QStringLiteral("Label3"));
        // No search box here: the party and the product stand in its place.
        dlg.topRow->insertWidget(0, party);
        dlg.topRow->insertSpacing(1, 24);
        dlg.topRow->insertWidget(2, product);
    };
    return s;
}

LookupSpec shsup()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshsup");
    s.caption = QStringLiteral("廠商查詢");
    // Vendors set no companyColumn, unlike members and documents.
    s.from = QStringLiteral("custom1");
    s.searchColumns = fields("cus_no cus_name cus_tel2 cus_tel1 cus_add cus_att");
    s.orderBy = QStringLiteral("cus_no");
    s.columns =
        Columns{col("cus_no", "廠商編號", 80),    col("cus_name", "廠商名稱", 140), col("cus_att", "聯絡人", 80),
                col("cus_tel1", "電話", 100),     col("cus_tel2", "手機", 100),     col("cus_add", "地址", 200),
                col("cus_fax", "傳真", 90),       col("cus_mail", "電子郵件", 150), col("cus_inv", "統一編號", 80),
                col("cus_title", "發票抬頭", 140)};
    s.autoSearch = true;
    s.titleSort = true;
    s.emptyPickCloses = false;
    s.handBack = PickKind::Vendor;
    // Vendors also hand back the contact person, cus_att, which the member list does not.
    s.handBackFields = fields("cus_no cus_name cus_tel1 cus_add cus_att");
    return s;
}

// Products are shared by every company; so is their category list.
LookupSpec productList(const char *name, const char *caption)
{
    LookupSpec s;
    s.name = QString::fromLatin1(name);
    s.caption = QString::fromUtf8(caption);
    s.from = QStringLiteral("item");
    s.searchColumns = fields("item_no item_name item_cat");
    s.orderBy = QStringLiteral("item_no");
    // The single placeholder is bound from categoryValues, "TC". categoryColumn names item_cat as
    // the column a chosen category applies to.
    s.categorySql = QStringLiteral("select distinct cat_name from catlog where cat_type = ? order by cat_name");
    s.categoryValues = {QStringLiteral("TC")};
    s.categoryColumn = QStringLiteral("item_cat");
    s.autoSearch = true;
    s.titleSort = true;
    return s;
}

LookupSpec shprod()
{
    // The same product query with a five-column grid and the default pick mode.
    LookupSpec s = productList("Tshprod", "產品搜尋");
    s.columns = Columns{col("item_no", "產品編號", 110), col("item_name", "產品名稱", 200),
                        col("item_cat", "產品大類", 100), col("item_label", "品牌", 100), col("item_p0", "定價", 70)};
    return s;
}

LookupSpec shprod2()
{
    // The multi-pick variant shows units, the four discount prices and the cost.
    LookupSpec s = productList("Tshprod2", "選取產品");
    s.hint = QStringLiteral("請輸入鍵字查詢,然後在名稱上按滑鼠一下便可選取");
    s.columns =
        Columns{col("item_no", "產品編號", 100), col("item_name", "產品名稱", 170), col("item_cat", "產品大類", 80),
                col("item_ps", "單位", 50),      col("item_p0", "定價", 60),        col("item_p1", "優惠價1", 60),
                col("item_p2", "優惠價2", 60),   col("item_p3", "優惠價3", 60),     col("item_p4", "優惠價4", 60),
                col("item_cost", "成本", 60)};
    // Multi pick lets several products be taken at once.
    s.pick = PickMode::Multi;
    return s;
}

LookupSpec shcus2()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshcus2");
    s.caption = QStringLiteral("會員瀏覽");
    s.hint = QStringLiteral("請輸入鍵鍵字查詢");
    s.select =
        QStringLiteral("rid, cus_no, cus_name, cus_ename, cus_tel1, cus_tel2, cus_add, cus_att, cus_zip, cus_pic");
    s.from = QStringLiteral("custom");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("cus_no cus_name cus_tel2 cus_tel1 cus_add");
    s.orderBy = QStringLiteral("cus_no");
    // A browse list with five columns. Its select covers them plus rid and the extra fields a pick
    // can use.
    s.columns = Columns{col("cus_no", "會員編號", 90), col("cus_name", "會員姓名", 110), col("cus_ename", "別名", 90),
                        col("cus_tel2", "手機", 110), col("cus_add", "地址", 300)};
    s.pick = PickMode::Multi;
    s.titleSort = true;
    return s;
}

LookupSpec shpre()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshpre");
    s.caption = QStringLiteral("預收款瀏覽");
    s.from = QStringLiteral("premoney");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("par_ip par_name par_no par_mono");
    // With no member argument, every prepayment is listed. With one, only that member's
    // prepayments with a balance above zero are listed.
    s.conditions = [](const LookupState &st) {
        std::vector<SqlPiece> out;
        if (!st.args.member.isEmpty()) {
            out.push_back(equals("par_ip", st.args.member));
            out.push_back({QStringLiteral("par_armon > 0"), {}});
        }
        return out;
    };
    s.orderBy = QStringLiteral("par_no DESC");
    s.columns = Columns{col("par_date", "日期", 80), col("par_no", "單號", 100), col("par_name", "會員姓名", 100),
                        col("par_ar", "金額", 80), col("par_armon", "餘額", 80)};
    s.autoSearch = true;
    s.handBack = PickKind::Prepayment;
    s.handBackFields = fields("par_no");
    return s;
}

LookupSpec shsitem2()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshsitem2");
    s.caption = QStringLiteral("選取品項");
    s.from = QStringLiteral("service_list");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("item_cat item_name");
    // The lists are built once the database is open.
    s.orderBy = QStringLiteral("item_cat, %1, rid")
                    .arg(numericOrder(dialectOf(TDataModule1::CUSConnection1()), QStringLiteral("sn")));
    // Unlike the product lists, this category query has a comp placeholder and no categoryValues;
    // categoryByCompany is set instead.
    s.categorySql = QStringLiteral("select distinct item_cat from service_list where comp = ? order by item_cat");
    s.categoryByCompany = true;
    s.categoryColumn = QStringLiteral("item_cat");
    s.columns = Columns{col("item_cat", "類別", 150), col("item_name", "項目", 250), col("item_p", "金額", 90)};
    s.pick = PickMode::Multi;
    s.autoSearch = true;
    return s;
}

LookupSpec shclass2()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshclass2");
    s.caption = QStringLiteral("選取課程活動");
    s.from = QStringLiteral("class_m");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("class_no class_name");
    // The class type is bound from st.kind, and only rows with class_state "否" are listed.
    s.conditions = [](const LookupState &st) {
        return std::vector<SqlPiece>{equals("class_type", st.kind), equals("class_state", QStringLiteral("否"))};
    };
    s.orderBy = QStringLiteral("class_no");
    s.columns = Columns{
        col("class_no", "編號", 80),        col("class_name", "名稱", 150),     col("class_room", "上課教室", 90),
        col("class_tech1", "教售人", 70),   col("class_date", "日期", 80),      col("class_stime", "開始時間", 70),
        col("class_etime", "結束時間", 70), col("class_mon1", "費用", 70),      col("class_time", "期數", 50),
        col("class_sdate", "開始日期", 80), col("class_edate", "結束日期", 80), col("class_tech2", "老師2", 70),
        col("class_memo", "備註", 150)};
    s.pick = PickMode::Multi;
    s.autoSearch = true;
    // The two class types the list can show.
    s.kinds = QStringList{QStringLiteral("課程"), QStringLiteral("活動")};
    return s;
}

LookupSpec shrec3()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshrec3");
    s.caption = QStringLiteral("單據查詢");
    s.from = QStringLiteral("service_m");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("ser_ip ser_name ser_itemno ser_itemsn ser_no ser_tel1 ser_att");
    s.conditions = [](const LookupState &st) {
        return std::vector<SqlPiece>{equals("ser_type", st.args.documentKind)};
    };
    s.orderBy = QStringLiteral("ser_no DESC");
    s.columns = Columns{
        col("ser_date", "日期", 80),       col("ser_no", "單號", 100),           col("ser_ip", "會員編號", 80),
        col("ser_name", "會員名稱", 90),   col("ser_att", "連絡人", 80),         col("ser_tel1", "聯絡電話", 100),
        col("ser_itemno", "產品編號", 90), col("ser_itemname", "產品名稱", 120), col("ser_itemsn", "序號", 80)};
    s.leave = LeaveMode::ClearPick;
    s.handBack = PickKind::ChargeDocument;
    s.handBackFields = fields("ser_no");
    return s;
}

LookupSpec shrent()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshrent");
    s.caption = QStringLiteral("單據查詢");
    s.from = QStringLiteral("rent_m");
    s.companyColumn = QStringLiteral("comp");
    // The same search shape as shrec3, but with no condition on a document type.
    s.searchColumns = fields("rent_ip rent_name rent_itemno rent_itemsn rent_no rent_tel1 rent_att");
    s.orderBy = QStringLiteral("rent_no DESC");
    s.columns = Columns{
        col("rent_date", "日期", 80),       col("rent_no", "單號", 100),           col("rent_ip", "會員編號", 80),
        col("rent_name", "會員名稱", 90),   col("rent_att", "連絡人", 80),         col("rent_tel1", "聯絡電話", 100),
        col("rent_itemno", "產品編號", 90), col("rent_itemname", "產品名稱", 120), col("rent_itemsn", "序號", 80)};
    // KeepPick, where the other document lists use ClearPick.
    s.leave = LeaveMode::KeepPick;
    s.handBack = PickKind::FeePeriod;
    s.handBackFields = fields("rent_no");
    return s;
}

// Courses and activities share their list; unfinished ones only unless the box is ticked.
LookupSpec classList(const char *name, const char *caption, const char *kind, const char *tech1, const char *tech2,
                     PickKind pick)
{
    LookupSpec s;
    s.name = QString::fromLatin1(name);
    s.caption = QString::fromUtf8(caption);
    s.from = QStringLiteral("class_m");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("class_no class_date class_room class_tech1 class_tech2 class_name");
    const QString type = QString::fromUtf8(kind);
    // The lambda captures type by value, so the QString outlives this call. For classrec with the
    // box unticked, the conditions are class_state = "否" and then class_type = "課程".
    s.conditions = [type](const LookupState &st) {
        std::vector<SqlPiece> out;
        if (!st.includeFinished)
            out.push_back(equals("class_state", QStringLiteral("否")));
        out.push_back(equals("class_type", type));
        return out;
    };
    s.orderBy = QStringLiteral("class_no ASC");
    s.columns =
        Columns{col("class_no", "課程代號", 90), col("class_name", "課程名稱", 200), col("class_room", "授課地點", 120),
                col("class_tech1", tech1, 90), col("class_tech2", tech2, 90)};
    s.autoSearch = true;
    // Shows the box whose state arrives as st.includeFinished in the conditions above.
    s.finishedBox = true;
    s.leave = LeaveMode::ClearPick;
    s.handBack = pick;
    s.handBackFields = fields("class_no");
    return s;
}

LookupSpec classrec()
{
    // Courses and activities differ only in name, caption, type and the captions of the two staff
    // columns.
    return classList("Tclassrec", "課程查詢", "課程", "教授人", "老師2", PickKind::Course);
}

LookupSpec actrec()
{
    return classList("Tactrec", "活動查詢", "活動", "負責人", "聯絡人", PickKind::Activity);
}

const std::map<QString, LookupSpec> &specs()
{
    // Built once, on the first call, which C++ makes thread-safe. Every spec is copied out of the
    // initializer list and moved into the map. A duplicate name would keep the first spec, because
    // emplace does not replace an existing key.
    static const std::map<QString, LookupSpec> all = [] {
        std::map<QString, LookupSpec> m;
        for (LookupSpec s : {shcus(), shacct(), shacct2(), shrec(), showitem3(), shsup(), shprod(), shprod2(), shcus2(),
                             shpre(), shsitem2(), shclass2(), shrec3(), shrent(), classrec(), actrec()})
            m.emplace(s.name, std::move(s));
        return m;
    }();
    return all;
}

} // namespace

const LookupSpec *lookupSpec(const QString &name)
{
    // The returned pointer points into the static map, so it stays valid for the rest of the
    // program. An unknown name gives nullptr.
    const auto it = specs().find(name);
    return it == specs().end() ? nullptr : &it->second;
}

QStringList lookupNames()
{
    // Names come out in the map's key order, not in the order the builders are listed.
    QStringList names;
    for (const auto &[name, definition] : specs())
        names << name;
    return names;
}

// #Class turns the class name into the spec key. The result of lookupSpec is dereferenced without
// a check, so each class expanded below needs a spec with exactly its name.
#define ORL_LOOKUP_DIALOG_IMPL(Class)                                                                                  \
    Class::Class(QWidget *parent, LookupArgs args)                                                                     \
        : Tsbase(*lookupSpec(QStringLiteral(#Class)), parent, std::move(args))                                         \
    {                                                                                                                  \
    }

ORL_LOOKUP_DIALOG_IMPL(Tshcus)
ORL_LOOKUP_DIALOG_IMPL(Tshacct)
ORL_LOOKUP_DIALOG_IMPL(Tshacct2)
ORL_LOOKUP_DIALOG_IMPL(Tshrec)
ORL_LOOKUP_DIALOG_IMPL(Tshowitem3)
ORL_LOOKUP_DIALOG_IMPL(Tshsup)
ORL_LOOKUP_DIALOG_IMPL(Tshprod)
ORL_LOOKUP_DIALOG_IMPL(Tshprod2)
ORL_LOOKUP_DIALOG_IMPL(Tshcus2)
ORL_LOOKUP_DIALOG_IMPL(Tshpre)
ORL_LOOKUP_DIALOG_IMPL(Tshsitem2)
ORL_LOOKUP_DIALOG_IMPL(Tshclass2)
ORL_LOOKUP_DIALOG_IMPL(Tshrec3)
ORL_LOOKUP_DIALOG_IMPL(Tshrent)
ORL_LOOKUP_DIALOG_IMPL(Tclassrec)
ORL_LOOKUP_DIALOG_IMPL(Tactrec)

Tsbase *createLookup(const QString &name, QWidget *parent, LookupArgs args)
{
    // Captureless lambdas convert to plain function pointers, so the table holds one constructor
    // call per name.
    static const std::map<QString, Tsbase *(*)(QWidget *, LookupArgs)> make{
        {QStringLiteral("Tshcus"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshcus(p, std::move(a)); }},
        {QStringLiteral("Tshacct"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshacct(p, std::move(a)); }},
        {QStringLiteral("Tshacct2"),
         [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshacct2(p, std::move(a)); }},
        {QStringLiteral("Tshrec"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshrec(p, std::move(a)); }},
        {QStringLiteral("Tshowitem3"),
         [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshowitem3(p, std::move(a)); }},
        {QStringLiteral("Tshsup"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshsup(p, std::move(a)); }},
        {QStringLiteral("Tshprod"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshprod(p, std::move(a)); }},
        {QStringLiteral("Tshprod2"),
         [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshprod2(p, std::move(a)); }},
        {QStringLiteral("Tshcus2"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshcus2(p, std::move(a)); }},
        {QStringLiteral("Tshpre"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshpre(p, std::move(a)); }},
        {QStringLiteral("Tshsitem2"),
         [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshsitem2(p, std::move(a)); }},
        {QStringLiteral("Tshclass2"),
         [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshclass2(p, std::move(a)); }},
        {QStringLiteral("Tshrec3"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshrec3(p, std::move(a)); }},
        {QStringLiteral("Tshrent"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tshrent(p, std::move(a)); }},
        {QStringLiteral("Tclassrec"),
         [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tclassrec(p, std::move(a)); }},
        {QStringLiteral("Tactrec"), [](QWidget *p, LookupArgs a) -> Tsbase * { return new Tactrec(p, std::move(a)); }},
    };
    // An unknown name returns nullptr and constructs nothing, and the arguments are not used.
    const auto it = make.find(name);
    return it == make.end() ? nullptr : it->second(parent, std::move(args));
}

} // namespace orl
