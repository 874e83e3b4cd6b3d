/*
 * Keeps a report template as XML text, which is the source of truth, with the last successfully
 * parsed ReportTemplate beside it. Each edit first maps element positions with locate(). It then
 * rewrites only the attributes or elements it touches, through StartTag and the
 * elementOf/patchObjectTag helpers, so the rest of the file keeps its text, order and spacing. The
 * result goes to pushParsed(), which drops any text that fails to parse. Otherwise it becomes a
 * TemplateEdit on the undo stack that holds both whole texts. Undo and redo call apply(), which
 * stores the text, reparses it and emits changed().
 */
#include "templatemodel.h"

#include <QHash>
#include <QMap>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace orl {

namespace {

// Where an element stands in the text: from its '<' to past its end tag, with the end of its
// start tag and the start of its end tag (equal to end for an empty element written "<a/>").
struct Span {
    qsizetype start = -1, tagEnd = -1, contentEnd = -1, end = -1;
    // A span stays invalid (start -1) when its element never appears, for example a template
    // without a labels element.
    bool valid() const { return start >= 0; }
};

// objects runs parallel to bands: objects[i] holds the spans of the elements directly inside band
// i, in document order, so an ObjectRef's band and object indexes reach both lists.
struct Spans {
    Span page, labels;
    QList<Span> bands;
    QList<QList<Span>> objects;
};

// The root is depth 1, so page and band elements are matched at depth 2 and labels and band
// children at depth 3; deeper and unknown elements are tracked as None so their end tags still pop
// the right entry.
Spans locate(const QString &xml)
{
    Spans s;
    QXmlStreamReader r(xml);
    // The open elements: which span each one fills, found again by index since the lists grow.
    enum class What { None, Page, Labels, Band, Object };
    // One entry per open element, pushed on its start tag and popped on its end tag, so an end tag
    // finds the span its start tag began.
    QList<What> open;
    auto spanOf = [&s](What w) -> Span * {
        switch (w) {
        case What::Page:
            return &s.page;
        case What::Labels:
            return &s.labels;
        // The element being filled is always the last one appended, since a band's children close
        // before the next band opens.
        case What::Band:
            return &s.bands.last();
        case What::Object:
            return &s.objects.last().last();
        case What::None:
            break;
        }
        return nullptr;
    };
    while (!r.atEnd()) {
        const auto token = r.readNext();
        // After readNext this is the offset just past the token read; for a start tag that is just
        // past its '>', which becomes tagEnd.
        const qsizetype after = r.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            const int depth = int(open.size()) + 1;
            What what = What::None;
            if (depth == 2 && r.name() == QLatin1String("page")) {
                what = What::Page;
            } else if (depth == 3 && open.last() == What::Page && r.name() == QLatin1String("labels")) {
                what = What::Labels;
            } else if (depth == 2 && r.name() == QLatin1String("band")) {
                s.bands.append(Span());
                s.objects.append(QList<Span>());
                what = What::Band;
            } else if (depth == 3 && open.last() == What::Band) {
                s.objects.last().append(Span());
                what = What::Object;
            }
            // The reader may have taken the '<' with the text before the tag: look back for it
            // (a value holds no raw '<').
            if (Span *span = spanOf(what)) {
                span->start = xml.lastIndexOf(QLatin1Char('<'), after - 1);
                span->tagEnd = after;
            }
            open.append(what);
        } else if (token == QXmlStreamReader::EndElement) {
            if (Span *span = spanOf(open.takeLast())) {
                // An element written "<a/>" ends where its start tag does.
                span->contentEnd = after == span->tagEnd ? after : xml.lastIndexOf(QLatin1Char('<'), after - 1);
                span->end = after;
            }
        }
    }
    return s;
}

// &, < and > are always escaped. The quote is turned into an entity only when it is the
// attribute's delimiter. Newlines become &#10; only inside attributes (non-null quote), so XML
// attribute normalisation does not turn them into spaces. Element text (null quote) keeps quotes
// and newlines raw.
QString escaped(const QString &v, QChar quote)
{
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == quote && quote == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else if (c == quote && quote == QLatin1Char('\''))
            out += QLatin1String("&apos;");
        else if (c == QLatin1Char('\n') && !quote.isNull())
            out += QLatin1String("&#10;");
        else
            out += c;
    }
    return out;
}

