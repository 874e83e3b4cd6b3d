#pragma once

#include <QColor>
#include <QRect>

namespace orl::loginlayout {

// The login picture pic/login.png carries the dialog's shape and its field labels; the dialog
// puts its boxes and buttons where the picture leaves room for them. Both follow these places.
inline constexpr int kWidth = 560;
inline constexpr int kHeight = 360;
inline const QColor kTransparent{255, 255, 0};

inline constexpr int kLabelX = 232;
inline constexpr int kFieldX = 318;
inline constexpr int kFieldWidth = 210;
inline constexpr int kFieldHeight = 30;
inline constexpr int kFirstRowY = 100;
inline constexpr int kRowStep = 46;

// Rows top to bottom: company, store, user, password.
inline QRect fieldRect(int row)
{
    return {kFieldX, kFirstRowY + row * kRowStep, kFieldWidth, kFieldHeight};
}
inline QRect labelRect(int row)
{
    return {kLabelX, kFirstRowY + row * kRowStep, kFieldX - kLabelX - 8, kFieldHeight};
}
inline QRect loginButtonRect()
{
    return {kFieldX, 292, 100, 36};
}
inline QRect leaveButtonRect()
{
    return {kFieldX + kFieldWidth - 100, 292, 100, 36};
}

} // namespace orl::loginlayout
