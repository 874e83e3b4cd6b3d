/*
 * Decides which toolbar buttons are enabled, from a table of rules and a snapshot of the record's
 * situation. buttonContext reads the dataset's state, position, emptiness and rec_lock column,
 * together with its line datasets, into a ButtonContext. evaluateButtons then tests every rule
 * against that context. Windows start from commonButtonRules, swap single rows with replacingRule,
 * or use exitOnlyButtonRules to disable every button.
 */
#include "buttonstate.h"

#include <algorithm>

namespace orl {

const std::vector<ButtonRule> &commonButtonRules()
{
    using B = ToolButton;
    // Built once. Post and Cancel keep their state check in add mode whatever the dataset's state,
    // because keptInAddMode is set on them.
    static const std::vector<ButtonRule> rules{
        // button      states              right          first  last   record approval               add mode
        {B::Prior, InBrowse, Right::None, true, false, false, Approval::Any, false},
        {B::Next, InBrowse, Right::None, false, true, false, Approval::Any, false},
        {B::Insert, InBrowse | InEdit, Right::Add, false, false, false, Approval::Any, false},
        {B::Delete, InBrowse | InEdit, Right::Delete, false, false, true, Approval::NotApproved, false},
        {B::Post, InEdit | InInsert, Right::Save, false, false, false, Approval::NotApproved, true},
        {B::Cancel, InEdit | InInsert, Right::None, false, false, false, Approval::Any, true},
        {B::Print, InAnyState, Right::Print, false, false, false, Approval::Any, false},
        {B::Lock, InBrowse, Right::Lock, false, false, true, Approval::Open, false},
        {B::Unlock, InBrowse, Right::Lock, false, false, true, Approval::Approved, false},
    };
    return rules;
}

const std::vector<ButtonRule> &exitOnlyButtonRules()
{
    static const std::vector<ButtonRule> rules = [] {
        std::vector<ButtonRule> none;
        // Each copy keeps only its button and gets states 0, with every other member at its
        // default. With no state bit and keptInAddMode false, stateOk is always false, so every
        // button evaluates as disabled.
        for (const ButtonRule &r : commonButtonRules())
            none.push_back({r.button, 0});
        return none;
    }();
    return rules;
}

// Takes the table by value and returns the changed copy, so the shared static tables stay as they
// are. Only the first row for the same button is replaced; when there is none, the row is
// appended.
std::vector<ButtonRule> replacingRule(std::vector<ButtonRule> rules, const ButtonRule &row)
{
    const auto it =
        std::find_if(rules.begin(), rules.end(), [&](const ButtonRule &r) { return r.button == row.button; });
    if (it != rules.end())
        *it = row;
    else
        rules.push_back(row);
    return rules;
}

namespace {

unsigned stateBit(Dataset::State s)
{
    switch (s) {
    case Dataset::State::Browse:
        return InBrowse;
    case Dataset::State::Edit:
        return InEdit;
    case Dataset::State::Insert:
        return InInsert;
    // Inactive has no bit, so for an inactive dataset a rule passes the state test only through
    // keptInAddMode.
    case Dataset::State::Inactive:
        break;
    }
    return 0;
}

bool hasRight(Right right, const RightsFlags &r)
{
    switch (right) {
    case Right::None:
        return true;
    case Right::Add:
        return r.add;
    case Right::Save:
        return r.save;
    case Right::Delete:
        return r.del;
    case Right::Print:
        return r.print;
    case Right::Lock:
        return r.lock;
    }
    return false;
}

bool approvalAllows(Approval a, const ButtonContext &c)
{
    switch (a) {
    case Approval::Any:
        return true;
    case Approval::NotApproved:
        // A table without rec_lock counts as not approved, so NotApproved passes there. Open and
        // Approved both require the column.
        return !(c.hasApproval && c.approved);
    case Approval::Open:
        return c.hasApproval && !c.approved;
    case Approval::Approved:
        return c.hasApproval && c.approved;
    }
    return false;
}

} // namespace

ButtonStates evaluateButtons(const std::vector<ButtonRule> &rules, const ButtonContext &c)
{
    ButtonStates out{};
    for (const ButtonRule &r : rules) {
        // keptInAddMode only widens the state test; all the other conditions below still apply in
        // add mode.
        const bool stateOk = (r.states & stateBit(c.state)) || (r.keptInAddMode && c.addMode);
        // Print also needs canPrint, whatever right its rule names. When two rules name the same
        // button, the later one's result overwrites the earlier one.
        out[size_t(r.button)] = stateOk && hasRight(r.right, c.rights) && !(r.notAtFirst && c.atFirst) &&
                                !(r.notAtLast && c.atLast) && !(r.needsRecord && c.empty) &&
                                !(r.notInAddMode && c.addMode) && (r.button != ToolButton::Print || c.canPrint) &&
                                approvalAllows(r.approval, c);
    }
    return out;
}

ButtonContext buttonContext(const Dataset *ds, const RightsFlags &rights, bool addMode,
                            const std::vector<Dataset *> &lines)
{
    ButtonContext c;
    c.rights = rights;
    c.addMode = addMode;
    // For a null or closed dataset only the state is set; every other field keeps its default: at
    // first, at last, empty, no approval.
    if (!ds || !ds->isOpen()) {
        c.state = Dataset::State::Inactive;
        return c;
    }
    c.state = ds->state();
    // Editing a line of a document, or changes waiting for save, count as editing the document.
    if (c.state == Dataset::State::Browse) {
        bool pending = ds->hasPendingUpdates();
        for (const Dataset *line : lines)
            pending = pending || (line && (line->isEditing() || line->hasPendingUpdates()));
        // For example, a header in browse state whose line dataset is being edited is reported as
        // Edit, which turns on Post and Cancel and keeps Prior and Next off.
        if (pending)
            c.state = Dataset::State::Edit;
    }
    c.empty = ds->isEmpty();
    c.atFirst = ds->bof();
    c.atLast = ds->eof();
    const int lock = ds->fieldIndex(QStringLiteral("rec_lock"));
    c.hasApproval = lock >= 0;
    // Any non-empty rec_lock text counts as approved.
    c.approved = lock >= 0 && !ds->value(lock).toString().isEmpty();
    return c;
}

} // namespace orl