// A start tag as written, edited attribute by attribute: what is not touched stays as it was.
class StartTag
{
public:
    // The text runs from '<' through '>' of one start tag, cut from the document; text() gives it
    // back after the edits.
    explicit StartTag(const QString &text)
        : m_text(text)
    {
    }
    QString text() const { return m_text; }

    // An existing value is replaced in place between its quotes, escaped for the quote it already
    // uses (the character just before valueStart).
    void set(const QString &name, const QString &value)
    {
        const Attr a = find(name);
        if (a.valueStart >= 0) {
            m_text.replace(a.valueStart, a.valueEnd - a.valueStart, escaped(value, m_text.at(a.valueStart - 1)));
            return;
        }
        // Example: for `<line x="1" />` at starts on '>', steps back over '/' and the space, and
        // the insert gives `<line x="1" y="2" />`.
        qsizetype at = m_text.size() - 1; // before '>' or "/>", after the last attribute
        if (m_text.endsWith(QLatin1String("/>")))
            --at;
        while (at > 0 && m_text.at(at - 1).isSpace())
            --at;
        // Double quotes by default; single quotes only when the value holds '"' but no '\'', so no
        // &quot; is needed.
        const QChar quote = value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')) ? QLatin1Char('\'')
                                                                                                   : QLatin1Char('"');
        m_text.insert(at, QLatin1Char(' ') + name + QLatin1Char('=') + quote + escaped(value, quote) + quote);
    }
    // Deletes from the whitespace before the name through the closing quote, so no double space is
    // left behind.
    void remove(const QString &name)
    {
        const Attr a = find(name);
        if (a.valueStart >= 0)
            m_text.remove(a.start, a.valueEnd + 1 - a.start);
    }
    bool has(const QString &name) const { return find(name).valueStart >= 0; }

private:
    struct Attr {
        qsizetype start = -1, valueStart = -1, valueEnd = -1; // start: the space before the name
    };
    // Skips the element name, then reads name, optional spaces and '=', and a value in either
    // quote. It returns the first attribute with that name. When none matches, all fields are -1,
    // which has() and the callers test through valueStart.
    Attr find(const QString &name) const
    {
        qsizetype i = 1;
        const qsizetype n = m_text.size();
        while (i < n && !m_text.at(i).isSpace() && m_text.at(i) != QLatin1Char('/') && m_text.at(i) != QLatin1Char('>'))
            ++i;
        while (i < n) {
            Attr a;
            a.start = i;
            while (i < n && m_text.at(i).isSpace())
                ++i;
            if (i >= n || m_text.at(i) == QLatin1Char('/') || m_text.at(i) == QLatin1Char('>'))
                break;
            const qsizetype nameStart = i;
            while (i < n && m_text.at(i) != QLatin1Char('=') && !m_text.at(i).isSpace())
                ++i;
            const QString attrName = m_text.mid(nameStart, i - nameStart);
            while (i < n && m_text.at(i) != QLatin1Char('"') && m_text.at(i) != QLatin1Char('\''))
                ++i;
            if (i >= n)
                break;
            const QChar quote = m_text.at(i);
            a.valueStart = ++i;
            while (i < n && m_text.at(i) != quote)
                ++i;
            a.valueEnd = i++;
            if (attrName == name)
                return a;
        }
        return {};
    }
    QString m_text;
};

// Prints the value rounded to hundredths with up to ten significant digits, so 10 gives "10" and
// 12.5 gives "12.5", with no trailing zeros.
QString mmText(double v)
{
    return QString::number(roundMm(v), 'g', 10);
}

// Sets an attribute, or leaves it out while it is absent and the value is the default.
void setOrDefault(StartTag &tag, const QString &name, const QString &value, const QString &fallback)
{
    // Example: setting the font size to 10 on a tag without size writes nothing, since 10 is the
    // default the struct holds; a tag that already has size gets size="10".
    if (value == fallback && !tag.has(name))
        return;
    tag.set(name, value);
}

