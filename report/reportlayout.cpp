/*
 * Lays a report template out over its data as pages of items placed in millimetres. layoutReport
 * runs a fresh LayoutEngine once. The constructor indexes the datasets by lower-case name and
 * works out how low a band may reach. run then chooses between a label sheet and a running list.
 * For a list, runList walks the master rows and emits group headers, the master band, detail bands
 * and group footers through place. place breaks pages through finishPage and newPage. Each band is
 * rebuilt by build at the moment it is placed, so expressions read the current rows in m_row and
 * the current SUM range in m_scope.
 */
#include "reportlayout.h"

#include "core/session.h"
#include "ean13.h"
#include "framework/uifonts.h"
#include "reportexpr.h"
#include "reportfiles.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QSet>

namespace orl {

namespace {

// One point is 1/72 inch and an inch is 25.4 mm, so 1 pt is about 0.3528 mm.
constexpr double kPtToMm = 25.4 / 72.0;
// Stands for the page count until the last page is known.
const QString kPagesMark = QStringLiteral("\u0001PAGES\u0001");

const QImage &measureDevice()
{
    // 72 dots per inch: one device unit is one point, whatever screen the program runs on.
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // 72 / 0.0254 is about 2834.6 dots per metre, rounded to 2835.
        img.setDotsPerMeterX(qRound(72 / 0.0254));
        img.setDotsPerMeterY(qRound(72 / 0.0254));
        return img;
    }();
    return image;
}

// A half-open range of master rows; it is empty when from equals to, and a SUM over it is then 0.
struct Range {
    int from = 0;
    int to = 0; // one past the last row
};

// Holds references to the template and the data, so both must outlive the engine; layoutReport
// builds and runs it in one expression.
class LayoutEngine
{
public:
    // Lower-cased keys make every later dataset lookup ignore case. m_bottom is the lowest y a
    // running band may reach, above the page footer: a 297 mm page with a 10 mm bottom margin and
    // a 15 mm footer gives 272 mm.
    LayoutEngine(const ReportTemplate &tmpl, const ReportData &data, const LayoutOptions &options)
        : m_tmpl(tmpl)
        , m_data(data)
        , m_options(options)
    {
        if (m_options.programFolder.isEmpty())
            m_options.programFolder = session().programFolder;
        if (!m_options.now.isValid())
            m_options.now = QDateTime::currentDateTime();
        const QStringList names = data.datasetNames();
        for (const QString &n : names)
            m_sources.insert(n.toLower(), data.dataset(n));
        m_doc.title = tmpl.title;
        m_doc.pageSize = tmpl.page.size();
        m_doc.landscape = tmpl.page.landscape;
        m_bottom = m_doc.pageSize.height() - tmpl.page.marginBottom;
        if (const ReportBand *f = tmpl.band(ReportBand::Kind::PageFooter))
            m_bottom -= f->height;
    }

    ReportDocument run();

private:
    // A band's items relative to the band's top left corner, with the band height after any text
    // growth.
    struct BuiltBand {
        double height = 0;
        QList<LaidItem> items;
    };

    ReportData::SourcePtr source(const QString &name);
    QVariant evaluate(const QString &expr);
    QString expand(const QString &text, const QString &format);
    bool visible(const ReportObject &o);
    BuiltBand build(const ReportBand &band);
    void place(const ReportBand &band);
    void placeAt(const BuiltBand &built, double x, double y);
    void newPage();
    void finishPage();
    void setMasterRow(int row);
    void warn(const QString &text);
    void runLabels(int rows);
    void runList(int rows);
    void keepLastRowWithSummary(const ReportBand &master);
    QString tooManyPages() const;

