/*
 * Chooses the interface font family once, the first of four faces found installed or else the Noto
 * name, and builds fonts of that family.
 */
#include "uifonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace orl {

QString uiFontFamily()
{
    // Static, so the font database is searched only on the first call.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString &f : {QStringLiteral("微軟正黑體"), QStringLiteral("Microsoft JhengHei"),
                                 QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans TC")})
            if (families.contains(f))
                return f;
        return QStringLiteral("Noto Sans CJK TC");
    }();
    return family;
}

QFont uiFont(int pointSize, bool bold)
{
    QFont f(uiFontFamily(), pointSize);
    f.setBold(bold);
    return f;
}

} // namespace orl