// An empty value means the attribute is dropped, so its default applies again.
void setOrRemove(StartTag &tag, const QString &name, const QString &value)
{
    if (value.isEmpty())
        tag.remove(name);
    else
        tag.set(name, value);
}

// Flags are written as "1" when on and removed when off.
void setFlag(StartTag &tag, const QString &name, bool on)
{
    setOrRemove(tag, name, on ? QStringLiteral("1") : QString());
}

// Left, the default, yields an empty string, so setOrRemove drops align; HCenter is tested before
// Right.
QString hAlign(Qt::Alignment a)
{
    return a & Qt::AlignHCenter ? QStringLiteral("center") : a & Qt::AlignRight ? QStringLiteral("right") : QString();
}

QString vAlign(Qt::Alignment a)
{
    return a & Qt::AlignTop ? QStringLiteral("top") : a & Qt::AlignBottom ? QStringLiteral("bottom") : QString();
}

// Puts sides in l, t, r, b order and writes all four as "all"; for example "bl" gives "lb" and
// "rtbl" gives "all".
QString frameText(const QString &sides)
{
    QString out;
    for (const QChar c : QStringLiteral("ltrb"))
        if (sides.contains(c))
            out += c;
    return out == QLatin1String("ltrb") ? QStringLiteral("all") : out;
}

// Compares sides regardless of order or repeats, so reordering a frame alone rewrites nothing.
bool sameSides(const QString &a, const QString &b)
{
    return frameText(a) == frameText(b);
}

// The start tag of an object with the attributes that differ between `was` and `now` rewritten.
QString patchObjectTag(const QString &tagText, const ReportObject &was, const ReportObject &now)
{
    // Only fields that differ between was and now touch the tag, so untouched attributes keep
    // their exact text and position.
    StartTag tag(tagText);
    if (was.name != now.name)
        setOrRemove(tag, QStringLiteral("name"), now.name);
    // Member pointers let the four lengths share one compare-and-write loop.
    const std::pair<const char *, double ReportObject::*> coords[] = {
        {"x", &ReportObject::x}, {"y", &ReportObject::y}, {"w", &ReportObject::w}, {"h", &ReportObject::h}};
    for (const auto &[name, member] : coords)
        if (was.*member != now.*member)
            tag.set(QLatin1String(name), mmText(now.*member));
    if (was.visible != now.visible)
        setOrRemove(tag, QStringLiteral("visible"), now.visible);
    if (hAlign(was.align) != hAlign(now.align))
        setOrRemove(tag, QStringLiteral("align"), hAlign(now.align));
    if (vAlign(was.align) != vAlign(now.align))
        setOrRemove(tag, QStringLiteral("valign"), vAlign(now.align));
    if (was.fontSize != now.fontSize)
        setOrDefault(tag, QStringLiteral("size"), mmText(now.fontSize), QStringLiteral("10"));
    if (was.bold != now.bold)
        setFlag(tag, QStringLiteral("bold"), now.bold);
    if (was.italic != now.italic)
        setFlag(tag, QStringLiteral("italic"), now.italic);
    if (was.fontFamily != now.fontFamily)
        setOrRemove(tag, QStringLiteral("font"), now.fontFamily);
    if (was.wrap != now.wrap)
        setFlag(tag, QStringLiteral("wrap"), now.wrap);
    if (was.grow != now.grow)
        setFlag(tag, QStringLiteral("grow"), now.grow);
    if (was.format != now.format)
        setOrRemove(tag, QStringLiteral("format"), now.format);
    if (!sameSides(was.frame, now.frame))
        setOrRemove(tag, QStringLiteral("frame"), frameText(now.frame));
    if (was.lineWidth != now.lineWidth)
        setOrDefault(tag, QStringLiteral("line-width"), mmText(now.lineWidth), QStringLiteral("0.2"));
    // Other kinds keep their text in the source attribute; a text object's content is element
    // text, which patchObjects and elementOf write.
    if (now.kind != ReportObject::Kind::Text && was.text != now.text)
        setOrRemove(tag, QStringLiteral("source"), now.text);
    return tag.text();
}

