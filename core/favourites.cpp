/*
 * Keeps each operator's favourites in myfavor: positions map to a grid of buttons, and a module is
 * added with its duplicate check, position and insert in one transaction. The edited list is
 * renumbered and then written through Dataset::applyUpdates. Hooks lock the operator's rows, then
 * renumber rows that other workstations added and check for duplicates, all before the commit.
 * checkOutPath separately vets the path of an external-program favourite.
 */
#include "favourites.h"

#include "dataset.h"
#include "transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace orl {

namespace {

// One operator's favourites are changed by one transaction at a time: the server holds a lock for
// the operator until the commit (the embedded database locks the whole file for a writer anyway).
void lockOperatorFavourites(const QSqlDatabase &db, const QString &comp, const QString &userNo)
{
    // The lock key joins the table name, company and operator with a separator character, so two
    // different pairs can't run into one text; hashtext folds that text to the lock number, and
    // the lock ends with the transaction.
    if (dialectOf(db) == Dialect::PostgreSQL)
        exec(db, QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
             {QStringLiteral("myfavor\x1f%1\x1f%2").arg(comp, userNo)});
}

} // namespace

std::optional<FavouriteCell> favouriteCell(int sn)
{
    if (sn < 1 || sn > kFavouriteButtons)
        return std::nullopt;
    // Filled row by row: position 7 gives (6/3, 6%3) = row 2, column 0; position 15 gives row 4,
    // column 2.
    return FavouriteCell{(sn - 1) / kFavouriteColumns, (sn - 1) % kFavouriteColumns};
}

