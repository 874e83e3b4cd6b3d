#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orl {

class DataChanges;
class LabelList;

// The address wizard's result; the address is empty when the operator left without "確定".
struct AddressPick {
    QString address;
    QString zip;
};

// A member chosen in the member lookup: number and contact name.
struct PickedMember {
    QString number;
    QString name;
};

// What the program offers module windows beyond their own folder. The main window and the module
// folders fill it once at start; an unset entry means the service is not there (its button stays
// disabled). Tests replace entries.
struct ShellServices {
    // Opens a module as its menu item does, window-count and rights checks included; the document
    // kind is the one of windows that serve several, the document number, when given, is the one
    // the opened window shows first.
    std::function<void(const QString &windowName, const QString &programCode, const QString &documentKind,
                       const QString &documentToOpen)>
        openModule;
    // Rebuilds the main window's bar of window buttons.
    std::function<void()> refreshBar;
    // Adds a module to the operator's favourites.
    std::function<void(const QString &windowName)> addFavourite;
    // The common-phrase picker of data-bound boxes.
    std::function<std::optional<QString>(QWidget *parent)> pickPhrase;
    // The address wizard.
    std::function<AddressPick(QWidget *parent)> pickAddress;
    // The member lookup, for buttons that only need a member's number and name.
    std::function<std::optional<PickedMember>(QWidget *parent)> pickMember;
    // The member label dialog (modal).
    std::function<void(QWidget *parent)> memberLabels;
    // The member label dialog (modal) starting with the given label rows.
    std::function<void(QWidget *parent, const LabelList &rows)> memberLabelRows;
    // The product label dialog (modal).
    std::function<void(QWidget *parent)> productLabels;
    // Today's to-dos, shown modally once the operator has logged in.
    std::function<void(QWidget *parent)> todayTodos;
    // Tells open windows what a save changed (framework/datachanges.h); owned by the program.
    DataChanges *dataChanges = nullptr;
};

ShellServices &shellServices();

// An open-document button: opens the module with its checks on the document (of the kind, for
// windows that serve several) and rebuilds the window bar, or tells the operator (under title) that
// the module isn't there yet and gives false.
bool openDocumentModule(QWidget *parent, const QString &title, const QString &windowName, const QString &programCode,
                        const QString &documentToOpen, const QString &documentKind = QString());

} // namespace orl
