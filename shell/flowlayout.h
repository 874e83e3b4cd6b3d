#pragma once

#include <QRect>

// Where the launcher's pictures lie on its background; the drawing tool and the window share it so
// that every picture sits on the place drawn for it.
namespace orl::flowlayout {

inline constexpr int kWidth = 960;
inline constexpr int kHeight = 600;

// Module pictures: four lanes of work, up to six steps each.
inline constexpr int kTileWidth = 112;
inline constexpr int kTileHeight = 84;
inline constexpr int kLaneTop = 74;
inline constexpr int kLaneHeight = 108;
inline constexpr int kLaneCount = 4;
inline constexpr int kSlotLeft = 128;
inline constexpr int kSlotStep = 136;

struct Step {
    int number; // the picture's number: pic/dsb<number>01.png
    int lane;
    int slot;
    const char *caption;
};

// A step followed by the next slot of its lane is joined to it by an arrow, unless it ends a chain.
inline constexpr Step kSteps[] = {
    {18, 0, 0, "會員資料"},     {17, 0, 1, "待辦事項"},    {10, 0, 2, "會員資料查詢"}, {12, 0, 3, "電訪資料統計"},
    {4, 1, 0, "會費管理"},      {5, 1, 1, "會費收款"},     {19, 1, 2, "年費統計"},     {6, 2, 0, "課程管理"},
    {20, 2, 1, "報名作業"},     {13, 2, 2, "上課打卡"},    {25, 2, 3, "課程出席明細"}, {7, 2, 4, "活動管理"},
    {8, 2, 5, "活動參加人員"},  {2, 3, 0, "收費項目"},     {11, 3, 1, "預收作業"},     {27, 3, 2, "收費作業"},
    {24, 3, 3, "收費項目統計"}, {9, 3, 4, "會員收費統計"},
};

inline constexpr const char *kLaneCaptions[kLaneCount] = {"會員服務", "會費", "課程活動", "收費"};

// Steps after which the arrow of the lane breaks (the course chain ends before the activities).
inline constexpr bool endsChain(int number)
{
    return number == 25;
}

inline QRect laneRect(int lane)
{
    return QRect(12, kLaneTop + lane * kLaneHeight, kWidth - 24, kLaneHeight - 8);
}

inline QRect tileRect(int lane, int slot)
{
    const QRect l = laneRect(lane);
    return QRect(kSlotLeft + slot * kSlotStep, l.top() + (l.height() - kTileHeight) / 2, kTileWidth, kTileHeight);
}

// The bottom band: help centre at the left, favourites, re-login and exit at the right.
inline constexpr int kBandTop = kLaneTop + kLaneCount * kLaneHeight + 4;
inline const QRect kHelpOpen(7, kBandTop + 8, 96, 64);
inline constexpr int kHelpItemWidth = 64;
inline constexpr int kHelpItemHeight = 64;
inline const QRect kFavourites(492, kBandTop + 10, 150, 60);
inline const QRect kLogout(656, kBandTop + 10, 150, 60);
inline const QRect kExit(820, kBandTop + 10, 126, 60);
inline const QRect kLogo(16, 10, 48, 48);
inline const QRect kHomepage(770, 16, 170, 34);

} // namespace orl::flowlayout

// The favourites window: its background, the five rows of three buttons and the exit picture.
namespace orl::favorlayout {

inline constexpr int kWidth = 720;
inline constexpr int kHeight = 500;
inline constexpr int kButtonWidth = 200;
inline constexpr int kButtonHeight = 56;
inline constexpr int kGridLeft = 40;
inline constexpr int kGridTop = 96;
inline constexpr int kColumnStep = 220;
inline constexpr int kRowStep = 76;
inline const QRect kExit(kWidth - 142, 11, 126, 60);
inline const QRect kEdit(kWidth - 270, 24, 110, 34);

inline QRect buttonRect(int row, int column)
{
    return QRect(kGridLeft + column * kColumnStep, kGridTop + row * kRowStep, kButtonWidth, kButtonHeight);
}

} // namespace orl::favorlayout
