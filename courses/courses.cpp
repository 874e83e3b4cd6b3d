/*
 * Maps each launcher key to a factory that builds the matching course window from the parent and
 * context the launcher passes in. None of these keys can be opened until registerCoursesModules
 * has run. Each call of a factory builds a new window, since nothing is cached between calls.
 */
#include "courses.h"

#include "tactive_set.h"
#include "tclass_mag.h"
#include "tclass_set.h"
#include "tclass_student.h"
#include "tclasslist1.h"
#include "tclasslist2.h"
#include "tclock.h"
#include "tservice.h"

#include "framework/moduleregistry.h"

namespace orl {

// Every lambda captures nothing, so a window depends only on its parent and context. Its
// construction waits until the launcher asks for that key.
void registerCoursesModules()
{
    modules().add(QStringLiteral("class_set"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclass_set(parent, context); });
    modules().add(QStringLiteral("class_mag"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclass_mag(parent, context); });
    modules().add(QStringLiteral("active_set"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tactive_set(parent, context); });
    modules().add(QStringLiteral("classlist1"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclasslist1(parent, context); });
    modules().add(QStringLiteral("classlist2"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclasslist2(parent, context); });
    modules().add(QStringLiteral("class_student"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclass_student(parent, context); });
    modules().add(QStringLiteral("service"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tservice(parent, context); });
    // A window of its own, a new one each time.
    modules().add(QStringLiteral("clock"),
                  [](QWidget *parent, const ModuleContext &context) { return new TClock(parent, context); });
}

} // namespace orl
