#pragma once

namespace orl {

// Registers the course windows with the module launcher ("class_set", "class_mag", "class_student").
void registerCoursesModules();

} // namespace orl