// An object as a new element, its attributes in the order the templates write them.
QString elementOf(const ReportObject &o)
{
    const QString kind = objectKindName(o.kind);
    // The blank holds every default, so only non-default fields get attributes. Its NaN
    // coordinates compare unequal to any value, which forces x, y, w and h into the tag.
    ReportObject blank;
    blank.kind = o.kind;
    blank.x = blank.y = blank.w = blank.h = qQNaN(); // the position is always written
    const QString tag = patchObjectTag(QLatin1Char('<') + kind + QLatin1String("/>"), blank, o);
    if (o.kind != ReportObject::Kind::Text)
        return tag;
    // A text object drops the "/>" and gains its escaped content and an end tag.
    return tag.left(tag.size() - 2) + QLatin1Char('>') + escaped(o.text, QChar()) + QLatin1String("</") + kind +
           QLatin1Char('>');
}

// The white space that leads the line an element starts on, when nothing else precedes it there.
QString indentBefore(const QString &xml, qsizetype pos)
{
    // Steps back over spaces and tabs only and returns that run; callers check what stands before
    // it.
    qsizetype i = pos;
    while (i > 0 && (xml.at(i - 1) == QLatin1Char(' ') || xml.at(i - 1) == QLatin1Char('\t')))
        --i;
    return xml.mid(i, pos - i);
}

// New lines use CRLF when the text already has any CRLF, otherwise LF.
QString lineBreakOf(const QString &xml)
{
    return xml.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Gives the lengths of an edit the designer's precision; the edit of a single value keeps the rest.
void roundGeometry(ReportObject &o)
{
    o.x = roundMm(o.x);
    o.y = roundMm(o.y);
    o.w = roundMm(o.w);
    o.h = roundMm(o.h);
}

} // namespace

// Rounds to hundredths of a millimetre; for example 12.347 becomes 1234.7, then 1235, then 12.35.
// A small negative such as -0.001 rounds to -0, which the comparison turns into 0.
double roundMm(double v)
{
    const double r = std::round(v * 100) / 100;
    return r == 0 ? 0 : r; // never "-0"
}

// One undoable edit: the text before and after it.
class TemplateEdit : public QUndoCommand
{
public:
    // Stores the whole text before and after, so undo and redo need no knowledge of what changed.
    TemplateEdit(TemplateModel *model, QString before, QString after, const QString &label, QString mergeKey)
        : QUndoCommand(label)
        , m_model(model)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeKey(std::move(mergeKey))
    {
    }
    void undo() override { m_model->apply(m_before); }
    // QUndoStack::push calls redo at once, so pushing an edit is what applies it.
    void redo() override { m_model->apply(m_after); }
    // -1 makes QUndoStack never try to merge; keyed edits share id 1 and mergeWith decides by the
    // key.
    int id() const override { return m_mergeKey.isEmpty() ? -1 : 1; }
    // Steps of the same kind on the same objects (arrow key moves) undo as one.
    bool mergeWith(const QUndoCommand *other) override
    {
        // A merge keeps this command's before text and takes the newer after text, so one undo
        // returns to the state before the first step.
        const auto *o = static_cast<const TemplateEdit *>(other);
        if (o->m_mergeKey != m_mergeKey)
            return false;
        m_after = o->m_after;
        return true;
    }

private:
    TemplateModel *m_model;
    QString m_before;
    QString m_after;
    QString m_mergeKey;
};

// The undo stack is a child of the model and is deleted with it.
TemplateModel::TemplateModel(QObject *parent)
    : QObject(parent)
    , m_undo(new QUndoStack(this))
{
}

// Loads a text with no undo step and marks the stack clean, as an unmodified document.
void TemplateModel::reset(const QString &xml)
{
    m_undo->clear();
    apply(xml);
    m_undo->setClean();
}

