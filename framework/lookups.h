#pragma once

#include "tsbase.h"

namespace orl {

// The lookup dialogs, each a described Tsbase. A module creates one with itself as parent, shows it
// modally and then reads picked(), lookupPicks(), currentRow() or pickedRows().

// Every dialog's description, by class name; null for an unknown name.
const LookupSpec *lookupSpec(const QString &name);
QStringList lookupNames();

#define ORL_LOOKUP_DIALOG(Class)                                                                                       \
    class Class : public Tsbase                                                                                        \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Class(QWidget *parent = nullptr, LookupArgs args = {});                                               \
    };

// Members of the current company; hands back the picked member (PickKind::Member).
ORL_LOOKUP_DIALOG(Tshcus)

#undef ORL_LOOKUP_DIALOG

} // namespace orl