int nextFavouritePosition(const QSqlDatabase &db, const QString &comp, const QString &userNo)
{
    const QVariant highest =
        scalar(db, QStringLiteral("select max(sn) from myfavor where comp_no = ? and user_no = ?"), {comp, userNo});
    // max() yields null when the operator has no favourites yet; positions may run past the button
    // count.
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

std::optional<FavouriteModule> favouriteModule(const QSqlDatabase &db, const QString &windowName)
{
    QSqlQuery q = exec(db,
                       QStringLiteral("select itemname, u_progname, form_name from sampleright where form_name = ? "
                                      "order by rid"),
                       {windowName});
    // Rows are ordered by rid, so the first row for the window is the one used.
    if (!q.next())
        return std::nullopt;
    return FavouriteModule{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

FavouriteAddResult addModuleFavourite(const QSqlDatabase &db, const QString &comp, const QString &userNo,
                                      const QString &windowName)
{
    TransactionGuard guard(db, true);
    // The lock is taken before the duplicate count, so a second workstation waits until this
    // insert is committed and then sees it.
    lockOperatorFavourites(db, comp, userNo);
    if (scalar(db, QStringLiteral("select count(*) from myfavor where u_prog = ? and comp_no = ? and user_no = ?"),
               {windowName, comp, userNo})
            .toInt() > 0)
        return {FavouriteAdd::Duplicate};
    // The position is read before the module lookup; when no module is found, nothing is inserted.
    const int position = nextFavouritePosition(db, comp, userNo);
    const std::optional<FavouriteModule> module = favouriteModule(db, windowName);
    if (!module)
        return {FavouriteAdd::NotAModule};
    exec(db,
         QStringLiteral("insert into myfavor (comp_no, user_no, sn, itemname, u_progname, u_prog) "
                        "values (?, ?, ?, ?, ?, ?)"),
         {comp, userNo, position, module->itemName, module->caption, module->formName});
    guard.commit();
    // Position 16 or higher is stored but has no button.
    return {position > kFavouriteButtons ? FavouriteAdd::AddedWithoutButton : FavouriteAdd::Added, position};
}

QString favouriteAddMessage(const FavouriteAddResult &result)
{
    switch (result.outcome) {
    case FavouriteAdd::Added:
        return QStringLiteral("加入完成!");
    case FavouriteAdd::AddedWithoutButton:
        return QStringLiteral("加入完成!\n這是第 %1 筆, 我的最愛只顯示前 %2 筆的按鈕;\n"
                              "請在「編輯內容」刪除不用的項目並存檔, 它就會有按鈕.")
            .arg(result.position)
            .arg(kFavouriteButtons);
    case FavouriteAdd::Duplicate:
        return QStringLiteral("重複加入!");
    case FavouriteAdd::NotAModule:
        // No module row means nothing is shown: the empty string below.
        break;
    }
    return QString();
}

void checkFavouriteDuplicates(const QSqlDatabase &db, const QString &comp, const QString &userNo)
{
    // Only non-empty window names occurring more than once are reported; max() just picks one
    // caption to name, and only the first group found is raised.
    QSqlQuery q = exec(db,
                       QStringLiteral("select u_prog, max(u_progname) from myfavor where comp_no = ? and user_no = ? "
                                      "and u_prog is not null and u_prog <> '' group by u_prog having count(*) > 1"),
                       {comp, userNo});
    if (q.next())
        throw UserError(QStringLiteral("重複加入!\n「%1」已經在我的最愛裡.").arg(q.value(1).toString()));
}

void numberFavourites(Dataset &favourites)
{
    // A pending edit is posted first so that its sn is read back by the loop.
    if (favourites.isEditing())
        favourites.post();
    const int sn = favourites.fieldIndex(QStringLiteral("sn"));
    const int current = favourites.recNo();
    for (int row = 0; row < favourites.recordCount(); ++row) {
        // Rows that already hold row + 1 are not edited, so unchanged favourites are not marked as
        // modified.
        if (favourites.valueAt(row, sn).toInt() == row + 1 && !favourites.valueAt(row, sn).isNull())
            continue;
        favourites.moveTo(row);
        favourites.edit();
        favourites.setValue(sn, row + 1);
        favourites.post();
    }
    // Puts the cursor back on the row it was on, if that row still exists.
    if (current >= 0 && current < favourites.recordCount())
        favourites.moveTo(current);
}

void saveFavourites(Dataset &favourites, const QString &comp, const QString &userNo)
{
    numberFavourites(favourites);
    const QSqlDatabase db = favourites.database();
    const int count = favourites.recordCount();
    QSet<qlonglong> listed;
    const int ridField = favourites.fieldIndex(QLatin1String(kRowIdColumn));
    // Collects the rids of every stored row that has one; rows that are new have no rid yet and
    // are not listed.
    for (int row = 0; ridField >= 0 && row < favourites.storageRowCount(); ++row)
        if (!favourites.storedValue(row, ridField).isNull())
            listed.insert(favourites.storedValue(row, ridField).toLongLong());
    // Favourites another workstation added since the list was read follow the listed ones, so that
    // the positions still run 1, 2, 3 ...
    std::vector<qlonglong> others;
    const QString operatorRows =
        QStringLiteral("select rid from myfavor where comp_no = ? and user_no = ? order by sn, rid");
    Dataset::ApplyHooks hooks;
    hooks.beforeWrite = [&] {
        lockOperatorFavourites(db, comp, userNo);
        // Cleared first, so a repeated call doesn't collect the same rows twice.
        others.clear();
        QSqlQuery q = exec(db, operatorRows, {comp, userNo});
        while (q.next())
            if (!listed.contains(q.value(0).toLongLong()))
                others.push_back(q.value(0).toLongLong());
    };
    hooks.afterWrite = [&] {
        // The check runs after the writes, so it sees both the edited list and the rows others
        // added; its throw stops the save.
        checkFavouriteDuplicates(db, comp, userNo);
        // The rows of others are numbered after the list: with 4 listed rows and 2 others, they
        // get 5 and 6.
        int sn = count;
        for (const qlonglong rid : others)
            exec(db, QStringLiteral("update myfavor set sn = ? where rid = ?"), {++sn, rid});
    };
    Dataset::applyUpdates({&favourites}, hooks);
}

OutPathCheck checkOutPath(const QString &path)
{
    const QString shown = path.isEmpty() ? QStringLiteral("(空白)") : path;
    auto refuse = [&](const QString &why) { return OutPathCheck{QString(), QStringLiteral("%1\n%2").arg(shown, why)}; };
    if (path.size() > 255)
        return refuse(QStringLiteral("程式路徑不可超過 255 個字元."));
    for (const QChar c : path)
        if (c.category() == QChar::Other_Control)
            return refuse(QStringLiteral("程式路徑含有控制字元."));
    // A scheme ("http:", "file:", "mailto:") would hand the path to some other program; a drive
    // letter ("C:\") is the only colon allowed at the start.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // "C:\x" matches both patterns and is allowed; "file:x", "http:x" and "C:x" without a slash
    // are refused.
    if (scheme.match(path).hasMatch() && !drive.match(path).hasMatch())
        return refuse(QStringLiteral("只能開啟本機的檔案或資料夾, 不能開啟網址."));
    if (!QDir::isAbsolutePath(path))
        return refuse(QStringLiteral("程式路徑必須是完整的路徑 (由根目錄開始)."));
    // canonicalFilePath resolves links and returns empty when the path doesn't exist.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // Arguments after the program would make the whole text a file that doesn't exist.
    if (resolved.isEmpty())
        return refuse(QStringLiteral("找不到這個檔案或資料夾 (路徑後面不能加參數)."));
    return OutPathCheck{resolved, QString()};
}

} // namespace orl
