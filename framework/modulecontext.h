#pragma once

#include "core/session.h"

#include <QString>

namespace orl {

// What the launcher hands a module window while creating it: its names, the rights of the
// operator in it, the document kind of windows that serve several, and the document an
// open-document button asked for. The window keeps its copy for its life.
struct ModuleContext {
    QString windowName;
    QString programCode;
    QString documentKind;
    RightsFlags rights;
    QString documentToOpen;
};

} // namespace orl
