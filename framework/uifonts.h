#pragma once

#include <QFont>

namespace orl {

// The interface font: "微軟正黑體" where installed, otherwise a Traditional Chinese face of Noto.
QFont uiFont(int pointSize, bool bold = false);
QString uiFontFamily();

} // namespace orl