// The text is kept even when it fails to parse: m_error then holds the message and m_tmpl keeps
// the last template that parsed. changed() is emitted in both cases.
void TemplateModel::apply(const QString &xml)
{
    m_xml = xml;
    ReportTemplate parsed;
    if (parsed.parse(xml, &m_error)) {
        m_error.clear();
        m_tmpl = parsed;
    }
    emit changed();
}

// An identical text makes no step and returns false.
bool TemplateModel::push(const QString &after, const QString &label, const QString &mergeKey)
{
    if (after == m_xml)
        return false;
    m_undo->push(new TemplateEdit(this, m_xml, after, label, mergeKey));
    return true;
}

bool TemplateModel::pushParsed(const QString &after, const QString &label, const QString &mergeKey)
{
    // An edit of the template's parts never leaves a text that does not parse (a character XML
    // cannot hold, a value beyond the limits): it is not taken.
    ReportTemplate parsed;
    if (!parsed.parse(after, nullptr))
        return false;
    return push(after, label, mergeKey);
}

// Null for any band or object index out of range of the parsed template.
const ReportObject *TemplateModel::object(const ObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_tmpl.bands.size())
        return nullptr;
    const ReportBand &b = m_tmpl.bands.at(ref.band);
    return ref.object >= 0 && ref.object < b.objects.size() ? &b.objects.at(ref.object) : nullptr;
}

// A raw text edit is not parse-checked, so it may leave a template that fails to parse; apply()
// then reports the error.
bool TemplateModel::setXml(const QString &xml, const QString &label)
{
    return push(xml, label);
}

bool TemplateModel::editObjects(const QList<ObjectRef> &refs, const std::function<void(ReportObject &)> &change,
                                const QString &label, const QString &mergeKey)
{
    return patchObjects(
        refs, [&change](const ObjectRef &, ReportObject &o) { change(o); }, label, mergeKey);
}

// Works only when isValid(), since the spans found in the text must line up with the parsed
// objects.
bool TemplateModel::patchObjects(const QList<ObjectRef> &refs,
                                 const std::function<void(const ObjectRef &, ReportObject &)> &change,
                                 const QString &label, const QString &mergeKey)
{
    if (!isValid())
        return false;
    const Spans spans = locate(m_xml);
    // Sorting and removing duplicates patches a reference given twice only once; both use
    // ObjectRef's comparison.
    QList<ObjectRef> sorted = refs;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QString out = m_xml;
    // From the last element to the first, so that the places found stay right.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        // References past the parsed template are skipped.
        const ReportObject *was = object(*it);
        if (!was)
            continue;
        ReportObject now = *was;
        change(*it, now);
        const Span &span = spans.objects.at(it->band).at(it->object);
        // "<text ...></text>" (a text emptied before) has its end tag: only "<text .../>" has none.
        const bool hasEndTag = span.contentEnd < span.end;
        // The new content replaces whatever lies between the start tag and the end tag.
        if (now.kind == ReportObject::Kind::Text && now.text != was->text && hasEndTag) {
            out.replace(span.tagEnd, span.contentEnd - span.tagEnd, escaped(now.text, QChar()));
        } else if (now.kind == ReportObject::Kind::Text && now.text != was->text) {
            // "<text .../>": written out with an end tag to hold the text.
            QString tag = out.mid(span.start, span.tagEnd - span.start);
            // Drops "/>" and any spaces before it, so ">" follows the last attribute.
            tag.chop(2);
            while (tag.endsWith(QLatin1Char(' ')))
                tag.chop(1);
            out.replace(span.start, span.end - span.start,
                        tag + QLatin1Char('>') + escaped(now.text, QChar()) + QLatin1String("</text>"));
        }
        // Each chosen object's start tag is then rewritten from the differences between was and
        // now; unchanged fields leave it as written.
        const QString tag = out.mid(span.start, span.tagEnd - span.start);
        out.replace(span.start, span.tagEnd - span.start, patchObjectTag(tag, *was, now));
    }
    // If the patched text does not parse, nothing changes and false is returned.
    return pushParsed(out, label, mergeKey);
}

