#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace orl {

// The cells of a dataset, column by column: a tag byte and an 8-byte slot per cell. Numbers live
// in the slot; the text of a column lies in one shared UTF-16 buffer, the slot holding offset and
// length; anything else (blobs, dates) is kept aside as a QVariant. A cell reads back as the same
// QVariant (type, value, and the type of a null) that was stored. A column holding only nulls of
// one type keeps no cells at all until something else is stored in it.
class DatasetCells
{
public:
    enum class Tag : quint8 { Null, Bool, Int, LongLong, ULongLong, Double, Text, Other };

    void reset(int fields);
    int fields() const { return int(m_columns.size()); }
    int rows() const { return m_rows; }
    void reserve(size_t rows);
    void appendRow(); // every cell an invalid QVariant
    // A row whose every cell the reader sets next.
    void appendReadRow();
    void popRow();

    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant &v);
    std::vector<QVariant> rowValues(int row) const;
    void setRow(int row, const std::vector<QVariant> &values);

    Tag tag(int row, int field) const
    {
        const Column &c = m_columns[size_t(field)];
        return c.dense ? c.tags[size_t(row)] : Tag::Null;
    }
    bool isNull(int row, int field) const { return tag(row, field) == Tag::Null; }
    // The text of a Text cell, valid until the column's text changes.
    QStringView text(int row, int field) const;
    qint64 wholeNumber(int row, int field) const; // Bool, Int, LongLong (ULongLong as stored bits)
    double number(int row, int field) const;      // any numeric tag

    // Direct setters for readers filling the last appended row.
    void setNull(int row, int field, int metaType);
    void setWhole(int row, int field, Tag tag, qint64 value);
    void setDouble(int row, int field, double value);
    void setText(int row, int field, QStringView text);
    // UTF-8 decoded straight into the column's buffer.
    void setUtf8(int row, int field, const char *utf8, qsizetype bytes);

    // Gives back the spare room once the rows are read.
    void squeeze();
    // Bytes held, for measuring.
    size_t memoryUsed() const;

private:
    struct TextBuffer {
        std::unique_ptr<char16_t[]> data;
        size_t size = 0;
        size_t capacity = 0;
        char16_t *grow(size_t extra); // room for extra more units at data + size
    };
    struct Column {
        bool dense = false; // else every row is a null of lazyType
        int lazyType = 0;
        std::vector<Tag> tags;
        std::vector<quint64> bits;
        TextBuffer text;
        std::vector<QVariant> others;
    };
    void setOther(int row, int field, const QVariant &v);
    Column &dense(int field);

    std::vector<Column> m_columns;
    int m_rows = 0;
};

} // namespace orl
