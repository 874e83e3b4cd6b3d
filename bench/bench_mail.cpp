// Times what a sending to 10,000 members does before the first message leaves: reading the
// members with their open fee bills, and building every message (merge fields, MIME, base64) as
// the sending builds them one at a time, on the embedded database and, when ORLENTA_TEST_PG names
// a server, on PostgreSQL.
#include "benchdata.h"
#include "core/mailsender.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QCoreApplication>
#include <cstdio>

using namespace orl;

namespace {

// Both the number of bills written and the number of recipients asked for derive from this count.
constexpr int kRecipients = 10000;

void run(const QSqlDatabase &db, const char *backend)
{
    std::printf("\n== %s ==\n", backend);
    const QString comp = QStringLiteral("總公司");
    const double filled = bench::timedMs([&] {
        bench::fillMembers(db);
        TransactionGuard guard(db);
        // Every member's mail becomes its number plus the domain, so each recipient has an
        // address.
        exec(db, QStringLiteral("update custom set cus_mail = cus_no || ? where comp = ?"),
             {QStringLiteral("@example.org"), comp});
        // Two open fee bills for each recipient.
        bench::writeRows(db, QStringLiteral("stock_m"),
                         {"comp", "stock_type", "stock_no", "stock_date", "stock_ip", "stock_ar"}, 2 * kRecipients,
                         [&](int i) -> QVariantList {
                             // Bills i and i+1 for even i go to member (i/2) × 7 mod kMembers, the
                             // same formula the entries use, so every recipient gets exactly two
                             // bills. For example, i = 6 and i = 7 both go to member 21, which is
                             // entry 3. The dates alternate between two values.
                             return {comp,
                                     QStringLiteral("會費"),
                                     QStringLiteral("F%1").arg(i, 8, 10, QLatin1Char('0')),
                                     i % 2 ? QStringLiteral("2026/01/31") : QStringLiteral("2026/07/31"),
                                     QStringLiteral("M%1").arg(i / 2 * 7 % bench::kMembers, 6, 10, QLatin1Char('0')),
                                     1050};
                         });
        guard.commit();
    });
    std::printf("members and %d bills written in %.1f s\n", 2 * kRecipients, filled / 1000);

    QList<MailHandoffEntry> entries;
    for (int i = 0; i < kRecipients; ++i)
        entries << MailHandoffEntry{QStringLiteral("M%1").arg(i * 7 % bench::kMembers, 6, 10, QLatin1Char('0')), {}};
    MailRun::Job job;
    job.comp = job.companyName = comp;
    job.settings.senderName = QStringLiteral("總公司會務");
    job.settings.senderAddress = QStringLiteral("office@example.org");
    job.subject = QStringLiteral("[姓名] 您好：二〇二六年度會費繳費通知");
    job.text =
        QStringLiteral("[姓名] 您好:\n\n會員編號 [會員編號] 目前尚有 [未繳金額] 元未繳, 明細如下:\n[帳單明細]\n\n"
                       "請於月底前繳納, 謝謝。\n\n[公司名稱] 敬上\n")
            .repeated(4);
    // One stamp is shared by every message built in each round.
    const MailStamp stamp = MailStamp::system();
    // Builds every recipient's message in turn and returns the total size of the MIME output. The
    // size is used only for the MB figure.
    const auto build = [&] {
        qint64 bytes = 0;
        for (const MailRecipient &r : std::as_const(job.recipients))
            bytes += buildMime(MailRun::messageFor(job, r), stamp).size();
        return bytes;
    };

    // Each of the three rounds assigns a fresh recipient list, and the build below works on the
    // list from the last round.
    const double read = bench::bestMs(3, [&] { job.recipients = loadRecipients(db, comp, entries); });
    qint64 open = 0;
    for (const MailRecipient &r : std::as_const(job.recipients))
        open += r.openAmount;
    std::printf("  %lld recipients, %lld open in all\n", qlonglong(job.recipients.size()), qlonglong(open));
    qint64 bytes = 0;
    const double built = bench::bestMs(3, [&] { bytes = build(); });
    std::printf("%-44s %9.1f ms\n", "read 10,000 recipients with open bills", read);
    std::printf("%-44s %9.1f ms   (%.1f MB)\n", "build 10,000 merged messages", built, bytes / 1e6);
    std::printf("%-44s %9.1f ms   target < 2000 ms %s\n", "together", read + built,
                read + built < 2000 ? "ok" : "MISSED");
    // Every message then carries the same 60 KB attachment, and this build runs only once, because
    // it is given for comparison and not checked against a target.
    job.attachments << MailAttachment{QStringLiteral("說明.pdf"), "application/pdf", QByteArray(60 * 1024, 'x')};
    const double attached = bench::bestMs(1, [&] { bytes = build(); });
    std::printf("%-44s %9.1f ms   (%.1f MB, for comparison)\n", "the same with a 60 KB attachment each", attached,
                bytes / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runOnBothBackends(QStringLiteral("orl_bench_mail"), run);
}
