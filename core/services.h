#pragma once

#include "dataset.h"
#include "usererror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

namespace orl {

// Service documents (service_m): charges ("銷售") and enrolments ("報名"). Both kinds share the
// header, the receipts (service_ar), the prepayment portions (service_par), the totals, the
// numbering, the save and the delete; only the line table and its category and amount columns differ.

// What sets one kind of service document apart.
struct ServiceKind {
    QString serType;    // "銷售", "報名"
    QString linesTable; // service_item, student_class
    QString category;   // a line without it is dropped when the totals are made
    QString amount;     // the line's amount, summed into the totals
    // Line fields that carry the header's member: set from the header on every line at each save.
    std::vector<std::pair<QString, QString>> memberCopy = {}; // line field, header field
    // Why stored lines may not be removed (by their rids; none: the whole document), read inside the
    // removing transaction; empty when they may. Null: lines go freely.
    QString (*removalRefusal)(const QSqlDatabase &db, const QString &company, const QString &serNo,
                              const QVariantList &lineRids) = nullptr;
    // The line field that carries the member's mobile number (the header has only the telephone);
    // empty: none.
    QString memberMobile = {};
};
const ServiceKind &chargeKind();
const ServiceKind &enrolmentKind();

// The member's mobile number as stored (null when the member is not there).
QVariant memberMobile(const QSqlDatabase &db, const QString &company, const QString &memberNo);

struct ServiceTotals {
    qint64 net = 0;   // ser_sum
    qint64 tax = 0;   // ser_text
    qint64 gross = 0; // ser_total
};

// numerator / denominator (> 0), halves away from zero.
qint64 roundHalfAway(qint64 numerator, qint64 denominator);
// The 5 % business tax on the lines' sum: "外加" adds it, "內含" holds it (net 20/21 of the sum), any
// other kind ("免稅", "免開") has none. Each figure is rounded on its own from the exact value.
ServiceTotals serviceTotals(qint64 linesSum, const QString &taxKind);
// What a loaded prepayment gives towards the outstanding amount: its balance, at most the outstanding.
qint64 prepaymentPortion(qint64 balance, qint64 outstanding);
// Why a receipt's amount is refused: received money goes the way the document's total goes, so a
// negative receipt only pays back a document of a negative total (and a positive one is refused
// there). Empty when it is accepted.
QString receiptAmountRefusal(qint64 amount, qint64 documentTotal);
// A whole amount of a cell: empty counts as nothing.
qint64 amountOf(const QVariant &value);

// The message of a portion larger than what its prepayment still holds.
QString overdrawMessage(const QString &parNo, qint64 balance);

// Gives every line shown the header's values of the kind's memberCopy fields.
void copyMemberIntoLines(const ServiceKind &kind, const Dataset &header, Dataset &lines);

// The four cached datasets of one document.
struct ServiceDocument {
    const ServiceKind &kind;
    Dataset &header;
    Dataset &lines;
    Dataset &receipts;
    Dataset &deductions;
};

// What is still due on the document as it stands now, lines, receipts and portions being typed
// included, without dropping a row or changing the totals shown.
qint64 currentOutstanding(const ServiceDocument &doc);

// The totals: lines without a category, receipts without an amount and portions without a prepayment
// number are dropped; ser_sum, ser_text, ser_total, ser_re (receipts + portions) and ser_ar follow.
// The current line stays current unless it was dropped.
void recomputeServiceTotals(ServiceDocument &doc);

// Appends a portion of a prepayment (a row with par_no, par_ar and par_armon) taking
// prepaymentPortion(its balance, currentOutstanding). False, and nothing added, when the
// document already draws on it.
bool loadPrepaymentPortion(ServiceDocument &doc, const QVariantMap &prepayment);

// Saves the document in one transaction and returns true when a new one had to be renumbered:
// - refused (UserError, nothing written) without member or number, when more is received than is
//   due, when a receipt's amount goes against the total (receiptAmountRefusal), when a portion is
//   negative, or when the kind refuses the removal of a stored line;
// - the lines take the header's member (ServiceKind::memberCopy);
// - lines, receipts and portions are numbered 01… in their order and carry the header's number;
//   portions of 0 go, and what they took is given back;
// - inside the transaction a stored header must still hold the ser_total and ser_re it was read with
//   (RowChangedError), and each prepayment drawn on or given back is locked in par_no order, must
//   belong to the document's member and must hold what a portion grows by; its balance is then set
//   from the stored portions.
// Throws UserError, RowChangedError, DbError, NumberingError.
bool saveServiceDocument(const QString &company, ServiceDocument &doc);

// Deletes a stored document with its lines in one transaction; refused ("已有收款紀錄不可刪除!")
// while it has receipts or portions, counted inside it, or when the kind refuses its lines' removal. Throws UserError,
// DbError.
void deleteServiceDocument(const QSqlDatabase &db, const QString &company, const ServiceKind &kind,
                           const QString &serNo);

// What the printed form says was paid: in money (the receipts) and from prepayments (the portions);
// with what is still due they add up to the document's total.
struct ServicePaid {
    qint64 received = 0; // Σ service_ar.ser_num
    qint64 prepaid = 0;  // Σ service_par.par_mon
};

// What the print of a stored document reads, each query handed to take in turn (read it there: one
// query at a time is active): "rep1" its header, "rep2" its lines in their order, "rep3" the company
// row. Returns what was paid, in money and from prepayments.
ServicePaid readServicePrint(const QSqlDatabase &db, const QString &company, const ServiceKind &kind,
                             const QString &serNo,
                             const std::function<void(const QString &part, QSqlQuery &rows)> &take);

} // namespace orl