// Each object's position is rounded after the offset is added, for example x 10.2 plus 0.5 gives
// 10.7. Moves that share a mergeKey undo as one.
bool TemplateModel::moveObjects(const QList<ObjectRef> &refs, double dx, double dy, const QString &mergeKey)
{
    return editObjects(
        refs,
        [dx, dy](ReportObject &o) {
            o.x = roundMm(o.x + dx);
            o.y = roundMm(o.y + dy);
        },
        QStringLiteral("移動"), mergeKey);
}

// All four lengths are rounded, so the rectangle is stored with hundredth-millimetre precision.
bool TemplateModel::setGeometry(const ObjectRef &ref, const QRectF &rect)
{
    return editObjects(
        {ref},
        [rect](ReportObject &o) {
            o.x = rect.x();
            o.y = rect.y();
            o.w = rect.width();
            o.h = rect.height();
            roundGeometry(o);
        },
        QStringLiteral("調整大小"));
}

bool TemplateModel::align(const QList<ObjectRef> &refs, AlignMode mode)
{
    QList<ObjectRef> found;
    QList<ReportObject> objects;
    for (const ObjectRef &r : refs)
        if (const ReportObject *o = object(r)) {
            found << r;
            objects << *o;
        }
    // Two objects are enough to line up. Spreading needs three, because the outermost two keep
    // their places.
    if (found.size() < 2 || ((mode == AlignMode::SpreadX || mode == AlignMode::SpreadY) && found.size() < 3))
        return false;
    // The first object chosen is the one the others are lined up with.
    const ReportObject &first = objects.first();
    const bool vertical = mode == AlignMode::Top || mode == AlignMode::Bottom;
    // The starting values lie beyond any allowed length. lo and hi become the lowest start and
    // highest end on the axis: y for Top and Bottom, x otherwise. Only Left, Right, Top and Bottom
    // use them.
    double lo = 1e9, hi = -1e9;
    for (const ReportObject &o : objects) {
        lo = std::min(lo, vertical ? o.y : o.x);
        hi = std::max(hi, vertical ? o.y + o.h : o.x + o.w);
    }
    // Spreading: equal gaps between neighbours, the outermost objects stay.
    QHash<int, double> spread;
    if (mode == AlignMode::SpreadX || mode == AlignMode::SpreadY) {
        const bool x = mode == AlignMode::SpreadX;
        QList<int> order(objects.size());
        std::iota(order.begin(), order.end(), 0);
        // The stable sort keeps the chosen order among objects at the same position.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return x ? objects[a].x < objects[b].x : objects[a].y < objects[b].y; });
        const ReportObject &a = objects[order.first()];
        const ReportObject &z = objects[order.last()];
        double used = 0;
        for (const ReportObject &o : objects)
            used += x ? o.w : o.h;
        // Example: x=0 w=10, x=30 w=10, x=80 w=20 span 0 to 100 and use 40, so gap = 60/2 = 30,
        // and the loop places them at 0, 40 and 80.
        const double gap = ((x ? z.x + z.w - a.x : z.y + z.h - a.y) - used) / (objects.size() - 1);
        double at = x ? a.x : a.y;
        for (int i : order) {
            spread[i] = at;
            at += (x ? objects[i].w : objects[i].h) + gap;
        }
    }
    // Results are keyed by reference so patchObjects, which visits references in its own order,
    // finds each object's new values.
    QMap<ObjectRef, ReportObject> result;
    for (int i = 0; i < objects.size(); ++i) {
        ReportObject o = objects.at(i);
        switch (mode) {
        case AlignMode::Left:
            o.x = lo;
            break;
        case AlignMode::Right:
            o.x = hi - o.w;
            break;
        case AlignMode::Top:
            o.y = lo;
            break;
        case AlignMode::Bottom:
            o.y = hi - o.h;
            break;
        case AlignMode::HCenter:
            // Centres each object on the first chosen object's centre, not on the group's extent.
            o.x = first.x + first.w / 2 - o.w / 2;
            break;
        case AlignMode::VCenter:
            o.y = first.y + first.h / 2 - o.h / 2;
            break;
        case AlignMode::SameWidth:
            o.w = first.w;
            break;
        case AlignMode::SameHeight:
            o.h = first.h;
            break;
        case AlignMode::SpreadX:
            o.x = spread.value(i);
            break;
        case AlignMode::SpreadY:
            o.y = spread.value(i);
            break;
        }
        roundGeometry(o);
        result.insert(found.at(i), o);
    }
    // Indexed by the mode's numeric value, so the list must follow AlignMode's order.
    static const char *const labels[] = {"靠左對齊", "靠右對齊", "靠上對齊", "靠下對齊", "水平置中",
                                         "垂直置中", "相同寬度", "相同高度", "水平等距", "垂直等距"};
    // The empty merge key means an alignment never merges with another step.
    return patchObjects(found, [&result](const ObjectRef &ref, ReportObject &o) { o = result.value(ref); },
                        QString::fromUtf8(labels[int(mode)]), {});
}

