/*
 * Holds query cells column by column, so a row is an index into each column and not an object. A
 * column starts out lazy: no per-row storage, and every row reads as the same null of lazyType (0
 * means an invalid QVariant). The first cell that differs turns the column dense with dense().
 * After that each row has a tag and a 64-bit slot. The slot holds a whole number, the bits of a
 * double, a null's meta type, an offset and length into the column's UTF-16 text buffer, or an
 * index into others for any other value.
 */
#include "datasetcells.h"

#include <QStringDecoder>
#include <cstring>
#include <limits>

namespace orl {

namespace {

// Offset goes in the high 32 bits and length in the low 32 bits: offset 5 and length 3 make
// 0x0000000500000003.
quint64 textSlot(size_t offset, size_t length)
{
    return (quint64(offset) << 32) | quint64(length);
}

size_t textOffset(quint64 slot)
{
    return size_t(slot >> 32);
}

size_t textLength(quint64 slot)
{
    return size_t(slot & 0xffffffffu);
}

// Offsets and lengths are kept in 32 bits each; a column whose text outgrows that keeps the rest aside.
constexpr size_t kTextLimit = std::numeric_limits<quint32>::max();

} // namespace

// Returns the free end of the buffer without advancing size; the caller writes its text there and
// then adds its length. A new buffer at least doubles the old one and holds at least 1024 units.
// Old contents are copied, so any QStringView from text() on this column no longer points at live
// data.
char16_t *DatasetCells::TextBuffer::grow(size_t extra)
{
    if (size + extra > capacity) {
        const size_t wanted = std::max({capacity * 2, size + extra, size_t(1024)});
        auto bigger = std::make_unique_for_overwrite<char16_t[]>(wanted);
        if (size)
            std::memcpy(bigger.get(), data.get(), size * sizeof(char16_t));
        data = std::move(bigger);
        capacity = wanted;
    }
    return data.get() + size;
}

void DatasetCells::reset(int fields)
{
    m_columns.clear();
    m_columns.resize(size_t(fields));
    m_rows = 0;
}

// Only the tag and slot vectors are reserved; text and others grow as values arrive.
void DatasetCells::reserve(size_t rows)
{
    for (Column &c : m_columns) {
        c.tags.reserve(rows);
        c.bits.reserve(rows);
    }
}

// Turns a lazy column dense by giving every existing row a Null tag whose slot carries lazyType,
// so each row still reads as the same typed null it showed before.
DatasetCells::Column &DatasetCells::dense(int field)
{
    Column &c = m_columns[size_t(field)];
    if (!c.dense) {
        c.tags.assign(size_t(m_rows), Tag::Null);
        c.bits.assign(size_t(m_rows), quint64(quint32(c.lazyType)));
        c.dense = true;
    }
    return c;
}

// A new row reads as an invalid QVariant. A lazy column can stay lazy only when it already reads
// that way or has no rows yet; a column of typed nulls must turn dense so its older rows keep
// their type.
void DatasetCells::appendRow()
{
    for (int f = 0; f < fields(); ++f) {
        Column &c = m_columns[size_t(f)];
        if (!c.dense && (c.lazyType == 0 || m_rows == 0)) {
            c.lazyType = 0;
            continue;
        }
        dense(f);
        c.tags.push_back(Tag::Null);
        c.bits.push_back(0);
    }
    ++m_rows;
}

// Used while loading rows that are filled in next: lazy columns stay lazy, so the new row shares
// their lazyType null until setValue or setNull changes it.
void DatasetCells::appendReadRow()
{
    for (Column &c : m_columns)
        if (c.dense) {
            c.tags.push_back(Tag::Null);
            c.bits.push_back(0);
        }
    ++m_rows;
}

// The column's last others entry is dropped only when the popped cell points at it; entries the
// cell does not point at stay.
void DatasetCells::popRow()
{
    for (Column &c : m_columns) {
        if (!c.dense)
            continue;
        if (c.tags.back() == Tag::Other && c.bits.back() + 1 == c.others.size())
            c.others.pop_back();
        c.tags.pop_back();
        c.bits.pop_back();
    }
    --m_rows;
}

// Only meaningful for a Text cell. The view points into the column buffer and is valid only until
// that buffer is grown or squeezed.
QStringView DatasetCells::text(int row, int field) const
{
    const Column &c = m_columns[size_t(field)];
    const quint64 slot = c.bits[size_t(row)];
    return QStringView(c.text.data.get() + textOffset(slot), qsizetype(textLength(slot)));
}

qint64 DatasetCells::wholeNumber(int row, int field) const
{
    return qint64(m_columns[size_t(field)].bits[size_t(row)]);
}

// Bits of a ULongLong cell are read back as unsigned, so values above the qint64 range keep their
// size; other whole tags are read as signed.
double DatasetCells::number(int row, int field) const
{
    const Column &c = m_columns[size_t(field)];
    const quint64 slot = c.bits[size_t(row)];
    switch (c.tags[size_t(row)]) {
    case Tag::Double: {
        double d;
        std::memcpy(&d, &slot, sizeof d);
        return d;
    }
    case Tag::ULongLong:
        return double(slot);
    default:
        return double(qint64(slot));
    }
}

QVariant DatasetCells::value(int row, int field) const
{
    // A field the query doesn't have (fieldIndex gave -1) reads as nothing.
    if (field < 0 || field >= fields() || row < 0 || row >= m_rows)
        return {};
    const Column &c = m_columns[size_t(field)];
    if (!c.dense)
        return c.lazyType ? QVariant(QMetaType(c.lazyType)) : QVariant();
    const quint64 slot = c.bits[size_t(row)];
    switch (c.tags[size_t(row)]) {
    case Tag::Null:
        return slot ? QVariant(QMetaType(int(slot))) : QVariant();
    case Tag::Bool:
        return QVariant(slot != 0);
    case Tag::Int:
        // Int was stored sign-extended to 64 bits, so truncating gives back the original value,
        // including negative ones.
        return QVariant(int(qint64(slot)));
    case Tag::LongLong:
        return QVariant(qlonglong(slot));
    case Tag::ULongLong:
        return QVariant(qulonglong(slot));
    case Tag::Double:
        return QVariant(number(row, field));
    case Tag::Text: {
        const QStringView t = text(row, field);
        // An empty text is not a null one.
        return QVariant(t.isEmpty() ? QString(QLatin1StringView("")) : t.toString());
    }
    case Tag::Other:
        return c.others[size_t(slot)];
    }
    return {};
}

std::vector<QVariant> DatasetCells::rowValues(int row) const
{
    std::vector<QVariant> out;
    out.reserve(m_columns.size());
    for (int f = 0; f < fields(); ++f)
        out.push_back(value(row, f));
    return out;
}

void DatasetCells::setRow(int row, const std::vector<QVariant> &values)
{
    for (int f = 0; f < fields(); ++f)
        setValue(row, f, values[size_t(f)]);
}

void DatasetCells::setValue(int row, int field, const QVariant &v)
{
    if (field < 0 || field >= fields() || row < 0 || row >= m_rows)
        return;
    if (!v.isValid()) {
        setNull(row, field, 0);
        return;
    }
    if (v.isNull()) {
        setNull(row, field, v.typeId());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        setWhole(row, field, Tag::Bool, v.toBool());
        return;
    case QMetaType::Int:
        setWhole(row, field, Tag::Int, v.toInt());
        return;
    case QMetaType::LongLong:
        setWhole(row, field, Tag::LongLong, v.toLongLong());
        return;
    case QMetaType::ULongLong:
        // The unsigned value is kept bit for bit in the signed slot; number() and value() read it
        // back as unsigned because of the tag.
        setWhole(row, field, Tag::ULongLong, qint64(v.toULongLong()));
        return;
    case QMetaType::Double:
        setDouble(row, field, v.toDouble());
        return;
    case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(v.constData());
        // A null QString inside a valid variant is told apart from an empty one.
        if (!s->isNull()) {
            setText(row, field, *s);
            return;
        }
        break;
    }
    default:
        break;
    }
    // Null QStrings, and types not handled above, land here, so a null string reads back null
    // rather than as empty text.
    setOther(row, field, v);
}

