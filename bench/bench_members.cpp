// Times the member window on 100,000 members of one company against the raw database work:
// opening the window, moving to another member (record, visits, courses, activities), the
// toolbar search (by text and by telephone), and importing 10,000 members from an .xlsx sheet;
// each also against the engine's own read; on SQLite and, with ORLENTA_TEST_PG, PostgreSQL.
#include "benchdata.h"
#include "core/session.h"
#include "core/sheetreader.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "members/memberrules.h"
#include "members/tnuminput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include <xlsxwriter.h>

using namespace orl;

namespace {

// Times one run of work in wall-clock milliseconds.
double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Returns the fastest of the given number of runs of work.
double best(int rounds, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < rounds; ++i)
        out = std::min(out, ms(work));
    return out;
}

void line(const char *what, double took, double raw, double target)
{
    // "met" needs a time strictly below the target. The ratio is took divided by raw.
    std::printf("%-40s %9.1f ms   raw %8.1f ms   %5.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "met" : "not met");
}

// Visits and courses for every tenth member, so the child queries have rows to pass over.
void fillHistories(const QSqlDatabase &db)
{
    // All inserts run in one transaction. Each exec uses the five values bound just before it.
    TransactionGuard guard(db);
    QSqlQuery his(db), cls(db);
    his.prepare(QStringLiteral("insert into cushis (comp, cus_no, his_date, his_att, his_memo) values (?,?,?,?,?)"));
    cls.prepare(QStringLiteral("insert into student_class (comp, class_no, class_name, class_date, class_userno) "
                               "values (?,?,?,?,?)"));
    // Every tenth member gets three visits and three class rows. With 100,000 members, that is
    // 10,000 members × 3 = 30,000 rows in each table.
    for (int i = 0; i < bench::kMembers; i += 10) {
        const QString no = QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0'));
        for (int k = 0; k < 3; ++k) {
            for (const QVariant &v :
                 QVariantList{QStringLiteral("總公司"), no, QStringLiteral("2024/0%1/15").arg(k + 1),
                              QStringLiteral("家長"), QStringLiteral("詢問課程")})
                his.addBindValue(v);
            if (!his.exec())
                throw DbError(his.lastError(), his.lastQuery());
            for (const QVariant &v :
                 QVariantList{QStringLiteral("總公司"), QStringLiteral("C%1").arg(k), QStringLiteral("鋼琴班"),
                              QStringLiteral("2024/0%1/01").arg(k + 1), no})
                cls.addBindValue(v);
            if (!cls.exec())
                throw DbError(cls.lastError(), cls.lastQuery());
        }
    }
    guard.commit();
}

QString writeSheet(const QString &path, int rows)
{
    // Row 0 holds the import headings. Rows 1 to rows fill only columns 0, 1, 3, 5, 8 and 15,
    // leaving the others blank. The member numbers run from N000001 upward, so the imported rows
    // can be found by their N prefix.
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "custom");
    const auto &cols = memberrules::importColumns();
    for (size_t c = 0; c < cols.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), cols[c].heading, nullptr);
    for (int r = 1; r <= rows; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, QStringLiteral("N%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8(),
                               nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, "王小明", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, "台北市中正區重慶南路一段122號", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, "02-2345-6789", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 8, "1990/05/17", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 15, "member@example.tw", nullptr);
    }
    workbook_close(book);
    return path;
}