bool TemplateModel::removeObjects(const QList<ObjectRef> &refs)
{
    if (!isValid())
        return false;
    const Spans spans = locate(m_xml);
    QList<ObjectRef> sorted = refs;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QString out = m_xml;
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        if (!object(*it))
            continue;
        const Span &span = spans.objects.at(it->band).at(it->object);
        // The element's indentation is taken too. When a line break stands just before it, that
        // break (with any '\r') goes as well, so "\n  <line .../>" vanishes and the next line
        // keeps its own break. Otherwise only the element itself is removed.
        qsizetype from = span.start - indentBefore(out, span.start).size();
        qsizetype to = span.end;
        // The whole line goes when the element stands alone on it.
        if (from > 0 && out.at(from - 1) == QLatin1Char('\n')) {
            --from;
            if (from > 0 && out.at(from - 1) == QLatin1Char('\r'))
                --from;
        } else {
            from = span.start;
        }
        out.remove(from, to - from);
    }
    return pushParsed(out, QStringLiteral("刪除"));
}

// New objects go after the band's last object with that object's indentation. An empty band uses
// its own indentation plus two spaces. The returned references number the new objects after the
// existing ones, and the list is empty on any refusal.
QList<ObjectRef> TemplateModel::insertObjects(int band, const QList<ReportObject> &objects, const QString &label)
{
    if (!isValid() || band < 0 || band >= m_tmpl.bands.size() || objects.isEmpty())
        return {};
    const Spans spans = locate(m_xml);
    const Span &b = spans.bands.at(band);
    const QString nl = lineBreakOf(m_xml);
    const QString bandIndent = indentBefore(m_xml, b.start);
    QString out = m_xml;
    QString inner;
    const QList<Span> &existing = spans.objects.at(band);
    const QString indent =
        existing.isEmpty() ? bandIndent + QStringLiteral("  ") : indentBefore(m_xml, existing.last().start);
    for (const ReportObject &o : objects)
        inner += nl + indent + elementOf(o);
    if (!existing.isEmpty()) {
        // The inserted lines start right after the last object's end tag.
        out.insert(existing.last().end, inner);
    } else if (b.contentEnd == b.end) {
        // "<band .../>" opens up to hold the objects.
        QString tag = out.mid(b.start, b.tagEnd - b.start);
        tag.chop(2);
        while (tag.endsWith(QLatin1Char(' ')))
            tag.chop(1);
        out.replace(b.start, b.end - b.start,
                    tag + QLatin1Char('>') + inner + nl + bandIndent + QLatin1String("</band>"));
    } else {
        // A band with content but no objects has that inner text replaced by the new lines and a
        // break before "</band>".
        out.replace(b.tagEnd, b.contentEnd - b.tagEnd, inner + nl + bandIndent);
    }
    const int first = int(existing.size());
    if (!pushParsed(out, label))
        return {};
    QList<ObjectRef> added;
    for (int i = 0; i < objects.size(); ++i)
        added << ObjectRef{band, first + i};
    return added;
}