    const ReportTemplate &m_tmpl;
    const ReportData &m_data;
    LayoutOptions m_options;
    ReportDocument m_doc;
    QHash<QString, ReportData::SourcePtr> m_sources; // by lower-case name, followers as last refilled
    QHash<QString, int> m_row;                       // current row by lower-case dataset name
    QString m_master;                                // lower-case name of the master dataset
    Range m_scope;                                   // master rows that SUM() adds up
    // Every master row, [0, rows); the SUM scope goes back to it after group bands and before the
    // summary.
    Range m_all;
    // m_rowsPlaced when the current page began, so a page footer sums rows [m_pageFirstRow,
    // m_rowsPlaced).
    int m_pageFirstRow = 0;
    int m_currentRow = 0;
    int m_rowsPlaced = 0; // master rows whose band is on a page: page sums count them
    // The next free y in millimetres on the current page.
    double m_y = 0;
    double m_bottom = 0;
    // A page is empty until a band other than the repeated page header lands on it; only a
    // non-empty page may be broken.
    bool m_pageEmpty = true;
    bool m_full = false; // the page limit was reached: nothing more is placed
    QSet<QString> m_warned;
};

// Each distinct text is added once, in the order first met, so a faulty field in a per-row band
// warns once rather than once per row.
void LayoutEngine::warn(const QString &text)
{
    if (!m_warned.contains(text)) {
        m_warned.insert(text);
        m_doc.warnings << text;
    }
}

// An unknown name warns and gives null; callers treat null as no value or no rows.
ReportData::SourcePtr LayoutEngine::source(const QString &name)
{
    const auto it = m_sources.constFind(name.toLower());
    if (it == m_sources.constEnd()) {
        warn(QStringLiteral("找不到資料集 \"%1\"").arg(name));
        return nullptr;
    }
    return it.value();
}

// The text is parsed anew on every call. For a field, the row comes from m_row and is 0 for a
// dataset whose row was never set.
QVariant LayoutEngine::evaluate(const QString &exprText)
{
    const ReportExpr e = parseExpression(exprText);
    switch (e.kind) {
    case ReportExpr::Kind::Field: {
        const auto src = source(e.dataset);
        if (!src)
            return {};
        // An empty field list means the names are unknown, so the field check is skipped and
        // value() is asked anyway.
        if (!src->fieldNames().isEmpty() && !src->hasField(e.field))
            warn(QStringLiteral("資料集 \"%1\" 沒有欄位 \"%2\"").arg(e.dataset, e.field));
        return src->value(m_row.value(e.dataset.toLower(), 0), e.field);
    }
    case ReportExpr::Kind::Sum: {
        const auto src = source(e.dataset);
        if (!src)
            return {};
        // Other datasets are summed whole. The master is summed over m_scope, which is
        // [groupStart, i + 1) in a group footer and the page's rows in a page footer. Values that
        // do not convert add 0.
        Range r{0, src->rowCount()};
        if (e.dataset.toLower() == m_master)
            r = m_scope;
        double sum = 0;
        for (int i = r.from; i < r.to; ++i)
            sum += src->value(i, e.field).toDouble();
        return sum;
    }
    case ReportExpr::Kind::Name: {
        // Report variables come first, so a variable named "page" hides the page number.
        if (m_data.hasVariable(e.field))
            return m_data.variable(e.field);
        const QString n = e.field.toLower();
        // newPage appends the page before anything is placed on it, so the page count so far is
        // the current page's 1-based number.
        if (n == QLatin1String("page"))
            return m_doc.pages.size();
        if (n == QLatin1String("pages"))
            return kPagesMark;
        if (n == QLatin1String("date"))
            return Session::dateText(m_options.now.date());
        if (n == QLatin1String("time"))
            return m_options.now.time().toString(QStringLiteral("HH:mm"));
        // The master row, counted from 1.
        if (n == QLatin1String("line"))
            return m_currentRow + 1;
        warn(QStringLiteral("找不到變數 \"%1\"").arg(e.field));
        return {};
    }
    case ReportExpr::Kind::Invalid:
        break;
    }
    warn(QStringLiteral("看不懂的運算式 [%1]").arg(exprText));
    return {};
}

// Text without '[' is returned unparsed. Otherwise literal pieces are copied and each expression
// piece is formatted with the object's format.
QString LayoutEngine::expand(const QString &text, const QString &format)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    const QList<TextPiece> pieces = splitText(text);
    for (const TextPiece &p : pieces)
        out += p.expression ? formatValue(evaluate(p.text), format) : p.text;
    return out;
}

// Literal pieces are ignored and every expression piece must be truthy; an empty condition means
// always visible.
bool LayoutEngine::visible(const ReportObject &o)
{
    if (o.visible.isEmpty())
        return true;
    const QList<TextPiece> pieces = splitText(o.visible);
    for (const TextPiece &p : pieces)
        if (p.expression && !truthy(evaluate(p.text)))
            return false;
    return true;
}

