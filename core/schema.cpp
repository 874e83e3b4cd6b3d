/*
 * Declares the database schema as text: a column list per table, a separate list of keys and
 * indexes, and the captions operators know rows by. build() turns each table into a TableDef. It
 * parses every column with one regular expression and attaches the keys and names whose table name
 * matches exactly. The two table sets are built on first use and kept in function-local statics,
 * so pointers from findTable and TableDef::column stay valid. currentSchemaVersion is the highest
 * since or widened number found anywhere, so a new entry carrying a higher number raises the
 * version.
 */
#include "schema.h"

#include <QRegularExpression>

namespace orl {

namespace {

// One table as written. Its column list is parsed by build() on first use rather than at compile
// time, so a misspelt definition shows up only then.
struct RawTable {
    // Matched exactly, case included, against the table field of kKeys and kNames.
    const char *name;
    // Comma-separated definitions in the form parseColumn accepts. The literals of one list are
    // joined by the compiler, so each must end with a comma, or its last column runs into the next
    // literal's first.
    const char *columns;
    // Only mail_set and mail_log give a version here, 10; the others keep 1.
    int since = 1; // schema version that added the table
};

// Column lists in stored order: "name type" where type is text(n), memo, int or float.
// account.user_pas holds a salted password hash and is wider than the other text columns.
// clang-format off
const RawTable kMembershipTables[] = {
    {"company",
     "comp_name text(50), comp_title text(50), comp_tel text(50), comp_add text(50),"
     "comp_fax text(50), comp_web text(50), comp_mail text(50), comp_no text(50), comp_ivno text(255),"
     "comp_date text(255)"},
    {"store",
     "store_no text(50), comp text(255)"},
    {"account",
     "user_no text(50), user_name text(50), user_pas text(255), comp text(255), user_tel text(50),"
     "user_add text(50), user_mail text(50)"},
    {"acctright",
     "user_no text(50), u_prog text(50), u_progname text(50), u_view text(50), u_add text(50),"
     "u_delete text(50), u_save text(50), u_ptint text(50), u_lock text(50), u_cost text(50),"
     "comp text(255)"},
    {"sampleright",
     "mainitem text(50), itemname text(50), user_no text(50), u_prog text(50), u_progname text(50),"
     "u_view text(50), u_add text(50), u_delete text(50), u_save text(50), u_ptint text(50),"
     "class_name text(50), form_name text(50), u_lock text(50), u_cost text(50)"},
    {"myfavor",
     "sn int, itemname text(255), u_progname text(255), out_path text(255), out_p text(255),"
     "comp_no text(255), user_no text(255), u_prog text(255)"},
    {"catlog",
     "cat_name text(50), cat_type text(50), sn text(50), comp text(50), cat_log text(255)"},
    {"custom",
     "cus_no text(50), cus_date text(50), cus_name text(50), cus_add text(50), cus_tel1 text(50),"
     "cus_tel2 text(50), cus_fax text(50), cus_birth text(50), cus_inv text(50), cus_mery text(50),"
     "cus_title text(50), cus_mail text(50), cus_level text(50), cus_att text(50), cus_up text(50),"
     "cus_upname text(50), cus_rel text(50), cus_blod text(50), cus_id text(50), cus_tech text(50),"
     "cus_type text(50), cus_mailtype text(50), cus_sex text(50), cus_job text(50),"
     "cus_birth1 text(50), cus_mono memo, cus_pic text(50), cus_cardno text(50), cus_ename text(50),"
     "cus_add1 text(50), cus_tel3 text(50), cus_father text(50), cus_mother text(50),"
     "cus_age text(50), cus_school text(50), cus_class text(50), comp text(255), cus_zip text(255),"
     "cus_add2 text(255), cus_id2 text(255), cus_id3 text(255), cus_rel2 text(255),"
     "cus_rel3 text(255), cus_bank1 text(255), cus_bank2 text(255), cus_bank3 text(255), cus_his memo,"
     "cus_up1 text(255), cus_upname1 text(255), cus_up2 text(255), cus_upname2 text(255)"},
    {"custom1",
     "cus_no text(50), cus_date text(50), cus_name text(50), cus_tel1 text(50), cus_tel2 text(50),"
     "cus_fax text(50), cus_att text(50), cus_add text(50), cus_inv text(50), cus_birth text(50),"
     "cus_title text(50), cus_mail text(50), cus_level text(50), cus_mery text(50)"},
    {"cushis",
     "his_date text(50), his_att text(50), his_type text(50), his_memo text(50), cus_no text(50),"
     "comp text(50), cus_name text(50), his_memo1 memo"},
    {"schedule",
     "sch_date text(50), sch_time text(50), sch_title text(50), sch_cus text(50), sch_att text(50),"
     "sch_tel text(50), sch_hit text(50), sch_memo memo, comp text(50)"},
    {"ptemp",
     "P00 text(50), P01 text(50), P02 text(50), P03 text(50), P04 text(50), P05 text(50),"
     "P06 text(50), P07 text(50), P08 text(255), P09 text(255), P10 text(255)"},
    {"ptemp1",
     "P00 text(50), P01 text(50), P02 text(50), P03 text(50), P04 text(50), P05 text(50),"
     "P06 text(50), P07 text(50), P08 text(50), P09 text(50), P10 text(50)"},
    {"rent_m",
     "rent_fdate text(50), rent_date text(50), rent_no text(50), rent_ip text(50), rent_name text(50),"
     "rent_money int, rent_itemno text(50), rent_itemname text(50), rent_att text(50),"
     "rent_tel1 text(50), rent_mail text(50), rent_add text(50), rent_itemsn text(50),"
     "rent_invname text(50), rent_memo text(255), rent_user text(50), rent_sdate text(50),"
     "rent_time text(50), rent_day text(50), rent_rday text(50), rent_rservice text(50),"
     "comp text(50), rent_invtype text(50), rent_suser text(50), rent_return text(50),"
     "rent_redate text(50), rent_time_save text(50), rent_money1 int, rent_bank1 text(255),"
     "rent_bank2 text(255), rent_bank3 text(255), rec_save text(255), rec_savetime text(255),"
     "rec_lock text(255), rec_locktime text(255), rent_invtitle text(255)"},
    {"acct_m",
     "acct_no text(50), acct_money int, acct_cash int, acct_check text(50), acct_checknum int,"
     "acct_checkdate text(50), acct_other int, comp text(50), acct_date text(50), acct_ip text(50),"
     "acct_name text(50), acct_type text(50), acct_memo1 text(50), acct_bank1 text(255),"
     "acct_bank2 text(255), acct_bank3 text(255), acct_bank int, finc_no text(255),"
     "acct_memo2 text(255), acct_memo3 text(255), rec_save text(255), rec_savetime text(255),"
     "rec_lock text(255), rec_locktime text(255), acct_re int"},
    {"stock_m",
     "stock_type text(50), stock_date text(50), stock_no text(50), stock_name text(50),"
     "stock_ip text(50), stock_tel1 text(50), stock_add text(50), stock_sum int, stock_text int,"
     "stock_total int, stock_pay text(50), stock_send text(50), stock_out text(50),"
     "stock_invname text(50), stock_option int, stock_invtype text(50), stock_mail text(50),"
     "stock_re int, stock_re1 int, stock_acct int, stock_ar int, stock_ivno text(50),"
     "stock_store text(50), comp text(50), acct_no text(50), stock_re2 int, acct_type int,"
     "acct_date text(255), stock_att text(50), stock_card text(50), stock_cardno text(50),"
     "finc_no text(50), stock_memo1 text(50), stock_memo2 text(50), stock_memo3 text(50),"
     "stock_user text(50), rent_no text(50), rent_time_save text(50)"},
    {"stock_item",
     "stock_no text(50), stock_sn text(50), item_no text(50), item_name text(50), item_q int,"
     "item_p int, item_s int, item_out text(50), item_p0 int, item_notext int, item_text int,"
     "item_dis int, stock_type text(50), stock_num int, stock_acct int, stock_date text(50),"
     "stock_store text(50), comp text(50)"},
    {"service_list",
     "item_cat text(50), comp text(50), item_name text(50), item_p int, sn text(50)"},
    {"premoney",
     "comp text(50), par_no text(50), par_ar int, par_armon int, par_date text(50), par_ip text(50),"
     "par_name text(50), par_mono memo, rec_save text(255), rec_savetime text(255),"
     "rec_lock text(255), rec_locktime text(255), par_invname text(255), par_invtitle text(255),"
     "finc_no text(255), par_ivno text(255), par_invtype text(255), par_add text(255),"
     "par_tel text(255), par_user text(255), par_memo text(255)"},
    {"service_m",
     "comp text(50), ser_date text(50), ser_no text(50), ser_name text(50), ser_ip text(50),"
     "ser_tel1 text(50), ser_mail text(50), ser_add text(50), ser_sum int, ser_text int,"
     "ser_total int, ser_invtype text(50), ser_re int, ser_ar int, ser_ivno text(50),"
     "ser_card text(50), ser_cardno text(50), ser_itemno text(50), ser_itemname text(50),"
     "ser_itemsn text(50), ser_itemlabel text(50), ser_invname text(50), ser_att text(50),"
     "ser_memo text(255), ser_user text(50), finc_no text(50), ser_store text(50), ser_type text(255),"
     "rec_save text(255), rec_savetime text(255), rec_lock text(255), rec_locktime text(255),"
     "ser_invtitle text(255)"},
    {"service_item",
     "comp text(50), ser_no text(50), ser_date text(50), item_cat text(50), item_name text(50),"
     "item_p int, sn text(50), ser_type text(255)"},
    {"service_ar",
     "comp text(50), ser_no text(50), ser_date text(50), ser_num int, ser_user text(50),"
     "ser_memo text(255), sn text(50), ser_type text(255), finc_no text(255)"},
    {"service_par",
     "ser_no text(50), par_no text(50), par_ar int, par_armon int, par_mon int, par_date text(50),"
     "comp text(50), par_meno text(50), sn text(50), par_user text(50), ser_type text(255)"},
    {"class_m",
     "class_no text(50), class_date text(50), class_name text(50), class_tech1 text(50),"
     "class_tech2 text(50), class_room text(50), class_time text(50), class_item1 text(50),"
     "class_mon1 float, class_item2 text(50), class_mon2 float, comp text(50), class_item3 text(50),"
     "class_mon3 float, class_item4 text(50), class_mon4 float, class_item5 text(50),"
     "class_mon5 float, class_item6 text(50), class_mon6 float, class_item7 text(50),"
     "class_mon7 float, class_item8 text(50), class_mon8 float, class_item9 text(50),"
     "class_mon9 float, class_item10 text(50), class_mon10 float, class_type1 text(50),"
     "class_type2 text(50), class_type3 text(50), class_type4 text(50), class_type5 text(50),"
     "class_type6 text(50), class_type7 text(50), class_type8 text(50), class_type9 text(50),"
     "class_type10 text(50), class_memo text(255), class_ardate text(50), class_type text(50),"
     "class_long text(50), class_state text(50), class_stime text(255), class_etime text(255),"
     "class_num int, class_sdate text(255), class_edate text(255)"},
    {"class_ar",
     "comp text(50), class_no text(50), class_name text(50), class_date text(50), class_time text(50),"
     "class_item1 text(50), class_mon1 float, class_item2 text(50), class_mon2 float,"
     "class_item3 text(50), class_mon3 float, class_item4 text(50), class_mon4 float,"
     "class_item5 text(50), class_mon5 float, class_item6 text(50), class_mon6 float,"
     "class_item7 text(50), class_mon7 float, class_item8 text(50), class_mon8 float,"
     "class_item9 text(50), class_mon9 float, class_item10 text(50), class_mon10 float,"
     "class_type text(50), class_day text(50), class_velta text(50), class_stime text(255),"
     "class_etime text(255)"},
    {"student_class",
     "comp text(50), class_no text(50), class_name text(50), class_date text(50),"
     "class_userno text(50), class_type text(50), class_username text(50), class_userset text(50),"
     "class_memo text(255) widened 6, class_tel text(255), class_mail text(255), class_acct int,"
     "class_add text(255), class_zip text(255), class_num int, class_area text(255), class_p float,"
     "class_out float, ser_type text(255), ser_no text(255), sn text(255), class_way text(50) since 4"},
    {"student_ar",
     "comp text(50), class_no text(50), class_name text(50), class_date text(50), class_time text(50),"
     "class_item1 text(50), class_mon1 float, class_item2 text(50), class_mon2 float,"
     "class_item3 text(50), class_mon3 float, class_item4 text(50), class_mon4 float,"
     "class_item5 text(50), class_mon5 float, class_item6 text(50), class_mon6 float,"
     "class_item7 text(50), class_mon7 float, class_item8 text(50), class_mon8 float,"
     "class_item9 text(50), class_mon9 float, class_item10 text(50), class_mon10 float,"
     "class_userno text(50), class_type text(50), class_acct float, class_re float, class_ar float,"
     "acct_no text(50), acct_date text(50), acct_memo text(50), class_username text(50),"
     "class_day text(50), class_velta text(50)"},
    {"clock",
     "comp text(50), clock_emp text(50), clock_no text(50), clock_sn int, class_no text(50),"
     "class_item text(50), clock_dat1 text(50), clock_stime1 text(50), clock_etime1 text(50),"
     "clock_dat2 text(50), clock_stime2 text(50), clock_etime2 text(50)"},
    {"student_active",
     "class_no text(50), class_name text(50), class_date text(50), class_type text(50),"
     "class_userno text(50), class_username text(50), class_num int, class_tel text(255),"
     "class_area text(255), class_zip text(255), class_add text(255), class_mail text(255),"
     "class_memo text(50), class_acct int, class_ar int, comp text(50), class_userset text(50),"
     "class_car text(255)"},
    {"item",
     "item_no text(50), item_name text(50), item_cat text(50), item_label text(50), item_ps text(50),"
     "item_cost text(50), item_p0 int, item_p1 int, item_p2 int, item_p3 int, item_p4 int,"
     "item_pt int, item_pts text(50), item_pic text(50), item_safe int, comp text(50)"},
    {"sms",
     "sms_no int, sms_type text(50), sms_memo text(255)"},
    // A company's mail server; the password is needed in clear to log in, so it is never shown.
    {"mail_set",
     "comp text(50), mail_host text(255), mail_port int, mail_security text(50), mail_user text(255),"
     "mail_pass text(255), mail_name text(255), mail_from text(255), mail_pace int", 10},
    // One row a member and message: what the server answered.
    {"mail_log",
     "comp text(50), cus_no text(50), mail_addr text(255), mail_subject text(255), mail_time text(50),"
     "mail_result text(255)", 10},
};

// Kept apart from the membership tables. findTable and currentSchemaVersion read both sets,
// membership first.
const RawTable kZipcodeTables[] = {
    {"ZIPCODE",
     "ZIP text(255), CITY text(255), AREA text(255), ROAD text(255), NUM text(255), ECITY text(20),"
     "EAREA text(25), EROAD text(70)"},
};
// clang-format on

struct KeySpec {
    // Written as a RawTable name, case included; a spelling that matches no table attaches to
    // nothing.
    const char *table;
    // Unique entries become uniqueKeys, one row per value set, such as comp with cus_no in custom;
    // the others become plain indexes.
    bool unique;
    // Column names separated by single spaces, in index order.
    const char *columns;
    // Schema version that added the key; the entries reach up to 11 for the stock_item sums.
    int since = 1;
};

// Natural keys the modules find rows by, and the indexes of their frequent lookups.
const KeySpec kKeys[] = {
    {"company", true, "comp_name"},
    {"store", true, "comp store_no"},
    {"account", true, "comp user_no"},
    {"acctright", true, "comp user_no u_prog"},
    {"sampleright", false, "form_name"},
    {"myfavor", false, "comp_no user_no"},
    {"catlog", false, "comp cat_type"},
    {"custom", true, "comp cus_no"},
    {"custom", false, "comp cus_name"},
    // The member chart counts one of these per company from the index, not the wide member rows.
    {"custom", false, "comp cus_type", 4},
    {"custom", false, "comp cus_school", 4},
    {"custom", false, "comp cus_blod", 4},
    {"custom", false, "comp cus_sex", 4},
    {"custom1", true, "cus_no"},
    {"cushis", false, "comp cus_no"},
    // The phone-visit statistics select a company's visits by date.
    {"cushis", false, "comp his_date", 8},
    {"schedule", false, "comp sch_date"},
    {"rent_m", true, "comp rent_no"},
    {"rent_m", false, "comp rent_ip"},
    {"acct_m", true, "comp acct_no"},
    {"stock_m", true, "comp stock_type stock_no"},
    {"stock_m", false, "comp stock_no"},
    {"stock_m", false, "comp rent_no"},
    {"stock_m", false, "comp stock_ip"},
    {"stock_item", false, "comp stock_type stock_no"},
    {"stock_item", false, "item_no stock_store"},
    {"service_list", false, "comp item_cat"},
    {"premoney", true, "comp par_no"},
    {"premoney", false, "comp par_ip"},
    {"service_m", true, "comp ser_no"},
    {"service_m", false, "comp ser_ip"},
    {"service_item", false, "comp ser_no"},
    {"service_ar", false, "comp ser_no"},
    {"service_par", false, "comp ser_no"},
    {"service_par", false, "comp par_no"},
    // A document takes one portion of a prepayment: its rows are summed and locked by that pair.
    {"service_par", true, "comp ser_no par_no", 3},
    {"class_m", true, "comp class_type class_no"},
    {"class_ar", false, "comp class_no"},
    {"student_class", false, "comp class_no"},
    {"student_class", false, "comp ser_no"},
    {"student_class", false, "comp class_userno"},
    // A course's members in member order: without it the embedded engine walks the whole company's
    // rows through (comp, class_userno) to avoid a sort.
    {"student_class", false, "comp class_no class_userno", 9},
    {"student_ar", false, "comp class_userno"},
    {"clock", false, "comp clock_emp clock_dat2"},
    // The attendance report reads a course's clock rows.
    {"clock", false, "comp class_no", 4},
    // One row a member and day: a second clocking updates it, also from another workstation.
    {"clock", true, "comp clock_emp clock_dat2", 6},
    // The clock finds a scanned card number among the members.
    {"custom", false, "comp cus_cardno", 6},
    // The member query's name box searches the contact name anywhere in it: the index is read
    // in place of the wide member rows.
    {"custom", false, "comp cus_att", 8},
    {"student_active", false, "comp class_no"},
    {"student_active", false, "comp class_userno"},
    {"item", true, "item_no"},
    // A product's movements and stock are summed from its lines of one company.
    {"stock_item", false, "comp item_no stock_date", 2},
    // The statistics lists read a company's documents by date (fee bills and receipts of one kind),
    // agreements by expiry and the charges of a class by period.
    {"service_m", false, "comp ser_date", 5},
    {"stock_m", false, "comp stock_type stock_date", 5},
    {"rent_m", false, "comp rent_fdate", 5},
    {"acct_m", false, "comp acct_type acct_date", 5},
    {"student_ar", false, "comp class_no class_velta", 5},
    // Stock on hand sums stock_num per product from the index alone: of the company up to a day, or of
    // one of its warehouses.
    {"stock_item", false, "comp item_no stock_date stock_num", 11},
    {"stock_item", false, "comp stock_store item_no stock_date stock_num", 11},
    {"ZIPCODE", false, "CITY AREA"},
    {"mail_set", true, "comp", 10},
    // A second sending looks up who already received a subject.
    {"mail_log", false, "comp mail_subject cus_no", 10},
};

struct NameSpec {
    // Same exact-match rule as KeySpec::table.
    const char *table;
    // The operator's word for one row; UTF-8 text, read with fromUtf8 in build().
    const char *caption;
    // Space-separated columns whose values name a row, such as cus_no and cus_name for a member.
    const char *columns;
};

// What an operator calls a row of the tables the windows write.
const NameSpec kNames[] = {
    {"company", "公司", "comp_name"},
    {"store", "地區", "comp store_no"},
    {"account", "使用者", "user_no user_name"},
    {"acctright", "權限", "user_no u_progname"},
    {"catlog", "常用資料", "cat_name"},
    {"custom", "會員", "cus_no cus_name"},
    {"custom1", "客戶廠商", "cus_no cus_name"},
    {"cushis", "電訪紀錄", "cus_no his_date"},
    {"schedule", "待辦事項", "sch_date"},
    {"rent_m", "會費單", "rent_no"},
    {"acct_m", "收款單", "acct_no"},
    {"stock_m", "單據", "stock_type stock_no"},
    {"stock_item", "單據明細", "stock_no"},
    {"service_list", "收費項目", "item_cat item_name"},
    {"premoney", "預收款", "par_no"},
    {"service_m", "單據", "ser_no"},
    {"class_m", "課程活動", "class_no class_name"},
    {"item", "教材", "item_no item_name"},
    {"mail_set", "郵件設定", "comp"},
};

// Parses one definition into a ColumnDef. Only build() calls it, so its input is a piece of a
// RawTable column list, possibly with spaces left around it by the comma split.
ColumnDef parseColumn(const QString &definition)
{
    // "name type", or "name type since N" for a column that schema version N added, or "name type
    // widened N" for a text column that version N made wider.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\w+)\s+(text\((\d+)\)|memo|int|float)(?:\s+since\s+(\d+))?(?:\s+widened\s+(\d+))?\s*$)"));
    const auto m = re.match(definition);
    // The assertion stops a debug build at the first definition the pattern refuses, naming it.
    Q_ASSERT_X(m.hasMatch(), "schema", qPrintable(definition));
    ColumnDef c;
    // Names keep the case written, while lookups through TableDef::column ignore case.
    c.name = m.captured(1);
    const QString type = m.captured(2);
    // Capture 3 holds the width of a text column: "text(255)" gives 255. Memo, int and float leave
    // width as ColumnDef sets it.
    if (type.startsWith(QLatin1String("text"))) {
        c.type = ColumnType::Text;
        c.width = m.captured(3).toInt();
    } else if (type == QLatin1String("memo")) {
        c.type = ColumnType::Memo;
    } else if (type == QLatin1String("int")) {
        c.type = ColumnType::Integer;
    } else {
        // The pattern admits only float here once text, memo and int are ruled out.
        c.type = ColumnType::Float;
    }
    // Captures 4 and 5 are optional. "class_way text(50) since 4" sets since to 4. "class_memo
    // text(255) widened 6" sets widened to 6, while since keeps ColumnDef's default.
    if (m.hasCaptured(4))
        c.since = m.captured(4).toInt();
    if (m.hasCaptured(5))
        c.widened = m.captured(5).toInt();
    return c;
}

// Takes the array by reference, so N, its length, sizes the reserve exactly.
template <size_t N> std::vector<TableDef> build(const RawTable (&raw)[N])
{
    std::vector<TableDef> tables;
    tables.reserve(N);
    for (const RawTable &r : raw) {
        TableDef t;
        t.name = QString::fromLatin1(r.name);
        // The table's own since comes from the RawTable; columns, keys and indexes carry their own
        // numbers.
        t.since = r.since;
        // SkipEmptyParts drops the empty piece after a trailing comma; the spaces around each
        // piece are allowed by the pattern.
        const QStringList specs = QString::fromLatin1(r.columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &s : specs)
            t.columns.push_back(parseColumn(s));
        // Each table gets every matching kKeys entry, in list order. One column set can appear
        // twice: clock has "comp clock_emp clock_dat2" as an index since 1 and as a unique key
        // since 6, and the two land in different lists.
        for (const KeySpec &k : kKeys) {
            if (t.name != QLatin1String(k.table))
                continue;
            // Split on single spaces, so the key strings must not hold double spaces.
            const QStringList cols = QString::fromLatin1(k.columns).split(QLatin1Char(' '));
            if (k.unique)
                t.uniqueKeys.push_back({cols, k.since});
            else
                t.indexes.push_back({cols, k.since});
        }
        // Tables missing from kNames, such as ptemp or ZIPCODE, keep their own name as caption and
        // get no name columns here.
        t.caption = t.name;
        // The loop does not stop at a match, so a later entry for the same table would override an
        // earlier one.
        for (const NameSpec &n : kNames) {
            if (t.name == QLatin1String(n.table)) {
                t.caption = QString::fromUtf8(n.caption);
                t.nameColumns = QString::fromLatin1(n.columns).split(QLatin1Char(' '));
            }
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

} // namespace

// Returns the first column whose name matches regardless of case, so "CUS_NO" finds cus_no; null
// when none does. The pointer points into columns and lives as long as the TableDef.
const ColumnDef *TableDef::column(const QString &n) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Names in stored order, as written in the lists.
QStringList TableDef::columnNames() const
{
    QStringList names;
    names.reserve(int(columns.size()));
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

const std::vector<TableDef> &membershipTables()
{
    // Built once on the first call, which the language guarantees even with several threads; later
    // calls get the same vector.
    static const std::vector<TableDef> tables = build(kMembershipTables);
    return tables;
}

const std::vector<TableDef> &zipcodeTables()
{
    // Same single build as membershipTables, for the zipcode set.
    static const std::vector<TableDef> tables = build(kZipcodeTables);
    return tables;
}

const TableDef *findTable(const QString &name)
{
    // Membership tables are searched before zipcode tables and the first match wins. Case is
    // ignored, so "zipcode" finds ZIPCODE.
    for (const auto *set : {&membershipTables(), &zipcodeTables()})
        for (const TableDef &t : *set)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

// The maximum over every table, column, index and unique key. With the lists as they stand, the
// stock_item indexes marked 11 give 11, above mail_set and mail_log at 10.
int currentSchemaVersion()
{
    // Starting at 1 keeps the result at least 1 whatever the entries hold.
    int v = 1;
    for (const auto *set : {&membershipTables(), &zipcodeTables()})
        for (const TableDef &t : *set) {
            v = std::max(v, t.since);
            // A column counts by both numbers, so class_memo's widened 6 raises the version as a
            // new column would.
            for (const ColumnDef &c : t.columns)
                v = std::max({v, c.since, c.widened});
            // Indexes and unique keys count alike: the student_class index's 9 and the clock
            // unique key's 6 both feed the maximum.
            for (const IndexDef &i : t.indexes)
                v = std::max(v, i.since);
            for (const IndexDef &k : t.uniqueKeys)
                v = std::max(v, k.since);
        }
    return v;
}

} // namespace orl
