#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace orl {

class Dataset;

// The favourites window shows fifteen buttons, five rows of three, filled row by row.
inline constexpr int kFavouriteButtons = 15;
inline constexpr int kFavouriteColumns = 3;

struct FavouriteCell {
    int row;
    int column;
};
// Where the favourite at that position has its button; nothing outside 1 to 15.
std::optional<FavouriteCell> favouriteCell(int sn);

// The position a new favourite of the operator gets: one above the highest, 1 for the first.
int nextFavouritePosition(const QSqlDatabase &db, const QString &comp, const QString &userNo);

// The module row a window name is added from. Two modules may share a window (the fee collection
// is also the hidden "student payment"): the first row of the table, the visible menu item, is taken.
struct FavouriteModule {
    QString itemName;
    QString caption;
    QString formName;
};
std::optional<FavouriteModule> favouriteModule(const QSqlDatabase &db, const QString &windowName);

enum class FavouriteAdd {
    Added,
    AddedWithoutButton, // stored above position 15: no button until the list is renumbered
    Duplicate,
    NotAModule, // no module row for the window: nothing is stored and nothing said
};
struct FavouriteAddResult {
    FavouriteAdd outcome;
    int position = 0;
};
// Adds the module of that window to the operator's favourites. The duplicate check, the position
// and the insert happen in one transaction, so two workstations can't add the same module twice.
FavouriteAddResult addModuleFavourite(const QSqlDatabase &db, const QString &comp, const QString &userNo,
                                      const QString &windowName);
// What the operator is told; empty when nothing is said.
QString favouriteAddMessage(const FavouriteAddResult &result);

// Refuses (UserError) when two of the operator's module favourites open the same window.
void checkFavouriteDuplicates(const QSqlDatabase &db, const QString &comp, const QString &userNo);

// "存檔" of the edit panel: numbers the rows 1, 2, 3 ... in the order the dataset lists them and writes
// the held changes in one transaction, which the duplicate check closes. On a refusal nothing is
// written and the changes stay held (UserError, RowChangedError or DbError).
void numberFavourites(Dataset &favourites);
void saveFavourites(Dataset &favourites, const QString &comp, const QString &userNo);

// The path of an external-program favourite: only an absolute path of an existing local file or
// folder (links resolved), at most 255 characters, without a URL scheme or arguments.
struct OutPathCheck {
    QString path;  // the resolved path when accepted
    QString error; // why it was refused, naming it
    bool ok() const { return error.isEmpty(); }
};
OutPathCheck checkOutPath(const QString &path);

} // namespace orl
