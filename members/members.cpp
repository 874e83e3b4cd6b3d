/*
 * Wires the members module into the application. registerMembersModules maps each module key to a
 * factory that builds its window from the parent and context. It also fills shell-service slots
 * with functions from this file, so other windows can reach the member lookup and the label
 * dialogs. Each helper here opens its dialog modally and returns once it closes.
 */
#include "members.h"

#include "tcanaly3.h"
#include "tclabel.h"
#include "tcushis.h"
#include "tcusinput.h"
#include "tmemlist.h"
#include "tnuminput.h"
#include "tplabel.h"
#include "tschudle.h"
#include "tsendmail.h"
#include "ttodosch.h"

#include "framework/lookups.h"
#include "framework/moduleregistry.h"
#include "framework/shellservices.h"

namespace orl {

namespace {

// The member lookup: the row current when it closes, or nothing when it holds no row.
std::optional<PickedMember> lookUpMember(QWidget *parent)
{
    // The result of exec is not consulted: whether the lookup is confirmed or cancelled, its
    // current row comes back as long as it holds any rows.
    Tshcus dialog(parent);
    dialog.exec();
    if (!dialog.hasRows())
        return std::nullopt;
    // Only cus_no and cus_att are handed back; a key missing from the row gives an empty string.
    const QVariantMap row = dialog.currentRow();
    return PickedMember{row.value(QStringLiteral("cus_no")).toString(),
                        row.value(QStringLiteral("cus_att")).toString()};
}

void printLabels(QWidget *parent)
{
    TTclabel dialog(parent);
    dialog.exec();
}

void printLabelRows(QWidget *parent, const LabelList &rows)
{
    TTclabel dialog(parent);
    // The rows are set and announced before exec, so the dialog opens already showing them.
    dialog.list() = rows;
    dialog.listChanged();
    dialog.exec();
}

void printProductLabels(QWidget *parent)
{
    TTplabel dialog(parent);
    dialog.exec();
}

} // namespace

void registerMembersModules()
{
    // Only a factory is stored for each key; the window is built when the registry calls it.
    modules().add(QStringLiteral("numinput"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tnuminput(parent, context); });
    modules().add(QStringLiteral("cusinput"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tcusinput(parent, context); });
    modules().add(QStringLiteral("canaly3"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tcanaly3(parent, context); });
    modules().add(QStringLiteral("schudle"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tschudle(parent, context); });
    modules().add(QStringLiteral("memlist"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tmemlist(parent, context); });
    modules().add(QStringLiteral("cushis"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tcushis(parent, context); });
    modules().add(QStringLiteral("sendmail"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tsendmail(parent, context); });
    // These assignments replace whatever the slots held, so other windows reach these dialogs only
    // once this has run.
    shellServices().pickMember = lookUpMember;
    shellServices().todayTodos = showTodayTodos;
    shellServices().memberLabels = printLabels;
    shellServices().memberLabelRows = printLabelRows;
    shellServices().productLabels = printProductLabels;
}

} // namespace orl
