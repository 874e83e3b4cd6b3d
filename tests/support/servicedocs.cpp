/*
 * Saves a charge document the way another operator would, on a connection the caller passes in. It
 * builds empty datasets for the four service tables and fills one header, one line and one
 * prepayment portion. It then hands them to saveServiceDocument, which applies the service rules.
 * The result reports whether those rules accepted the document.
 */
#include "servicedocs.h"

#include "core/docnumber.h"
#include "core/services.h"
#include "core/sqldialect.h"

namespace orl::test {

bool saveChargeElsewhere(const QSqlDatabase &on, const QString &company, const QString &date, const QString &parNo,
                         qint64 taken)
{
    // The charge belongs to whoever owns the prepayment, so the header's member is looked up from
    // premoney by company and prepayment number. An unknown number gives an empty owner.
    const QString owner =
        scalar(on, QStringLiteral("select par_ip from premoney where comp = ? and par_no = ?"), {company, parNo})
            .toString();
    Dataset head(on, QStringLiteral("service_m")), lines(on, QStringLiteral("service_item")),
        ar(on, QStringLiteral("service_ar")), par(on, QStringLiteral("service_par"));
    // The "where 1 = 0" queries return no rows but still give each dataset its table's columns, so
    // append() starts from a blank row.
    head.open(QStringLiteral("select * from service_m where 1 = 0"));
    for (Dataset *d : {&lines, &ar, &par})
        d->open(QStringLiteral("select * from %1 where 1 = 0").arg(d->table()->name));
    head.append();
    head.setValue(QStringLiteral("comp"), company);
    head.setValue(QStringLiteral("ser_date"), date);
    head.setValue(QStringLiteral("ser_ip"), owner);
    head.setValue(QStringLiteral("ser_invtype"), QStringLiteral("免稅"));
    // The document number comes from the charge numbering rule for this company and date, read on
    // this connection, so it reflects what other connections have already stored.
    head.setValue(QStringLiteral("ser_no"), calnonum(on, numberingRule(DocumentKind::Charge), company, date));
    lines.append();
    lines.setValue(QStringLiteral("item_cat"), QStringLiteral("課程"));
    lines.setValue(QStringLiteral("item_p"), 100);
    par.append();
    par.setValue(QStringLiteral("par_no"), parNo);
    // taken is the amount drawn from the prepayment. The service rules compare it with the
    // prepayment's balance.
    par.setValue(QStringLiteral("par_mon"), taken);
    ServiceDocument doc{chargeKind(), head, lines, ar, par};
    // A UserError means the rules refused the whole document. Any other exception reaches the
    // caller.
    try {
        saveServiceDocument(company, doc);
    } catch (const UserError &) {
        // Refused as a whole (more than the balance): nothing was written.
        return false;
    }
    return true;
}

} // namespace orl::test
