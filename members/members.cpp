#include "members.h"

#include "tclabel.h"
#include "tnuminput.h"

#include "framework/lookups.h"
#include "framework/moduleregistry.h"

namespace orl {

namespace {

MembersShell &shell()
{
    static MembersShell s;
    return s;
}

// The member lookup: the row current when it closes, or nothing when it holds no row.
std::optional<PickedMember> lookUpMember(QWidget *parent)
{
    Tshcus dialog(parent);
    dialog.exec();
    if (!dialog.hasRows())
        return std::nullopt;
    const QVariantMap row = dialog.currentRow();
    return PickedMember{row.value(QStringLiteral("cus_no")).toString(),
                        row.value(QStringLiteral("cus_att")).toString()};
}

void printLabels(QWidget *parent)
{
    TTclabel dialog(parent);
    dialog.exec();
}

MemberLookup &lookup()
{
    static MemberLookup l = lookUpMember;
    return l;
}

LabelDialog &labels()
{
    static LabelDialog d = printLabels;
    return d;
}

} // namespace

void registerMembersModules()
{
    modules().add(QStringLiteral("numinput"), [](QWidget *parent) { return new Tnuminput(parent); });
}

void setMembersShell(MembersShell s)
{
    shell() = std::move(s);
}

const MembersShell &membersShell()
{
    return shell();
}

const MemberLookup &memberLookup()
{
    return lookup();
}

void setMemberLookup(MemberLookup l)
{
    lookup() = l ? std::move(l) : MemberLookup(lookUpMember);
}

const LabelDialog &memberLabelDialog()
{
    return labels();
}

void setMemberLabelDialog(LabelDialog d)
{
    labels() = d ? std::move(d) : LabelDialog(printLabels);
}

} // namespace orl
