/*
 * Holds the main menu as one constant table of rows in menu order and turns it, once, into the
 * MenuItemDef list that the main window builds its menus from and that findMenuItem searches. Each
 * row names its parent submenu, its kind, the window and program code it opens, its document kind,
 * which checks apply and whether it is hidden.
 */
#include "mainmenu.h"

namespace orl {

namespace {

// Plain C strings keep the table constant; an empty string means no value, such as no parent for a
// menu-bar entry.
struct Row {
    const char *name;
    const char *caption;
    const char *parent;
    MenuKind kind;
    const char *windowName;
    const char *programCode;
    const char *documentKind;
    const char *checks; // "W", "R" or both
    bool hidden;
};

// Aliases for the kind column of kRows; Clock is written out in full where it is used.
constexpr MenuKind S = MenuKind::Submenu;
constexpr MenuKind M = MenuKind::Module;
constexpr MenuKind C = MenuKind::Command;
constexpr MenuKind X = MenuKind::Nothing;
constexpr MenuKind L = MenuKind::Separator;

// Items whose modules this system builds are shown, disabled until their module is registered.
// N10 and N1 stay hidden because their captions repeat visible items; so do N39 (nothing
// behind it) and N41 (the support pages).
const Row kRows[] = {
    {"N13", "&系統設定", "", S, "", "", "", "", false},
    {"N14", "&公司設定", "N13", M, "sysset", "A01", "", "WR", false},
    {"N15", "&使用者權限", "N13", M, "Taccount", "A02", "", "WR", false},
    {"N44", "&常用資料", "N13", M, "custype", "A03", "", "WR", false},

    {"N16", "&基本資料", "", S, "", "", "", "", false},
    {"N17", "&會員資料", "N16", M, "numinput", "B01", "", "WR", false},
    {"N42", "&待辦事項", "N16", M, "schudle", "R00", "", "WR", false},
    {"", "-", "N16", L, "", "", "", "", false},
    {"N4", "發送&電子報", "N16", M, "sendmail", "B07", "", "WR", false},
    {"N21", "&廠商資料", "N16", M, "cusinput", "B06", "", "WR", false},
    {"N22", "&教材資料", "N16", M, "iteminput", "B03", "", "WR", false},

    {"N50", "&會費管理", "", S, "", "", "", "", false},
    {"N51", "&會費管理", "N50", M, "rent1_F", "F01", "", "WR", false},
    {"N52", "會費&收款", "N50", M, "acctlist2", "F02", "", "WR", false},

    {"N54", "&收費管理", "", S, "", "", "", "", false},
    {"N61", "收費&項目", "N54", M, "service_base", "G01", "", "WR", false},
    {"N55", "&預收作業", "N54", M, "premon", "B03", "", "WR", false},
    {"N56", "收費&作業", "N54", M, "numservice", "G02", "", "WR", false},

    {"N23", "&課程活動", "", S, "", "", "", "", false},
    {"N25", "課程&管理", "N23", M, "class_set", "C02", "", "WR", false},
    {"N43", "&活動管理", "N23", M, "active_set", "C03", "", "WR", false},
    {"N34", "&報名作業", "N23", M, "service", "C04", "", "WR", false},
    {"N45", "&上課打卡", "N23", MenuKind::Clock, "clock", "", "", "", false},
    {"", "-", "N23", L, "", "", "", "", false},
    {"N10", "&報名作業", "N23", M, "class_student", "C01", "", "WR", true},
    {"N1", "&學生繳費", "N23", M, "acctlist2", "C02", "", "WR", true},
    {"N8", "&班別管理", "N23", M, "class_mag", "C03", "", "WR", false},
    {"N31", "相關&報表", "N23", S, "", "", "", "", false},
    {"N26", "&繳費通知", "N31", X, "", "", "", "", false},
    {"N27", "學費收&款明細", "N31", X, "", "", "", "", false},
    {"N28", "&課程收費統計", "N31", M, "acctlist4", "C06", "", "WR", false},
    {"N40", "每日&收款統計", "N31", M, "acctlist6", "D07", "", "WR", false},

    {"N3", "&統計報表", "", S, "", "", "", "", false},
    {"N2", "會員&資料查詢", "N3", M, "memlist", "P01", "", "WR", false},
    {"N7", "&會員資料分析", "N3", M, "canaly3", "P02", "", "WR", false},
    {"N6", "&電訪資料統計", "N3", M, "cushis", "P03", "", "WR", false},
    {"", "-", "N3", L, "", "", "", "", false},
    {"N46", "&課程出席明細", "N3", M, "classlist1", "R01", "", "WR", false},
    {"N47", "&活動參加人員", "N3", M, "classlist2", "R02", "", "WR", false},
    {"N39", "常用表單&套印", "N3", X, "", "", "", "", true},
    {"", "-", "N3", L, "", "", "", "", false},
    {"N53", "年費&統計", "N3", M, "relist1", "R03", "", "WR", false},
    {"N62", "到&期統計", "N3", M, "relist3", "R04", "", "WR", false},
    {"", "-", "N3", L, "", "", "", "", false},
    {"N57", "收費&項目統計", "N3", M, "serlist1", "R05", "", "WR", false},
    {"N59", "會員&收費統計", "N3", M, "serlist3", "R06", "", "WR", false},
    {"", "-", "N3", L, "", "", "", "", true},

    {"N9", "&教材管理", "", S, "", "", "", "", false},
    {"N38", "&學生消費", "N9", M, "service", "D01", "", "WR", false},
    {"N11", "&進貨管理", "N9", M, "stock_3", "D03", "進貨", "WR", false},
    {"N18", "進貨&退回", "N9", M, "stock_4", "D04", "進貨退回", "WR", false},
    {"N19", "庫存&調整", "N9", M, "store", "D05", "調整", "WR", false},
    {"N29", "廠商&付款", "N9", M, "acctlist21", "D06", "", "WR", false},
    {"N32", "相關&報表", "N9", S, "", "", "", "", false},
    {"N20", "&庫存異動統計", "N32", M, "stocklist", "E01", "", "WR", false},
    {"N24", "庫存&現量統計", "N32", M, "stocklist2", "E02", "", "WR", false},

    {"N64", "拋轉&傳票", "", M, "finc_tranf", "X00", "", "WR", false},

    {"N41", "&線上支援", "", S, "", "", "", "", true},
    {"N33", "線上&討論", "N41", C, "", "", "", "", false},
    {"N12", "&線上更新", "N41", C, "", "", "", "", false},

    {"N65", "&系統工具", "", S, "", "", "", "", false},
    {"N37", "資料&連結", "N65", C, "", "", "", "", false},
    {"N36", "資料&備份", "N65", C, "", "", "", "", false},
    {"N70", "資料轉&移", "N65", C, "", "", "", "", false},
    {"N68", "&我的最愛", "N65", M, "favor", "", "", "W", false},
    {"N67", "&更換背景", "N65", C, "", "", "", "", false},

    {"Help1", "&說明", "", S, "", "", "", "", false},
    {"N5", "&手冊", "Help1", C, "", "", "", "", false},
    {"HelpAboutItem", "&關於...", "Help1", C, "", "", "", "", false},
};

} // namespace

const std::vector<MenuItemDef> &mainMenuItems()
{
    // A function-local static is initialised once even with concurrent callers; later calls return
    // the same vector, so pointers into it stay valid.
    static const std::vector<MenuItemDef> items = [] {
        std::vector<MenuItemDef> out;
        // Rows are copied in table order; several may share a window name, as N34 and N38 both
        // open "service" with program codes C04 and D01.
        for (const Row &r : kRows) {
            // The checks string becomes two flags: "WR" sets windowCheck and rightsCheck, "W" only
            // windowCheck, "" neither.
            const QString checks = QString::fromLatin1(r.checks);
            // Names, parents, window names and program codes are ASCII and read as Latin-1;
            // captions and document kinds hold Chinese text and are decoded as UTF-8.
            out.push_back({QString::fromLatin1(r.name), QString::fromUtf8(r.caption), QString::fromLatin1(r.parent),
                           r.kind, QString::fromLatin1(r.windowName), QString::fromLatin1(r.programCode),
                           QString::fromUtf8(r.documentKind), checks.contains(QLatin1Char('W')),
                           checks.contains(QLatin1Char('R')), r.hidden});
        }
        return out;
    }();
    return items;
}

const MenuItemDef *findMenuItem(const QString &name)
{
    // An empty name never matches, so the unnamed separator rows cannot be found; with duplicate
    // names the first row in menu order wins.
    for (const MenuItemDef &item : mainMenuItems())
        if (!name.isEmpty() && item.name == name)
            return &item;
    return nullptr;
}

} // namespace orl
