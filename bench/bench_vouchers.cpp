// Loading a month of fee bills and posting them as vouchers, against the same inserts and updates
// prepared and run in one transaction.
#include "benchdata.h"

#include "core/datamodule.h"
#include "core/dataset.h"
#include "core/referencedata.h"
#include "core/transaction.h"
#include "core/vouchertransfer.h"
#include "support/accountingdb.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace orl;
using namespace orl::bench;

namespace {

// The number of fee bills written, listed and transferred in each run.
constexpr int kBills = 10000;

QString dayOf(int i)
{
    // The day of month is 1 + i % 31, written with two digits, so i = 40 gives day 10.
    return QStringLiteral("2024/05/%1").arg(1 + i % 31, 2, 10, QLatin1Char('0'));
}

void fillBills(const QSqlDatabase &db)
{
    // All bills go through one prepared insert in one transaction. finc_no starts empty, and the
    // member number cycles through M0 to M499.
    TransactionGuard guard(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_name, "
                             "stock_total, stock_sum, stock_text, finc_no) values (?, ?, ?, ?, ?, ?, ?, ?, ?, '')"));
    for (int i = 0; i < kBills; ++i) {
        for (const QVariant &v : QVariantList{
                 initialCompanyName(), QStringLiteral("會費"), QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')),
                 dayOf(i), QStringLiteral("M%1").arg(i % 500), QStringLiteral("會員"), 1050, 1000, 50})
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
    }
    guard.commit();
}

// The writes of a transfer, prepared once and run in one transaction on each database.
double rawWrites(const QSqlDatabase &members, const QSqlDatabase &acct, const std::vector<qint64> &rids)
{
    return timedMs([&] {
        TransactionGuard a(acct);
        TransactionGuard m(members);
        QSqlQuery header(acct), line(acct), stamp(members);
        header.prepare(
            QStringLiteral("insert into fincm (comp, finm_no, finm_dat, finm_dat2, finm_type, finm_pre, "
                           "finm_cur, finm_num, finm_for, finm_user, finm_dcou, finm_deb, finm_ccou, finm_cre, "
                           "finm_memo1, finm_memo2, finm_memo3, finm_temp) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        line.prepare(
            QStringLiteral("insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, "
                           "find_name, find_cur, find_num, find_for, find_dec, find_tdec, find_cre, find_tcre, "
                           "find_obj1, find_obj, find_orgn, find_pre, find_dep, find_temp) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        stamp.prepare(QStringLiteral("update stock_m set finc_no = ? where rid = ?"));
        const QString comp = initialCompanyName();
        for (size_t i = 0; i < rids.size(); ++i) {
            // The voucher number is X plus the index padded to eight digits: i = 42 gives
            // X00000042.
            const QString no = QStringLiteral("X%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString day = dayOf(int(i));
            int at = 0;
            for (const QVariant &v :
                 QVariantList{comp, no, day, day, QStringLiteral("轉帳傳票"), QStringLiteral("會費"),
                              QStringLiteral("NT"), 1.0, QString(), QStringLiteral("admin"), 1, 1050.0, 2, 1050.0,
                              QString(), QString(), QString(), QString()})
                header.bindValue(at++, v);
            header.exec();
            for (int sn = 1; sn <= 3; ++sn) {
                at = 0;
                for (const QVariant &v : QVariantList{comp,
                                                      no,
                                                      sn,
                                                      day,
                                                      day.left(7),
                                                      QStringLiteral("1123"),
                                                      QStringLiteral("1123"),
                                                      QStringLiteral("科目"),
                                                      QStringLiteral("NT"),
                                                      1.0,
                                                      QString(),
                                                      1050.0,
                                                      1050.0,
                                                      0.0,
                                                      0.0,
                                                      QStringLiteral("廠商"),
                                                      QStringLiteral("M1"),
                                                      no,
                                                      QStringLiteral("會費"),
                                                      QString(),
                                                      QString()})
                    line.bindValue(at++, v);
                line.exec();
            }
            stamp.bindValue(0, no);
            stamp.bindValue(1, rids[i]);
            stamp.exec();
        }
        a.commit();
        m.commit();
    });
}

void run(const char *backend)
{
    std::printf("%s, %d fee bills of one month, three settings rows each\n", backend, kBills);
    // A fresh members database and an accounting database in its folder. The accounting database
    // is seeded before any timing.
    test::FreshDatabase fresh;
    test::AccountingDatabase acct(fresh.folder());
    acct.seed();
    const QSqlDatabase members = TDataModule1::CUSConnection1();
    fillBills(members);

    std::vector<qint64> rids;
    // The timed load opens the fee-voucher list of the month and collects the first column of each
    // row as a bill's rid.
    const double load = timedMs([&] {
        Dataset list(members, QString());
        const VoucherListQuery q = voucherListQuery(VoucherKind::Fee, initialCompanyName(),
                                                    QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31"));
        list.open(q.sql, q.values);
        rids.clear();
        for (int r = 0; r < list.recordCount(); ++r)
            rids.push_back(list.valueAt(r, 0).toLongLong());
    });
    const double raw = rawWrites(members, acct.db(), rids);
    // The raw writes are undone, and every finc_no is reset, so the transfer starts from the same
    // untransferred bills.
    exec(acct.db(), QStringLiteral("delete from fincd"));
    exec(acct.db(), QStringLiteral("delete from fincm"));
    exec(members, QStringLiteral("update stock_m set finc_no = ''"));

    TransferOutcome out;
    // One VoucherTransfer over all loaded rids is timed, including its construction.
    const double transfer = timedMs([&] {
        out = VoucherTransfer(members, acct.db(), initialCompanyName(), initialCompanyName(), QStringLiteral("admin"))
                  .run(VoucherKind::Fee, rids);
    });
    std::printf("  load %zu bills            %8.0f ms\n", rids.size(), load);
    // The ratio is the transfer time over the raw writes.
    std::printf("  transfer %lld vouchers    %8.0f ms   raw writes %8.0f ms   ratio %.1f\n",
                static_cast<long long>(out.vouchers.size()), transfer, raw, transfer / raw);
    // The target is set on load plus transfer together.
    std::printf("  load + transfer          %8.0f ms   (target < 5000 ms) %s\n\n", load + transfer,
                load + transfer < 5000 ? "ok" : "TOO SLOW");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        // ORLENTA_TEST_BACKEND is set before each run. The PostgreSQL run happens only when
        // ORLENTA_TEST_PG is set, and any exception ends the program with 1.
        qputenv("ORLENTA_TEST_BACKEND", "sqlite");
        run("SQLite");
        if (!qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG")) {
            qputenv("ORLENTA_TEST_BACKEND", "postgres");
            run("PostgreSQL");
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