void DatasetCells::setNull(int row, int field, int metaType)
{
    Column &lazy = m_columns[size_t(field)];
    // One null of the column's lazy type, or any null while the dataset has a single row, needs no
    // per-row storage: a lone row can set the type of the whole column.
    if (!lazy.dense && (lazy.lazyType == metaType || m_rows == 1)) {
        lazy.lazyType = metaType;
        return;
    }
    Column &c = dense(field);
    c.tags[size_t(row)] = Tag::Null;
    c.bits[size_t(row)] = quint64(quint32(metaType));
}

void DatasetCells::setWhole(int row, int field, Tag tag, qint64 value)
{
    Column &c = dense(field);
    c.tags[size_t(row)] = tag;
    c.bits[size_t(row)] = quint64(value);
}

void DatasetCells::setDouble(int row, int field, double value)
{
    Column &c = dense(field);
    c.tags[size_t(row)] = Tag::Double;
    std::memcpy(&c.bits[size_t(row)], &value, sizeof value);
}

void DatasetCells::setText(int row, int field, QStringView text)
{
    Column &c = dense(field);
    const size_t length = size_t(text.size());
    quint64 &slot = c.bits[size_t(row)];
    Tag &tag = c.tags[size_t(row)];
    // A changed text that fits where the old one lay takes its place; each cell owns its stretch.
    if (tag == Tag::Text && length <= textLength(slot)) {
        std::memcpy(c.text.data.get() + textOffset(slot), text.utf16(), length * sizeof(char16_t));
        slot = textSlot(textOffset(slot), length);
        return;
    }
    // Appending must keep the end offset within 32 bits; text past that limit is held as a
    // QVariant in others instead.
    if (c.text.size + length > kTextLimit) {
        setOther(row, field, text.toString());
        return;
    }
    char16_t *to = c.text.grow(length);
    if (length)
        std::memcpy(to, text.utf16(), length * sizeof(char16_t));
    // The new stretch goes at the end of the buffer; a longer replacement leaves its old stretch
    // unused in the buffer.
    slot = textSlot(c.text.size, length);
    tag = Tag::Text;
    c.text.size += length;
}

