# cmake -DCHECK=<CheckStructure.cmake> -DWORK=<folder> -DQT_HEADERS=<dir> -P checkfixture.cmake
#
# Runs the structure check over a small tree with one fault of each kind and one allowed include
# of each kind, and fails unless exactly the faults are reported, each with its file and line.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
function(source path text)
  file(WRITE "${WORK}/${path}" "${text}")
endfunction()

source(core/values.h "#pragma once\n#include <QString>\n#include \"sqldialect.h\"\n")
source(core/sqldialect.h "#pragma once\n\n#include <QColor>\n#include \"framework/dialogs.h\"\n")
source(core/schema.cpp "// a comment\n#include <QtWidgets/QWidget>\n#include \"../members/members.h\"\n")
source(framework/dialogs.h "#pragma once\n#include \"core/values.h\"\n#include <QWidget>\n#include \"fees/fees.h\"\n")
source(report/labels.cpp "#include \"framework/dialogs.h\"\n#include \"shell/launcher.h\"\n")
source(members/members.h "#pragma once\n#include \"framework/dialogs.h\"\n#include \"report/labels.h\"\n")
source(members/members.cpp "#include \"members.h\"\n#include \"fees/fees.h\"\n  #  include \"courses/course.h\"\n")
source(fees/fees.h "#pragma once\n#include \"feerules.h\"\n")
source(fees/feerules.h "#pragma once\n#include \"core/values.h\"\n#include <QString>\n")
source(fees/feerules.cpp "#include \"feerules.h\"\n#include \"fees/fees.h\"\n#include <QFont>\n#include \"framework/dialogs.h\"\n")
source(fees/window.cpp "void f()\n{\n    connect(a, &A::changed, this, [] {});\n    connect(b->c(), \
qOverload<int>(&B::d), [this] {});\n    QObject::connect(e,\n        &E::f,\n        [] {});\n    connect(g, &G::h, &i, [] {});\n}\n")
source(app/main.cpp "#include \"members/members.h\"\n#include \"fees/fees.h\"\n")
source(tests/tst.cpp "#include \"members/members.h\"\n#include \"fees/fees.h\"\n")
source(rules.cmake "set(RULES_TARGETS orlenta_fees_rules)
set(orlenta_fees_rules_LINKS [==[orlenta_core;$<LINK_ONLY:orlenta_framework>]==])
set(orlenta_fees_rules_SOURCES [==[${WORK}/fees/feerules.cpp;${WORK}/fees/feerules.h]==])
")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DRULES_FILE=${WORK}/rules.cmake
                        -DQT_HEADERS=${QT_HEADERS} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\n" ";" reported "${out}${err}")
list(FILTER reported INCLUDE REGEX "^[a-z_]+[:/]")
list(SORT reported)

set(expected
  "core/schema.cpp:2: a widget or QtGui header outside the screen layers: #include <QtWidgets/QWidget>"
  "core/schema.cpp:3: core/ includes a header of members/: #include \"../members/members.h\""
  "core/sqldialect.h:3: a widget or QtGui header outside the screen layers: #include <QColor>"
  "core/sqldialect.h:4: core/ includes a header of framework/: #include \"framework/dialogs.h\""
  "fees/feerules.cpp:2: a rules file includes a header outside core/ and the rules: #include \"fees/fees.h\""
  "fees/feerules.cpp:3: a widget or QtGui header outside the screen layers: #include <QFont>"
  "fees/feerules.cpp:4: a rules file includes a header of framework/: #include \"framework/dialogs.h\""
  "fees/window.cpp:4: a connection without a context object: connect(b->c(), qOverload<int>(&B::d), lambda)"
  "fees/window.cpp:5: a connection without a context object: connect(e, &E::f, lambda)"
  "framework/dialogs.h:4: framework/ includes a header of the module fees/: #include \"fees/fees.h\""
  "members/members.cpp:2: the module members/ includes a header of the module fees/: #include \"fees/fees.h\""
  "members/members.cpp:3: the module members/ includes a header of the module courses/: #  include \"courses/course.h\""
  "orlenta_fees_rules: links orlenta_framework, but a rules library links orlenta_core only"
  "report/labels.cpp:2: report/ includes a header of the module shell/: #include \"shell/launcher.h\"")
list(SORT expected)

if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults")
endif()
if(NOT reported STREQUAL expected)
  string(REPLACE ";" "\n  " reported "${reported}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "reported:\n  ${reported}\nexpected:\n  ${expected}")
endif()