// Steps through a query's rows and values: what any reading of them must at least do.
double rawQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // Unlike the read in bench_inventory, this does not check the exec result. The cells vector is
    // freed inside the timed lambda.
    return ms([&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        std::vector<QVariant> cells;
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                cells.push_back(q.value(i));
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Everything below runs once for each backend that runOnBothBackends opens.
    return bench::runOnBothBackends(QStringLiteral("orl_bench_members"), [&](const QSqlDatabase &db,
                                                                             const char *backend) {
        std::printf("\n== %s ==\n", backend);
        bench::fillMembers(db);
        fillHistories(db);
        session().company = QStringLiteral("總公司");
        const ModuleContext context{
            QStringLiteral("numinput"), QStringLiteral("B01"), {}, RightsFlags{true, true, true, true, true, true}, {}};

        QVariantList listValues;
        const QString listSql = memberrules::listSql(QString(), listValues, session().company);
        // This single raw read is set against the first open, which is also a single run.
        const double rawOpen = rawQuery(db, listSql, listValues);
        std::unique_ptr<Tnuminput> w;
        // The first open includes costs that are paid only once in the process. It is reported
        // apart from the best of three below.
        const double firstOpen = ms([&] { w = std::make_unique<Tnuminput>(nullptr, context); });
        line("open the window (first time)", firstOpen, rawOpen, 1000);
        const double open = best(3, [&] {
            // Resetting first destroys the old window before the new one is built, so two windows
            // never exist at the same time.
            w.reset();
            w = std::make_unique<Tnuminput>(nullptr, context);
        });
        line("open the window (best of 3)", open, best(3, [&] { rawQuery(db, listSql, listValues); }), 1000);
        bench::printEngine(open, best(3, [&] { bench::engineQueryMs(db, listSql, listValues); }), 2.0);

        const QString no = QStringLiteral("M000500");
        // Sums one read of the current custom row by rid and one read of each child table for
        // member M000500. cushis is matched on cus_no and the other two tables on class_userno,
        // which is chosen where qstrcmp is nonzero: "student_active" gives class_userno.
        auto moveReads =
            [&](const std::function<double(const QSqlDatabase &, const QString &, const QVariantList &)> &read) {
                double took = read(db, QStringLiteral("select * from custom where rid = ?"), {w->Query1->rowId()});
                for (const char *t : {"cushis", "student_class", "student_active"})
                    took += read(
                        db,
                        QStringLiteral("select * from %1 where comp = ? and %2 = ?")
                            .arg(QLatin1String(t), QLatin1String(qstrcmp(t, "cushis") ? "class_userno" : "cus_no")),
                        {session().company, no});
                return took;
            };
        // The raw move is a single run, while the engine move is the best of 20 runs.
        const double rawMove = ms([&] { moveReads(rawQuery); });
        double engineMove = 1e18;
        for (int i = 0; i < 20; ++i)
            engineMove = std::min(engineMove, moveReads(bench::engineQueryMs));
        // Moving to M000500 first means that every round starts from the same member.
        w->Query1->locate(QStringLiteral("cus_no"), no);
        // Each round moves forward one member and back again, so the rounds cover the same two
        // moves. Halving the best round gives the time of one move.
        const double move = best(20,
                                 [&] {
                                     w->toolbarsbnextClick();
                                     w->toolbarsbpriorClick();
                                 }) /
                            2;
        line("move to another member", move, rawMove, 50);
        bench::printEngine(move, engineMove);

        QVariantList searchValues;
        const QString searchSql = memberrules::listSql(QStringLiteral("陳志明1"), searchValues, session().company);
        const double rawSearch = rawQuery(db, searchSql, searchValues);
        // The text is set once before timing, and every round searches the same text.
        w->toolbar->Edit1->setText(QStringLiteral("陳志明1"));
        const double search = best(3, [&] { w->toolbarSpeedButton10Click(); });
        line("toolbar search", search, rawSearch, 100);
        bench::printEngine(search, best(3, [&] { bench::engineQueryMs(db, searchSql, searchValues); }));

        // A telephone number compares the telephone columns by their digits.
        const QString phone = QStringLiteral("0912-345");
        QVariantList phoneValues;
        const QString phoneSql = memberrules::listSql(phone, phoneValues, session().company);
        const double rawPhone = rawQuery(db, phoneSql, phoneValues);
        w->toolbar->Edit1->setText(phone);
        const double phoneSearch = best(3, [&] { w->toolbarSpeedButton10Click(); });
        line("toolbar search by telephone", phoneSearch, rawPhone, 100);
        bench::printEngine(phoneSearch, best(3, [&] { bench::engineQueryMs(db, phoneSql, phoneValues); }));

        // The 10,000 sheet rows are written before the timing starts, so only reading, planning
        // and importing count.
        const QString sheet = writeSheet(dir.filePath(QStringLiteral("import.xlsx")), 10000);
        SheetTable table;
        int added = 0;
        const double import = ms([&] {
            table = readSheet(sheet, QStringLiteral("custom"));
            added = memberrules::importMembers(db, session().company,
                                               memberrules::planImport(db, session().company, table));
        });
        // The raw work: the same 10,000 inserts, prepared, in one transaction.
        exec(db, QStringLiteral("delete from custom where cus_no like 'N%'"));
        // The delete above removes the imported N rows first, so these inserts recreate the same
        // member numbers. Columns 0, 1, 3, 5 and 8 are the ones the sheet wrote, and column 15 is
        // not inserted here.
        const double rawImport = ms([&] {
            TransactionGuard guard(db);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into custom (comp, cus_no, cus_name, cus_add, cus_tel1, cus_birth) "
                                     "values (?,?,?,?,?,?)"));
            for (const SheetRow &sheetRow : table.rows) {
                const QStringList row = sheetRow.texts();
                for (const QVariant &v : QVariantList{session().company, row[0], row[1], row[3], row[5], row[8]})
                    q.addBindValue(v);
                q.exec();
            }
            guard.commit();
        });
        line("import 10,000 rows from .xlsx", import, rawImport, 5000);
        std::printf("\n(%d added)\n", added);
        // The window is destroyed while the callback's connection is still open.
        w.reset();
    });
}
