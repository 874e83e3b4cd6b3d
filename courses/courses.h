#pragma once

namespace orl {

// Registers the course windows with the module launcher ("class_set", "class_mag", "class_student",
// "active_set", "classlist1", "classlist2").
void registerCoursesModules();

} // namespace orl