// Evaluates each visible object at the current rows. Pictures with no resolved file and values
// that are not EAN-13 are dropped. A growing text raises the band height: a box at y 2, h 5
// needing 9 mm becomes 9 high, and an 8 mm band grows to max(8, 2 + 9) = 11.
LayoutEngine::BuiltBand LayoutEngine::build(const ReportBand &band)
{
    BuiltBand built;
    built.height = band.height;
    // Pointer differences give the indexes, so band must be an element of m_tmpl.bands and o an
    // element of band.objects, not copies.
    const int bandIndex = int(&band - m_tmpl.bands.constData());
    for (const ReportObject &o : band.objects) {
        if (!visible(o))
            continue;
        LaidItem item;
        item.band = bandIndex;
        item.object = int(&o - band.objects.constData());
        item.kind = o.kind;
        item.name = o.name;
        item.rect = QRectF(o.x, o.y, o.w, o.h);
        item.align = o.align;
        item.fontSize = o.fontSize;
        item.bold = o.bold;
        item.italic = o.italic;
        item.fontFamily = o.fontFamily;
        item.frame = o.frame;
        item.wrap = o.wrap;
        item.lineWidth = o.lineWidth;
        switch (o.kind) {
        case ReportObject::Kind::Text:
            item.text = expand(o.text, o.format);
            if (o.grow && !item.text.isEmpty()) {
                const double need = textHeightMm(item.text, objectFont(o), o.w, o.wrap);
                if (need > o.h) {
                    item.rect.setHeight(need);
                    built.height = qMax(built.height, o.y + need);
                }
            }
            break;
        case ReportObject::Kind::Line:
            item.line = QLineF(o.x, o.y, o.x + o.w, o.y + o.h);
            break;
        case ReportObject::Kind::Box:
            break;
        case ReportObject::Kind::Picture: {
            const QString name = expand(o.text, QString()).trimmed();
            QString refused;
            item.text = resolvePicture(m_options.programFolder, name, &refused);
            if (!refused.isEmpty())
                warn(QStringLiteral("圖檔不在程式的圖片資料夾內，不予讀取：%1").arg(refused));
            if (item.text.isEmpty())
                continue;
            break;
        }
        case ReportObject::Kind::Barcode: {
            const QString value = expand(o.text, QString()).trimmed();
            item.text = ean13Normalize(value);
            if (item.text.isEmpty()) {
                if (!value.isEmpty())
                    warn(QStringLiteral("不是 EAN-13 條碼：%1").arg(value));
                continue;
            }
            break;
        }
        }
        built.items << item;
    }
    // A grown band keeps its table straight: boxes and texts that reached the band's foot follow it.
    if (built.height > band.height)
        for (LaidItem &item : built.items)
            if ((item.kind == ReportObject::Kind::Text || item.kind == ReportObject::Kind::Box) &&
                item.rect.bottom() >= band.height - 0.01 && item.rect.bottom() < built.height)
                item.rect.setBottom(built.height);
    return built;
}

// Items are copied, shifted by the band origin and appended to the last page, so a page must
// exist.
void LayoutEngine::placeAt(const BuiltBand &built, double x, double y)
{
    ReportPage &page = m_doc.pages.last();
    for (LaidItem item : built.items) {
        item.rect.translate(x, y);
        item.line.translate(x, y);
        page.items << item;
    }
}

// A band that does not fit moves to a new page. It is placed anyway on an empty page, even if
// taller than the space, so one oversized band cannot break pages forever. The 0.001 tolerance
// absorbs rounding.
void LayoutEngine::place(const ReportBand &band)
{
    if (m_full)
        return;
    BuiltBand built = build(band);
    if (!m_pageEmpty && m_y + built.height > m_bottom + 0.001) {
        finishPage();
        newPage();
        built = build(band); // the page number has changed
    }
    // newPage may have reached the page limit; nothing is placed after that.
    if (m_full)
        return;
    placeAt(built, m_tmpl.page.marginLeft, m_y);
    m_y += built.height;
    m_pageEmpty = false;
}

// At kMaxReportPages the engine stops: m_full makes every later place return at once. The first
// page's header is placed by run after the title, so it is repeated here only from the second page
// on.
void LayoutEngine::newPage()
{
    if (m_doc.pages.size() >= kMaxReportPages) {
        m_full = true;
        return;
    }
    m_doc.pages << ReportPage();
    m_y = m_tmpl.page.marginTop;
    m_pageFirstRow = m_rowsPlaced;
    m_pageEmpty = true;
    if (m_doc.pages.size() > 1)
        if (const ReportBand *h = m_tmpl.band(ReportBand::Kind::PageHeader)) {
            place(*h);
            m_pageEmpty = true; // a header alone does not hold a page
        }
}

