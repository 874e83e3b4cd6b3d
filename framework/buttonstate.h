#pragma once

#include "core/dataset.h"
#include "core/session.h"

#include <array>
#include <vector>

namespace orl {

// The toolbar buttons whose state follows the record.
enum class ToolButton { Prior, Next, Insert, Delete, Post, Cancel, Print, Lock, Unlock };
inline constexpr int kToolButtonCount = 9;

enum StateMask : unsigned { InBrowse = 1, InEdit = 2, InInsert = 4, InAnyState = 7 };
enum class Right { None, Add, Save, Delete, Print, Lock };
enum class Approval {
    Any,         // approval doesn't matter
    NotApproved, // refused on an approved record (where the table has approval columns)
    Open,        // the table has approval columns and the record is not approved
    Approved     // the table has approval columns and the record is approved
};

// One row of the button table: the button is enabled when every condition holds.
struct ButtonRule {
    ToolButton button;
    unsigned states = InAnyState;
    Right right = Right::None;
    bool notAtFirst = false;
    bool notAtLast = false;
    bool needsRecord = false;
    Approval approval = Approval::Any;
    bool keptInAddMode = false; // a new document being entered keeps the button whatever the state
    bool notInAddMode = false;  // refused while a new document is being entered
};

// What the rule looks at.
struct ButtonContext {
    Dataset::State state = Dataset::State::Browse;
    bool atFirst = true;
    bool atLast = true;
    bool empty = true;
    bool hasApproval = false;
    bool approved = false;
    bool addMode = false;
    bool canPrint = true; // the window has something to print with
    RightsFlags rights;
};

using ButtonStates = std::array<bool, kToolButtonCount>;

// The rule every maintenance window starts from.
const std::vector<ButtonRule> &commonButtonRules();
// The rule of windows whose toolbar only leaves: every record button stays disabled.
const std::vector<ButtonRule> &exitOnlyButtonRules();
// The table with the row of one button replaced.
std::vector<ButtonRule> replacingRule(std::vector<ButtonRule> rules, const ButtonRule &row);
ButtonStates evaluateButtons(const std::vector<ButtonRule> &rules, const ButtonContext &context);
// The context of a dataset: its state and position, approval from its rec_lock column. Changes of
// the dataset or its lines that are posted but not saved count as editing the document.
ButtonContext buttonContext(const Dataset *dataset, const RightsFlags &rights, bool addMode,
                            const std::vector<Dataset *> &lines = {});

} // namespace orl
