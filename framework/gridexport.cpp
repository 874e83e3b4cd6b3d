/*
 * Turns a table view into an ExportTable and writes that table out as a CSV file or as an xlsx
 * workbook. exportTableOf reads the view once, and writeCsv and writeXlsx each take its result on
 * their own. Both writers call preparePrivateFile on the path first. Each one returns false and
 * sets the error text at the first step that fails.
 */
#include "gridexport.h"

#include "datasetmodel.h"

#include "core/privatefiles.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <xlsxwriter.h>

namespace orl {

ExportTable exportTableOf(const QTableView &view)
{
    ExportTable t;
    const QAbstractItemModel *model = view.model();
    const QHeaderView *header = view.horizontalHeader();
    std::vector<int> columns;
    // The loop walks visual positions, so a column dragged to the front on screen is exported
    // first; logicalIndex turns each position back into the model's column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (view.isColumnHidden(logical))
            continue;
        columns.push_back(logical);
        t.captions << model->headerData(logical, Qt::Horizontal).toString();
        // Alignment is read from row 0 only. If the table has no rows, every column counts as
        // left-aligned. A right- or centre-aligned column is marked not left-aligned, and
        // writeXlsx then tries to store its values as numbers.
        const auto align = Qt::Alignment(model->index(0, logical).data(Qt::TextAlignmentRole).toInt());
        t.leftAligned.push_back(model->rowCount() == 0 || !(align & (Qt::AlignRight | Qt::AlignHCenter)));
    }
    const int rows = model->rowCount();
    t.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        line.reserve(qsizetype(columns.size()));
        for (int c : columns) {
            // Figures go out plain, as stored; the screen's grouping is for reading only.
            const QModelIndex at = model->index(r, c);
            // The view's model provides kPlainTextRole. Any cell that has no valid value there
            // falls back to its display text.
            const QVariant plain = at.data(DatasetModel::kPlainTextRole);
            line << (plain.isValid() ? plain : at.data(Qt::DisplayRole)).toString();
        }
        t.rows.push_back(std::move(line));
    }
    return t;
}

bool writeCsv(const QString &path, const ExportTable &table, QString *error)
{
    QFile f(path);
    if (!preparePrivateFile(path, error))
        return false;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("無法寫入「%1」：%2").arg(path, f.errorString());
        return false;
    }
    // Each value goes through spreadsheetText, then loses its commas and carriage returns, and its
    // newlines become spaces, so one record stays on one line. For example, "1,200" is written as
    // "1200,". Every value, the last one included, ends with a comma.
    auto line = [](const QStringList &values) {
        QString out;
        for (const QString &v : values) {
            out += spreadsheetText(v)
                       .remove(QLatin1Char(','))
                       .replace(QLatin1Char('\n'), QLatin1Char(' '))
                       .remove(QLatin1Char('\r'));
            out += QLatin1Char(',');
        }
        out += QLatin1String("\r\n");
        return out.toUtf8();
    };
    // The three-byte byte-order mark comes first. The && chain and the loop condition stop at the
    // first write that fails.
    bool ok = f.write("\xEF\xBB\xBF") == 3 && f.write(line(table.captions)) >= 0;
    for (size_t r = 0; ok && r < table.rows.size(); ++r)
        ok = f.write(line(table.rows[r])) >= 0;
    // Flushing here makes errors from buffered writes show up in the result before the function
    // returns.
    ok = ok && f.flush();
    if (!ok)
        *error = QStringLiteral("寫入「%1」時發生錯誤：%2").arg(path, f.errorString());
    return ok;
}

bool writeXlsx(const QString &path, const ExportTable &table, QString *error)
{
    // The workbook is written into the file made here, keeping its mode.
    if (!preparePrivateFile(path, error))
        return false;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        *error = QStringLiteral("無法建立「%1」。").arg(path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // There are three formats: text ("@") for left-aligned data, bold for other captions, and bold
    // text for left-aligned captions.
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    lxw_format *textHead = workbook_add_format(book);
    format_set_bold(textHead);
    format_set_num_format(textHead, "@");

    for (int c = 0; c < table.captions.size(); ++c) {
        const bool left = table.leftAligned[size_t(c)];
        // Each column is 14 wide. Left-aligned columns also get the text format as their column
        // default.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 14, left ? text : nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.captions[c].toUtf8().constData(), left ? textHead : head);
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const QStringList &row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QString &v = row[c];
            // Empty cells are skipped, so they stay blank in the sheet.
            if (v.isEmpty())
                continue;
            // Row 0 holds the captions, so data row r is written to sheet row r + 1.
            const auto rr = lxw_row_t(r + 1);
            const auto cc = lxw_col_t(c);
            bool number = false;
            // Only columns that are not left-aligned are parsed. "1500" there becomes the number
            // 1500, while "0123" in a left-aligned column stays the text "0123". A value that
            // fails to parse is written as a string.
            const double d = table.leftAligned[size_t(c)] ? 0.0 : v.toDouble(&number);
            if (number)
                worksheet_write_number(sheet, rr, cc, d, nullptr);
            else
                worksheet_write_string(sheet, rr, cc, v.toUtf8().constData(),
                                       table.leftAligned[size_t(c)] ? text : nullptr);
        }
    }
    // Closing the workbook is the step that actually writes the file, so its result is the one
    // that decides success.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("無法寫入「%1」：%2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace orl