// The footer is built with m_scope narrowed to the rows on this page and drawn at the page foot,
// not at m_y. Rows 25 to 49 on page 2 give [25, 50). qMax keeps the range from turning negative.
// The caller's scope is restored afterwards.
void LayoutEngine::finishPage()
{
    const ReportBand *footer = m_tmpl.band(ReportBand::Kind::PageFooter);
    if (!footer || m_full)
        return;
    const Range saved = m_scope;
    m_scope = Range{m_pageFirstRow, qMax(m_pageFirstRow, m_rowsPlaced)};
    placeAt(build(*footer), m_tmpl.page.marginLeft,
            m_doc.pageSize.height() - m_tmpl.page.marginBottom - footer->height);
    m_scope = saved;
}

// Followers of the master are refilled for this row and restart at their row 0, so detail bands
// print the rows that belong to it.
void LayoutEngine::setMasterRow(int row)
{
    m_currentRow = row;
    m_row.insert(m_master, row);
    for (const ReportData::Follower &f : m_data.followers())
        if (f.master.toLower() == m_master) {
            m_sources.insert(f.name.toLower(), f.refill(row));
            m_row.insert(f.name.toLower(), 0);
        }
}

// Only the master band is used, with one cell per row. The position counts blanks first, then
// gives the page and slot. With 3 × 8 = 24 labels a page and 5 blanks, row 20 is position 25: page
// 1 (the second), slot 1. Pages that only blanks fill stay empty.
void LayoutEngine::runLabels(int rows)
{
    const LabelSheet &l = m_tmpl.page.labels;
    const ReportBand &cell = *m_tmpl.master();
    const int perPage = l.columns * l.rows;
    // Blank positions take their places on the sheet and print nothing.
    const int blanks = qMax(0, m_data.blankLabels());
    // The number of pages needed, ceil((blanks + rows) / perPage), is worked out in 64 bits and
    // refused up front, before anything is laid out.
    if ((qint64(blanks) + rows + perPage - 1) / perPage > kMaxReportPages) {
        m_full = true;
        return;
    }
    m_doc.labelCells = labelCells(m_tmpl.page);
    for (int i = 0; i < rows; ++i) {
        setMasterRow(i);
        const int position = blanks + i;
        const int slot = position % perPage;
        while (m_doc.pages.size() <= position / perPage)
            m_doc.pages << ReportPage();
        const QPointF at = m_doc.labelCells.at(slot).topLeft();
        placeAt(build(cell), at.x(), at.y());
    }
    // At least one page, even with no rows.
    if (m_doc.pages.isEmpty())
        m_doc.pages << ReportPage();
}

void LayoutEngine::keepLastRowWithSummary(const ReportBand &master)
{
    // The summary (totals, signatures) never starts a page of its own: the last row goes with it.
    const ReportBand *summary = m_tmpl.band(ReportBand::Kind::Summary);
    // Nothing is done when no master row is on this page yet, because breaking there would leave
    // the page without rows.
    if (!summary || m_pageEmpty || m_rowsPlaced == m_pageFirstRow)
        return;
    // Both bands are built at the current row only to measure them. If the last row and the
    // summary do not fit together, the page breaks before the last row.
    if (m_y + build(master).height + build(*summary).height > m_bottom + 0.001) {
        finishPage();
        newPage();
    }
}

