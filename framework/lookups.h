#pragma once

#include "tsbase.h"

namespace orl {

// The lookup dialogs, each a described Tsbase. A module creates one with itself as parent, shows it
// modally and then reads picked(), lookupPicks(), currentRow() or pickedRows().

// Every dialog's description, by class name; null for an unknown name.
const LookupSpec *lookupSpec(const QString &name);
QStringList lookupNames();
// A new dialog of the named class; null for an unknown name.
Tsbase *createLookup(const QString &name, QWidget *parent = nullptr, LookupArgs args = {});

#define ORL_LOOKUP_DIALOG(Class)                                                                                       \
    class Class : public Tsbase                                                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(QWidget *parent = nullptr, LookupArgs args = {});                                               \
    };

// Members of the current company; a pick hands back PickKind::Member. Leaving (also by the close box
// or Escape) empties the list, so a caller takes the pick only when hasRows().
ORL_LOOKUP_DIALOG(Tshcus)
// Receipts; args.searchText starts the box. Hands back PickKind::Receipt; leaving clears it.
ORL_LOOKUP_DIALOG(Tshacct)
// Vendor payments (kind 貨款). Hands back PickKind::VendorPayment; leaving clears it.
ORL_LOOKUP_DIALOG(Tshacct2)
// Stock documents of args.documentKind. Hands back PickKind::StockDocument; leaving clears it.
ORL_LOOKUP_DIALOG(Tshrec)
// Lines of args.product traded with args.party, for args.documentKind's side; view only.
ORL_LOOKUP_DIALOG(Tshowitem3)
// Vendors (shared by all companies). Hands back PickKind::Vendor; leaving empties the list.
ORL_LOOKUP_DIALOG(Tshsup)
// Products; the caller reads currentRow() when hasRows(). Leaving empties the list.
ORL_LOOKUP_DIALOG(Tshprod)
// Products, multi pick: pickedRows(). Leaving empties the list.
ORL_LOOKUP_DIALOG(Tshprod2)
// Members of the current company, multi pick: pickedRows(). Leaving empties the list.
ORL_LOOKUP_DIALOG(Tshcus2)
// Prepayments; with args.member only that member's with a balance. Hands back PickKind::Prepayment.
ORL_LOOKUP_DIALOG(Tshpre)
// Charge items of the current company, multi pick: pickedRows().
ORL_LOOKUP_DIALOG(Tshsitem2)
// Unfinished courses or activities of the current company, multi pick: pickedRows().
ORL_LOOKUP_DIALOG(Tshclass2)
// Charge or enrolment documents of args.documentKind. Hands back PickKind::ChargeDocument.
ORL_LOOKUP_DIALOG(Tshrec3)
// Fee periods; args.searchText starts the box. Hands back PickKind::FeePeriod, kept on leave.
ORL_LOOKUP_DIALOG(Tshrent)
// Courses. Hands back PickKind::Course; leaving clears it.
ORL_LOOKUP_DIALOG(Tclassrec)
// Activities. Hands back PickKind::Activity; leaving clears it; currentRow() stays readable.
ORL_LOOKUP_DIALOG(Tactrec)

#undef ORL_LOOKUP_DIALOG

} // namespace orl
