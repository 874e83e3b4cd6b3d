#include "courses.h"

#include "tclass_mag.h"
#include "tclass_set.h"
#include "tclass_student.h"

#include "framework/moduleregistry.h"

namespace orl {

void registerCoursesModules()
{
    modules().add(QStringLiteral("class_set"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclass_set(parent, context); });
    modules().add(QStringLiteral("class_mag"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclass_mag(parent, context); });
    modules().add(QStringLiteral("class_student"),
                  [](QWidget *parent, const ModuleContext &context) { return new Tclass_student(parent, context); });
}

} // namespace orl
