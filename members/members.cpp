#include "members.h"

#include "tnuminput.h"

#include "framework/moduleregistry.h"

namespace orl {

namespace {

MembersShell &shell()
{
    static MembersShell s;
    return s;
}

MemberLookup &lookup()
{
    static MemberLookup l;
    return l;
}

LabelDialog &labels()
{
    static LabelDialog d;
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
    lookup() = std::move(l);
}

const LabelDialog &memberLabelDialog()
{
    return labels();
}

void setMemberLabelDialog(LabelDialog d)
{
    labels() = std::move(d);
}

} // namespace orl
