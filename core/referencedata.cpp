/*
 * Holds the fixed module list of the main menu and seeds a database with its reference rows.
 * moduleEntries builds the list once as a function-local static, so pointers into it stay valid,
 * including those stockDocumentModule returns. insertReferenceRows runs once per schema version
 * step. It offers rights in sampleright for the modules whose since equals that version, and only
 * at version 1 it calls createFirstCompany for the company, its warehouse, the admin operator and
 * admin's rights.
 */
#include "referencedata.h"

#include "sqldialect.h"

namespace orl {

// Codes and window names repeat in the list: "B03", "C02" and "C03" each serve two modules, and
// "acctlist2" opens two menu items.
const std::vector<ModuleEntry> &moduleEntries()
{
    // "000" marks entries that are not programs with rights of their own.
    // clang-format off
    static const std::vector<ModuleEntry> entries = {
        {"N14", "sysset", "A01", "公司設定"},
        {"N15", "Taccount", "A02", "使用者權限"},
        {"N44", "custype", "A03", "常用資料"},
        {"N17", "numinput", "B01", "會員資料"},
        {"N42", "schudle", "R00", "待辦事項"},
        {"N21", "cusinput", "B06", "廠商資料"},
        {"N22", "iteminput", "B03", "教材資料"},
        {"N51", "rent1_F", "F01", "會費管理"},
        {"N52", "acctlist2", "F02", "會費收款"},
        {"N61", "service_base", "G01", "收費項目"},
        {"N55", "premon", "B03", "預收作業"},
        {"N56", "numservice", "G02", "收費作業"},
        {"N25", "class_set", "C02", "課程管理"},
        {"N43", "active_set", "C03", "活動管理"},
        {"N34", "service", "C04", "報名作業"},
        {"N10", "class_student", "C01", "報名作業"},
        {"N1", "acctlist2", "C02", "學生繳費"},
        {"N8", "class_mag", "C03", "班別管理"},
        {"N28", "acctlist4", "C06", "課程收費統計"},
        {"N40", "acctlist6", "D07", "每日收款統計"},
        {"N2", "memlist", "P01", "會員資料查詢"},
        {"N7", "canaly3", "P02", "會員資料分析"},
        {"N6", "cushis", "P03", "電訪資料統計"},
        {"N46", "classlist1", "R01", "課程出席明細"},
        {"N47", "classlist2", "R02", "活動參加人員"},
        {"N53", "relist1", "R03", "年費統計"},
        {"N62", "relist3", "R04", "到期統計"},
        {"N57", "serlist1", "R05", "收費項目統計"},
        {"N59", "serlist3", "R06", "會員收費統計"},
        {"N38", "service", "D01", "學生消費"},
        {"N11", "stock_3", "D03", "進貨管理"},
        {"N18", "stock_4", "D04", "進貨退回"},
        {"N19", "store", "D05", "庫存調整"},
        {"N29", "acctlist21", "D06", "廠商付款"},
        {"N20", "stocklist", "E01", "庫存異動統計"},
        {"N24", "stocklist2", "E02", "庫存現量統計"},
        {"N64", "finc_tranf", "X00", "拋轉傳票"},
        {"N68", "favor", "000", "我的最愛"},
        {"N4", "sendmail", "B07", "發送電子報", 10},
    };
    // clang-format on
    return entries;
}

// Only the two purchase kinds set a window name. For any other kind form stays empty, so nothing
// in the loop matches and null is returned.
const ModuleEntry *stockDocumentModule(const QString &stockType)
{
    // The purchase windows serve one kind each; sales documents have no window.
    QString form;
    if (stockType == QStringLiteral("進貨"))
        form = QStringLiteral("stock_3");
    else if (stockType == QStringLiteral("進貨退回"))
        form = QStringLiteral("stock_4");
    for (const ModuleEntry &m : moduleEntries())
        if (!form.isEmpty() && m.formName == form)
            return &m;
    return nullptr;
}

QString initialCompanyName()
{
    return QStringLiteral("總公司");
}

// With the list as it stands, every entry but "N4" is offered at version 1, and "N4" (since 10)
// only at the version 10 step.
void insertReferenceRows(const QSqlDatabase &db, int version)
{
    // Modules added later offer their rights from the step that brings them.
    for (const ModuleEntry &m : moduleEntries())
        if (m.since == version)
            exec(
                db,
                QStringLiteral("insert into sampleright (itemname, u_prog, u_progname, form_name) values (?, ?, ?, ?)"),
                {m.itemName, m.programCode, m.caption, m.formName});
    if (version != 1)
        return;

    // A new database starts with one company whose "admin" (no password) holds every right,
    // as a company saved in the company settings gets its admin and main warehouse.
    createFirstCompany(db, initialCompanyName());
}

void createFirstCompany(const QSqlDatabase &db, const QString &comp)
{
    // The company name serves as its title too.
    exec(db, QStringLiteral("insert into company (comp_name, comp_title) values (?, ?)"), {comp, comp});
    exec(db, QStringLiteral("insert into store (store_no, comp) values (?, ?)"), {QStringLiteral("總倉"), comp});
    exec(db, QStringLiteral("insert into account (user_no, user_name, user_pas, comp) values (?, ?, ?, ?)"),
         {QStringLiteral("admin"), QStringLiteral("admin"), QString(), comp});
    const QString yes = QStringLiteral("Y");
    // Codes repeat, so a code gets one rights row. "B03" serves both "N22" and "N55": the first
    // inserts its rights under its own caption, then the count check skips the second, in line
    // with the unique key on comp, user_no and u_prog.
    for (const ModuleEntry &m : moduleEntries()) {
        // Entries with code "000", such as the favourites item, hold no rights of their own and
        // get no rights row.
        if (m.programCode == QLatin1String("000"))
            continue;
        // Two modules may share a code; one rights row serves both.
        if (scalar(db, QStringLiteral("select count(*) from acctright where comp = ? and user_no = ? and u_prog = ?"),
                   {comp, QStringLiteral("admin"), m.programCode})
                .toInt() > 0)
            continue;
        // All seven right flags are set to "Y", which gives admin every right of the module.
        exec(db,
             QStringLiteral("insert into acctright (user_no, u_prog, u_progname, u_view, u_add, u_delete, u_save, "
                            "u_ptint, u_lock, u_cost, comp) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {QStringLiteral("admin"), m.programCode, m.caption, yes, yes, yes, yes, yes, yes, yes, comp});
    }
}

} // namespace orl