void LayoutEngine::runList(int rows)
{
    const ReportBand &master = *m_tmpl.master();
    // Group levels, outermost first: the fields of the group headers, then footers without a header.
    QStringList levels;
    for (const ReportBand *b : m_tmpl.bandsOf(ReportBand::Kind::GroupHeader))
        if (!levels.contains(b->field))
            levels << b->field;
    for (const ReportBand *b : m_tmpl.bandsOf(ReportBand::Kind::GroupFooter))
        if (!levels.contains(b->field))
            levels << b->field;
    auto bandFor = [&](ReportBand::Kind kind, const QString &field) -> const ReportBand * {
        for (const ReportBand *b : m_tmpl.bandsOf(kind))
            if (b->field == field)
                return b;
        return nullptr;
    };
    // Null when there is no master dataset (a form) or it is unknown; grouping is then skipped.
    const auto src = m_master.isEmpty() ? nullptr : m_sources.value(m_master);
    // Does row a differ from row b in any group field up to the given level?
    auto breaks = [&](int a, int b, int level) {
        for (int l = 0; l <= level; ++l)
            if (src->value(a, levels.at(l)) != src->value(b, levels.at(l)))
                return true;
        return false;
    };
    QList<int> groupStart(levels.size(), 0);
    // With levels [region, city], a row that changes only the city starts the city group alone. A
    // row that changes the region starts both groups and records both starts.
    for (int i = 0; i < rows && !m_full; ++i) {
        setMasterRow(i);
        QList<const ReportBand *> headers;
        if (src)
            for (int l = 0; l < levels.size(); ++l)
                if (i == 0 || breaks(i - 1, i, l)) {
                    for (int k = l; k < levels.size(); ++k) {
                        groupStart[k] = i;
                        if (const ReportBand *h = bandFor(ReportBand::Kind::GroupHeader, levels.at(k)))
                            headers << h;
                    }
                    break;
                }
        if (!headers.isEmpty()) {
            // A group heading never stays alone at the foot of a page: it moves on with its first row.
            m_scope = Range{i, i + 1};
            double height = build(master).height;
            for (const ReportBand *h : headers)
                height += build(*h).height;
            if (!m_pageEmpty && m_y + height > m_bottom + 0.001) {
                finishPage();
                newPage();
            }
            for (const ReportBand *h : headers)
                place(*h);
        }
        m_scope = m_all;
        // Only the last of several rows is checked, before it is placed.
        if (i == rows - 1 && i > 0)
            keepLastRowWithSummary(master);
        place(master);
        // Set after the master band is placed, so a page break among this row's detail bands
        // counts the row in the old page's footer.
        m_rowsPlaced = i + 1;
        for (const ReportBand *d : m_tmpl.bandsOf(ReportBand::Kind::Detail)) {
            const auto detail = source(d->dataset);
            const int n = detail ? detail->rowCount() : 0;
            for (int r = 0; r < n && !m_full; ++r) {
                // Each detail band walks all rows of its dataset, which setMasterRow has just
                // refilled if it follows the master.
                m_row.insert(d->dataset.toLower(), r);
                place(*d);
            }
        }
        // Footers close innermost first, and every group closes at the last row. breaks(i, i + 1)
        // only runs when row i + 1 exists.
        if (src)
            for (int l = int(levels.size()) - 1; l >= 0; --l)
                if (i == rows - 1 || breaks(i, i + 1, l)) {
                    // The footer sums the group's rows, and its fields read the group's last row
                    // i.
                    m_scope = Range{groupStart[l], i + 1};
                    m_row.insert(m_master, i);
                    if (const ReportBand *f = bandFor(ReportBand::Kind::GroupFooter, levels.at(l)))
                        place(*f);
                }
    }
}

ReportDocument LayoutEngine::run()
{
    const ReportBand *master = m_tmpl.master();
    // With no master band at all, rows also stays 1 and m_master stays empty.
    int rows = 1; // a master band over no dataset prints once: a form
    if (master && !master->dataset.isEmpty()) {
        m_master = master->dataset.toLower();
        const auto src = source(master->dataset);
        rows = src ? src->rowCount() : 0;
    }
    m_all = Range{0, rows};
    m_scope = m_all;
    if (m_tmpl.page.labels.active()) {
        runLabels(rows);
    } else {
        newPage();
        if (const ReportBand *t = m_tmpl.band(ReportBand::Kind::Title))
            place(*t);
        // The first page header follows the title; newPage repeats it on later pages.
        if (const ReportBand *h = m_tmpl.band(ReportBand::Kind::PageHeader))
            place(*h);
        runList(rows);
        m_scope = m_all;
        // Summary fields read the last master row.
        if (rows > 0)
            m_row.insert(m_master, rows - 1);
        if (const ReportBand *s = m_tmpl.band(ReportBand::Kind::Summary))
            place(*s);
        finishPage();
    }
    // A report over the limit gets no pages, only the error.
    if (m_full) {
        m_doc.pages.clear();
        m_doc.labelCells.clear();
        m_doc.error = tooManyPages();
        return m_doc;
    }
    // Only text items carry the mark. With 3 pages, a text laid out as "1/" plus the mark becomes
    // "1/3".
    const QString count = QString::number(m_doc.pages.size());
    for (ReportPage &p : m_doc.pages)
        for (LaidItem &item : p.items)
            if (item.kind == ReportObject::Kind::Text)
                item.text.replace(kPagesMark, count);
    return m_doc;
}

QString LayoutEngine::tooManyPages() const
{
    return QStringLiteral("報表超過 %1 頁的上限，沒有排版；請縮小列印範圍。").arg(kMaxReportPages);
}

