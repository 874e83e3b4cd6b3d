/*
 * Reads and writes the XML report template. parse() walks a stream reader once: the report root,
 * then page (with optional labels) and band elements whose children are objects. Numbers
 * range-checks every figure and keeps the first violation as the error. Any unknown element, band
 * type, object or paper stops the parse with a message that carries the reader's line number.
 * toXml() writes the same structure back and leaves out several attributes whose value equals the
 * default parse() assumes. The kind tables serve both directions.
 */
#include "reporttemplate.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace orl {

namespace {

struct KindName {
    ReportBand::Kind kind;
    const char *name;
};
const KindName kBandNames[] = {
    {ReportBand::Kind::Title, "title"},
    {ReportBand::Kind::PageHeader, "pageheader"},
    {ReportBand::Kind::GroupHeader, "groupheader"},
    {ReportBand::Kind::Master, "master"},
    {ReportBand::Kind::Detail, "detail"},
    {ReportBand::Kind::GroupFooter, "groupfooter"},
    {ReportBand::Kind::Summary, "summary"},
    {ReportBand::Kind::PageFooter, "pagefooter"},
};

struct ObjectName {
    ReportObject::Kind kind;
    const char *name;
};
const ObjectName kObjectNames[] = {
    {ReportObject::Kind::Text, "text"},       {ReportObject::Kind::Line, "line"},
    {ReportObject::Kind::Box, "box"},         {ReportObject::Kind::Picture, "picture"},
    {ReportObject::Kind::Barcode, "barcode"},
};

// A missing or non-numeric attribute gives fallback; "12,5", for instance, is not a number.
double number(const QXmlStreamAttributes &a, const char *name, double fallback)
{
    const QString v = a.value(QLatin1String(name)).toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

// The numbers of an element checked against the limits; the first one beyond them is kept as the
// reason to refuse the template.
class Numbers
{
public:
    explicit Numbers(const QXmlStreamAttributes &a)
        : m_attrs(a)
    {
    }
    double length(const char *name, double fallback)
    {
        const double d = number(m_attrs, name, fallback);
        // Written as a negated test so that NaN, which fails every comparison, is refused as well.
        // The value is still returned; callers check error() afterwards.
        if (!(std::abs(d) <= kMaxLengthMm))
            refuse(name, QStringLiteral("長度上限為 ±%1 公釐").arg(kMaxLengthMm));
        return d;
    }
    double positive(const char *name, double fallback, double max, const QString &limit)
    {
        const double d = number(m_attrs, name, fallback);
        if (!(d > 0 && d <= max))
            refuse(name, limit);
        return d;
    }
    int count(const char *name, int max, const QString &what)
    {
        const double d = number(m_attrs, name, 0);
        // Checked before the conversion: a huge number has no int.
        if (!(d >= 1 && d < max + 1)) {
            refuse(name, QStringLiteral("%1必須是 1 到 %2").arg(what).arg(max));
            return 0;
        }
        return int(d);
    }
    QString error() const { return m_error; }

private:
    void refuse(const char *name, const QString &limit)
    {
        // Only the first violation is kept, so the message names the first bad attribute with its
        // raw text.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1=\"%2\" 超出範圍：%3")
                          .arg(QLatin1String(name), m_attrs.value(QLatin1String(name)).toString(), limit);
    }
    // Holds a reference to the caller's attributes, so a Numbers must not outlive them.
    const QXmlStreamAttributes &m_attrs;
    QString m_error;
};

bool flag(const QXmlStreamAttributes &a, const char *name)
{
    // Case-insensitive: 1, true and yes mean on; anything else, including a missing attribute,
    // means off.
    const QString v = a.value(QLatin1String(name)).toString().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

QString text(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toString();
}

Qt::Alignment alignment(const QString &h, const QString &v)
{
    // A missing or unknown word means left horizontally and vertically centred.
    Qt::Alignment a = Qt::AlignLeft;
    if (h == QLatin1String("center"))
        a = Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        a = Qt::AlignRight;
    if (v == QLatin1String("top"))
        a |= Qt::AlignTop;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

QString mm(double v)
{
    // Up to ten significant digits with no trailing zeros, so 210 is written "210" and 148.5 is
    // written "148.5".
    return QString::number(v, 'g', 10);
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(objectKindName(o.kind));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), mm(o.x));
    w.writeAttribute(QStringLiteral("y"), mm(o.y));
    w.writeAttribute(QStringLiteral("w"), mm(o.w));
    w.writeAttribute(QStringLiteral("h"), mm(o.h));
    if (!o.visible.isEmpty())
        w.writeAttribute(QStringLiteral("visible"), o.visible);
    if (o.kind == ReportObject::Kind::Text) {
        // Left and vertically centred are the parse defaults, so they are written as no attribute.
        const QString h = o.align & Qt::AlignHCenter ? QStringLiteral("center")
                          : o.align & Qt::AlignRight ? QStringLiteral("right")
                                                     : QString();
        const QString v = o.align & Qt::AlignTop      ? QStringLiteral("top")
                          : o.align & Qt::AlignBottom ? QStringLiteral("bottom")
                                                      : QString();
        if (!h.isEmpty())
            w.writeAttribute(QStringLiteral("align"), h);
        if (!v.isEmpty())
            w.writeAttribute(QStringLiteral("valign"), v);
        // Size 10 and line width 0.2 are parse() defaults and are written only when the value
        // differs.
        if (o.fontSize != 10)
            w.writeAttribute(QStringLiteral("size"), mm(o.fontSize));
        if (o.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (o.wrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
        if (o.grow)
            w.writeAttribute(QStringLiteral("grow"), QStringLiteral("1"));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
    } else if (!o.text.isEmpty()) {
        // Other kinds keep their source in text and store it as an attribute.
        w.writeAttribute(QStringLiteral("source"), o.text);
    }
    if (!o.frame.isEmpty())
        w.writeAttribute(QStringLiteral("frame"), o.frame);
    if (o.lineWidth != 0.2)
        w.writeAttribute(QStringLiteral("line-width"), mm(o.lineWidth));
    // Text content comes last, as element characters after all attributes.
    if (o.kind == ReportObject::Kind::Text)
        w.writeCharacters(o.text);
    w.writeEndElement();
}

QString tooLarge()
{
    return QStringLiteral("報表範本超過 %1 KB 的大小上限").arg(kMaxTemplateBytes / 1024);
}

} // namespace

QString bandKindName(ReportBand::Kind kind)
{
    for (const KindName &k : kBandNames)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

QString objectKindName(ReportObject::Kind kind)
{
    for (const ObjectName &k : kObjectNames)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

// Names match without regard to case. An unknown name returns an invalid size, so callers fall
// back to an explicit width and height.
QSizeF paperSize(const QString &paper)
{
    const QString p = paper.toLower();
    if (p == QLatin1String("a4"))
        return {210, 297};
    if (p == QLatin1String("a5"))
        return {148, 210};
    if (p == QLatin1String("b5"))
        return {176, 250};
    if (p == QLatin1String("letter"))
        return {215.9, 279.4};
    // The half-page form: an A4 sheet cut across, printed in portrait on the upper half.
    if (p == QLatin1String("a4half"))
        return {210, 148.5};
    return {};
}

QSizeF ReportPageSetup::size() const
{
    QSizeF s = paperSize(paper);
    if (!s.isValid())
        s = QSizeF(width, height);
    // Landscape swaps the sides: A4 landscape is 297 × 210 mm.
    return landscape ? s.transposed() : s;
}

const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const
{
    // Returns the first band of that kind, or null; bandsOf returns every match in template order.
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

QList<const ReportBand *> ReportTemplate::bandsOf(ReportBand::Kind kind) const
{
    QList<const ReportBand *> found;
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            found << &b;
    return found;
}

bool ReportTemplate::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("無法開啟報表範本：%1").arg(f.fileName());
        return false;
    }
    // The size is checked before reading, so an oversized file is never loaded.
    if (f.size() > kMaxTemplateBytes) {
        if (error)
            *error = tooLarge();
        return false;
    }
    return parse(QString::fromUtf8(f.readAll()), error);
}

bool ReportTemplate::parse(const QString &xml, QString *error)
{
    *this = ReportTemplate();
    if (xml.size() > kMaxTemplateBytes) {
        if (error)
            *error = tooLarge();
        return false;
    }
    QXmlStreamReader r(xml);
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("報表範本第 %1 行：%2").arg(r.lineNumber()).arg(why);
        return false;
    };
    if (!r.readNextStartElement() || r.name() != QLatin1String("report"))
        return fail(QStringLiteral("缺少 <report> 根元素"));
    title = text(r.attributes(), "title");
    while (r.readNextStartElement()) {
        const auto a = r.attributes();
        if (r.name() == QLatin1String("page")) {
            // A missing paper attribute means A4. The current width and height serve as fallbacks
            // for missing numbers.
            page.paper = a.hasAttribute(QLatin1String("paper")) ? text(a, "paper") : QStringLiteral("A4");
            page.landscape = text(a, "orientation") == QLatin1String("landscape");
            Numbers n(a);
            page.width = n.length("width", page.width);
            page.height = n.length("height", page.height);
            page.marginLeft = n.length("margin-left", page.marginLeft);
            page.marginTop = n.length("margin-top", page.marginTop);
            page.marginRight = n.length("margin-right", page.marginRight);
            page.marginBottom = n.length("margin-bottom", page.marginBottom);
            if (!n.error().isEmpty())
                return fail(n.error());
            // The paper must be a name paperSize() knows or "custom" (compare() is non-zero when
            // the names differ). The size check then catches a custom page without a positive
            // width and height.
            if (!paperSize(page.paper).isValid() && page.paper.compare(QLatin1String("custom"), Qt::CaseInsensitive))
                return fail(QStringLiteral("不認得的紙張 \"%1\"").arg(page.paper));
            if (page.size().width() <= 0 || page.size().height() <= 0)
                return fail(QStringLiteral("紙張大小必須大於 0"));
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("labels"))
                    return fail(QStringLiteral("<page> 內只能有 <labels>"));
                const auto la = r.attributes();
                // A first check without limits gives one message when a dimension is missing or
                // not positive; Numbers then applies the column, row and length limits.
                const double columns = number(la, "columns", 0), rows = number(la, "rows", 0);
                const double width = number(la, "width", 0), height = number(la, "height", 0);
                if (!(columns >= 1 && rows >= 1 && width > 0 && height > 0))
                    return fail(QStringLiteral("標籤必須有欄數、列數、寬與高"));
                Numbers sizes(la);
                page.labels.columns = sizes.count("columns", kMaxLabelColumns, QStringLiteral("標籤欄數"));
                page.labels.rows = sizes.count("rows", kMaxLabelRows, QStringLiteral("標籤列數"));
                page.labels.width = sizes.length("width", 0);
                page.labels.height = sizes.length("height", 0);
                page.labels.gapX = sizes.length("gap-x", 0);
                page.labels.gapY = sizes.length("gap-y", 0);
                if (!sizes.error().isEmpty())
                    return fail(sizes.error());
                // Skips anything nested inside labels.
                r.skipCurrentElement();
            }
        } else if (r.name() == QLatin1String("band")) {
            ReportBand band;
            const QString type = text(a, "type");
            bool known = false;
            // Band types match the table case-sensitively.
            for (const KindName &k : kBandNames)
                if (type == QLatin1String(k.name)) {
                    band.kind = k.kind;
                    known = true;
                }
            if (!known)
                return fail(QStringLiteral("不認得的區段 \"%1\"").arg(type));
            band.dataset = text(a, "dataset");
            band.field = text(a, "field");
            Numbers bandNumbers(a);
            band.height = bandNumbers.length("height", 0);
            if (!bandNumbers.error().isEmpty())
                return fail(bandNumbers.error());
            // Group bands need a field and detail bands need a dataset.
            if ((band.kind == ReportBand::Kind::GroupHeader || band.kind == ReportBand::Kind::GroupFooter) &&
                band.field.isEmpty())
                return fail(QStringLiteral("群組區段需要 field"));
            if (band.kind == ReportBand::Kind::Detail && band.dataset.isEmpty())
                return fail(QStringLiteral("明細區段需要 dataset"));
            while (r.readNextStartElement()) {
                ReportObject o;
                bool kindKnown = false;
                for (const ObjectName &k : kObjectNames)
                    if (r.name() == QLatin1String(k.name)) {
                        o.kind = k.kind;
                        kindKnown = true;
                    }
                if (!kindKnown)
                    return fail(QStringLiteral("不認得的物件 <%1>").arg(r.name().toString()));
                const auto oa = r.attributes();
                o.name = text(oa, "name");
                Numbers n(oa);
                o.x = n.length("x", 0);
                o.y = n.length("y", 0);
                o.w = n.length("w", 0);
                o.h = n.length("h", 0);
                o.visible = text(oa, "visible");
                o.align = alignment(text(oa, "align"), text(oa, "valign"));
                o.fontSize = n.positive("size", 10, kMaxFontSize,
                                        QStringLiteral("字型大小必須大於 0 且不超過 %1 點").arg(kMaxFontSize));
                o.bold = flag(oa, "bold");
                o.italic = flag(oa, "italic");
                o.fontFamily = text(oa, "font");
                o.frame = text(oa, "frame");
                // "all" is stored as the four edge letters.
                if (o.frame == QLatin1String("all"))
                    o.frame = QStringLiteral("ltrb");
                o.wrap = flag(oa, "wrap");
                o.grow = flag(oa, "grow");
                o.format = text(oa, "format");
                o.lineWidth = n.length("line-width", 0.2);
                if (!n.error().isEmpty())
                    return fail(n.error());
                if (o.kind == ReportObject::Kind::Text) {
                    // A text object takes its element text, and a nested element is an error.
                    // Other kinds read their source attribute and skip any content.
                    o.text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                } else {
                    o.text = text(oa, "source");
                    r.skipCurrentElement();
                }
                if (r.hasError())
                    return fail(r.errorString());
                band.objects << o;
            }
            bands << band;
        } else {
            return fail(QStringLiteral("不認得的元素 <%1>").arg(r.name().toString()));
        }
    }
    // Nothing may follow the root element but comments and white space: the whole text is XML.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    if (r.hasError())
        return fail(r.errorString());
    // A template without a master band is refused.
    if (!master())
        return fail(QStringLiteral("範本需要一個 master 區段"));
    return true;
}

QString ReportTemplate::toXml() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    if (!title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), title);
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("paper"), page.paper);
    // Width and height are written only for papers paperSize() doesn't know; named papers take
    // their size from the name.
    if (!paperSize(page.paper).isValid()) {
        w.writeAttribute(QStringLiteral("width"), mm(page.width));
        w.writeAttribute(QStringLiteral("height"), mm(page.height));
    }
    w.writeAttribute(QStringLiteral("orientation"),
                     page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("margin-left"), mm(page.marginLeft));
    w.writeAttribute(QStringLiteral("margin-top"), mm(page.marginTop));
    w.writeAttribute(QStringLiteral("margin-right"), mm(page.marginRight));
    w.writeAttribute(QStringLiteral("margin-bottom"), mm(page.marginBottom));
    // labels is written only when active(), so a plain page has no labels child.
    if (page.labels.active()) {
        w.writeStartElement(QStringLiteral("labels"));
        w.writeAttribute(QStringLiteral("columns"), QString::number(page.labels.columns));
        w.writeAttribute(QStringLiteral("rows"), QString::number(page.labels.rows));
        w.writeAttribute(QStringLiteral("width"), mm(page.labels.width));
        w.writeAttribute(QStringLiteral("height"), mm(page.labels.height));
        w.writeAttribute(QStringLiteral("gap-x"), mm(page.labels.gapX));
        w.writeAttribute(QStringLiteral("gap-y"), mm(page.labels.gapY));
        w.writeEndElement();
    }
    w.writeEndElement();
    // Bands are written in list order, and parse() appends them back in the same order.
    for (const ReportBand &b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandKindName(b.kind));
        if (!b.dataset.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.field.isEmpty())
            w.writeAttribute(QStringLiteral("field"), b.field);
        w.writeAttribute(QStringLiteral("height"), mm(b.height));
        for (const ReportObject &o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace orl