// A negative height is refused; otherwise the height attribute is always written, added when
// absent.
bool TemplateModel::setBandHeight(int band, double height)
{
    if (!isValid() || band < 0 || band >= m_tmpl.bands.size() || height < 0)
        return false;
    const Span b = locate(m_xml).bands.at(band);
    StartTag tag(m_xml.mid(b.start, b.tagEnd - b.start));
    tag.set(QStringLiteral("height"), mmText(height));
    QString out = m_xml;
    out.replace(b.start, b.tagEnd - b.start, tag.text());
    return pushParsed(out, QStringLiteral("區段高度"));
}

bool TemplateModel::editPage(const std::function<void(ReportPageSetup &)> &change)
{
    if (!isValid())
        return false;
    const ReportPageSetup &was = m_tmpl.page;
    ReportPageSetup now = was;
    change(now);
    const Spans spans = locate(m_xml);
    QString out = m_xml;
    // The labels element comes after the page's start tag: patched first.
    if (spans.labels.valid() && now.labels.active()) {
        const Span &l = spans.labels;
        StartTag tag(out.mid(l.start, l.tagEnd - l.start));
        const LabelSheet &a = was.labels, &b = now.labels;
        if (a.columns != b.columns)
            tag.set(QStringLiteral("columns"), QString::number(b.columns));
        if (a.rows != b.rows)
            tag.set(QStringLiteral("rows"), QString::number(b.rows));
        const std::pair<const char *, double LabelSheet::*> sizes[] = {{"width", &LabelSheet::width},
                                                                       {"height", &LabelSheet::height},
                                                                       {"gap-x", &LabelSheet::gapX},
                                                                       {"gap-y", &LabelSheet::gapY}};
        for (const auto &[name, member] : sizes)
            if (a.*member != b.*member)
                tag.set(QLatin1String(name), mmText(b.*member));
        out.replace(l.start, l.tagEnd - l.start, tag.text());
    }
    if (spans.page.valid()) {
        const Span &p = spans.page;
        StartTag tag(out.mid(p.start, p.tagEnd - p.start));
        if (was.paper != now.paper)
            tag.set(QStringLiteral("paper"), now.paper);
        if (was.landscape != now.landscape)
            tag.set(QStringLiteral("orientation"),
                    now.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // Width and height are written only for paper with no known size, since a named paper's
        // size comes from its name.
        if (!paperSize(now.paper).isValid() && (was.width != now.width || was.height != now.height)) {
            tag.set(QStringLiteral("width"), mmText(now.width));
            tag.set(QStringLiteral("height"), mmText(now.height));
        }
        const std::pair<const char *, double ReportPageSetup::*> margins[] = {
            {"margin-left", &ReportPageSetup::marginLeft},
            {"margin-top", &ReportPageSetup::marginTop},
            {"margin-right", &ReportPageSetup::marginRight},
            {"margin-bottom", &ReportPageSetup::marginBottom}};
        for (const auto &[name, member] : margins)
            if (was.*member != now.*member)
                tag.set(QLatin1String(name), mmText(now.*member));
        out.replace(p.start, p.tagEnd - p.start, tag.text());
    }
    return pushParsed(out, QStringLiteral("版面設定"));
}

// One element per line inside <objects>, the form objectsFromXml reads back.
QString TemplateModel::objectsXml(const QList<ReportObject> &objects)
{
    QString out = QStringLiteral("<objects>\n");
    for (const ReportObject &o : objects)
        out += QStringLiteral("  ") + elementOf(o) + QLatin1Char('\n');
    return out + QStringLiteral("</objects>\n");
}

QList<ReportObject> TemplateModel::objectsFromXml(const QString &xml)
{
    QString inner = xml.trimmed();
    if (!inner.startsWith(QLatin1String("<objects>")) || !inner.endsWith(QLatin1String("</objects>")))
        return {};
    // 9 and 10 are the lengths of "<objects>" and "</objects>".
    inner = inner.mid(9, inner.size() - 9 - 10);
    ReportTemplate t;
    // Wrapping the elements in a master band of a report runs them through the same parser and
    // limits as a template file; any failure gives an empty list.
    if (!t.parse(QStringLiteral("<report><band type=\"master\">%1</band></report>").arg(inner), nullptr))
        return {};
    return t.bands.first().objects;
}

} // namespace orl