// One decimal, as in 12.345 giving "12.3", keeps the dump stable across rounding.
QString mm(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

// For 3 columns, label width 63, gapX 2 and a left margin of 7, slot 4 is column 1, row 1: x = 7 +
// 1 × 65 = 72, and y is marginTop plus one label height and gap.
QList<QRectF> labelCells(const ReportPageSetup &page)
{
    const LabelSheet &l = page.labels;
    QList<QRectF> cells;
    for (int slot = 0; slot < l.columns * l.rows; ++slot)
        cells << QRectF(page.marginLeft + (slot % l.columns) * (l.width + l.gapX),
                        page.marginTop + (slot / l.columns) * (l.height + l.gapY), l.width, l.height);
    return cells;
}

// A fresh engine per call, so no row, scope or warning carries over from one report to the next.
ReportDocument layoutReport(const ReportTemplate &tmpl, const ReportData &data, const LayoutOptions &options)
{
    return LayoutEngine(tmpl, data, options).run();
}

QFont reportFont(double pointSize, bool bold, bool italic, const QString &family)
{
    QFont f(uiFontFamily());
    // The interface face stays second in the family list, so glyphs the chosen family lacks come
    // from it.
    if (!family.isEmpty() && family != uiFontFamily())
        f.setFamilies({family, uiFontFamily()});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    // Without shaping, Latin runs keep the glyphs the font maps their characters to; shaped ones get
    // alternates that a PDF cannot map back to text ("A113" would be extracted as "A").
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

QFont objectFont(const ReportObject &o)
{
    return reportFont(o.fontSize, o.bold, o.italic, o.fontFamily);
}

// Measured on the 72 dpi image, so points convert straight to millimetres. A 30 mm box is (30 −
// 1.2) / 0.3528 ≈ 81.6 pt wide, never under 1 pt. The 1e6 height lets boundingRect report the full
// height.
double textHeightMm(const QString &text, const QFont &font, double widthMm, bool wrap)
{
    const QFontMetricsF fm(font, &measureDevice());
    const double widthPt = qMax(1.0, (widthMm - 2 * kTextPaddingMm) / kPtToMm);
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthPt, 1e6), wrap ? Qt::TextWordWrap : 0, text);
    return r.height() * kPtToMm + 2 * kTextPaddingMm;
}

const LaidItem *ReportDocument::itemAt(int page, const QPointF &mm) const
{
    if (page < 0 || page >= pages.size())
        return nullptr;
    const QList<LaidItem> &items = pages.at(page).items;
    // Searches from the last item, so the item drawn on top wins.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        // A line's box is widened by 1 mm on each side, so a horizontal or vertical line, whose
        // box has no width or no height, can still be hit.
        const QRectF area = it->kind == ReportObject::Kind::Line
                                ? QRectF(it->line.p1(), it->line.p2()).normalized().adjusted(-1, -1, 1, 1)
                                : it->rect;
        if (area.contains(mm))
            return &*it;
    }
    return nullptr;
}

// Pictures show only their file name, so the output does not depend on the program folder.
// Newlines are escaped, keeping one line per item.
QString ReportDocument::dump() const
{
    QString out;
    out += QStringLiteral("report \"%1\" %2x%3 mm, %4 page(s)\n")
               .arg(title, mm(pageSize.width()), mm(pageSize.height()))
               .arg(pages.size());
    for (int p = 0; p < pages.size(); ++p)
        for (const LaidItem &item : pages.at(p).items) {
            QString where;
            if (item.kind == ReportObject::Kind::Line)
                where = QStringLiteral("%1,%2-%3,%4")
                            .arg(mm(item.line.x1()), mm(item.line.y1()), mm(item.line.x2()), mm(item.line.y2()));
            else
                where = QStringLiteral("%1,%2 %3x%4")
                            .arg(mm(item.rect.x()), mm(item.rect.y()), mm(item.rect.width()), mm(item.rect.height()));
            QString text = item.kind == ReportObject::Kind::Picture ? QFileInfo(item.text).fileName() : item.text;
            text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            out +=
                QStringLiteral("%1 %2 %3 %4 \"%5\"\n")
                    .arg(p + 1)
                    .arg(objectKindName(item.kind), item.name.isEmpty() ? QStringLiteral("-") : item.name, where, text);
        }
    for (const QString &w : warnings)
        out += QStringLiteral("warning: %1\n").arg(w);
    if (!error.isEmpty())
        out += QStringLiteral("error: %1\n").arg(error);
    return out;
}

} // namespace orl
