#pragma once

#include "framework/modulecontext.h"

namespace orl {

// The rights the windows a test opens get, as the launcher would hand them over; each test sets
// them in init() and may take some away before opening a window.
inline RightsFlags &windowRights()
{
    static RightsFlags rights;
    return rights;
}

inline ModuleContext windowContext(const QString &documentToOpen = {})
{
    return ModuleContext{{}, {}, {}, windowRights(), documentToOpen};
}

} // namespace orl