void DatasetCells::setUtf8(int row, int field, const char *utf8, qsizetype bytes)
{
    Column &c = dense(field);
    // The byte count bounds the UTF-16 length, because UTF-8 never decodes to more code units than
    // it has bytes.
    if (c.text.size + size_t(bytes) > kTextLimit) {
        setOther(row, field, QString::fromUtf8(utf8, bytes));
        return;
    }
    char16_t *to = c.text.grow(size_t(bytes) + 1);
    qsizetype i = 0;
    // Leading ASCII bytes are copied one unit each. The decoder starts at the first byte at or
    // above 0x80, and ConvertInitialBom keeps a byte order mark found there as a character. For
    // "Ab" followed by a 3-byte character, 2 units are copied, 1 is decoded, and the length is 3.
    while (i < bytes && uchar(utf8[i]) < 0x80) {
        to[i] = char16_t(uchar(utf8[i]));
        ++i;
    }
    size_t length = size_t(i);
    if (i < bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QChar *end =
            decoder.appendToBuffer(reinterpret_cast<QChar *>(to + i), QByteArrayView(utf8 + i, bytes - i));
        length = size_t(reinterpret_cast<const char16_t *>(end) - to);
    }
    c.tags[size_t(row)] = Tag::Text;
    c.bits[size_t(row)] = textSlot(c.text.size, length);
    c.text.size += length;
}

void DatasetCells::setOther(int row, int field, const QVariant &v)
{
    Column &c = dense(field);
    Tag &tag = c.tags[size_t(row)];
    quint64 &slot = c.bits[size_t(row)];
    // A cell that already has an others entry reuses it, so repeated edits don't grow others.
    if (tag == Tag::Other) {
        c.others[size_t(slot)] = v;
        return;
    }
    tag = Tag::Other;
    slot = c.others.size();
    c.others.push_back(v);
}

void DatasetCells::squeeze()
{
    for (Column &c : m_columns) {
        c.tags.shrink_to_fit();
        c.bits.shrink_to_fit();
        if (c.text.capacity == c.text.size)
            continue;
        // The buffer is reallocated at its exact size, but never below one unit. As with grow,
        // views returned by text() earlier are left dangling.
        auto exact = std::make_unique_for_overwrite<char16_t[]>(std::max(c.text.size, size_t(1)));
        if (c.text.size)
            std::memcpy(exact.get(), c.text.data.get(), c.text.size * sizeof(char16_t));
        c.text.data = std::move(exact);
        c.text.capacity = std::max(c.text.size, size_t(1));
    }
}

size_t DatasetCells::memoryUsed() const
{
    // Counts object size and vector capacities, not the heap memory held inside QVariants in
    // others.
    size_t bytes = sizeof(*this) + m_columns.capacity() * sizeof(Column);
    for (const Column &c : m_columns)
        bytes += c.tags.capacity() * sizeof(Tag) + c.bits.capacity() * sizeof(quint64) +
                 c.text.capacity * sizeof(char16_t) + c.others.capacity() * sizeof(QVariant);
    return bytes;
}

} // namespace orl
