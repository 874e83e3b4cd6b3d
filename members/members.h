#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orl {

// Registers the member windows with the module registry.
void registerMembersModules();

// What the member window asks of the main window: opening another module as its menu item
// does (open-window and rights checks included), and rebuilding the bar of window buttons.
struct MembersShell {
    std::function<void(const QString &windowName, const QString &programCode)> openModule;
    std::function<void()> refreshBar;
};
void setMembersShell(MembersShell shell);
const MembersShell &membersShell();

// The member chosen in the member lookup: number and contact name.
struct PickedMember {
    QString number;
    QString name;
};
// The member lookup offered to the introducer button: the member lookup dialog unless replaced
// (tests); an empty function restores it.
using MemberLookup = std::function<std::optional<PickedMember>(QWidget *parent)>;
const MemberLookup &memberLookup();
void setMemberLookup(MemberLookup lookup);

// The member label dialog offered to the print button (modal) unless replaced; an empty function
// restores it.
using LabelDialog = std::function<void(QWidget *parent)>;
const LabelDialog &memberLabelDialog();
void setMemberLabelDialog(LabelDialog dialog);

} // namespace orl
