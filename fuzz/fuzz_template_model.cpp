// The designer's template model under a run of edits. The input is a template, optionally
// followed by a NUL byte and the bytes that choose the edits (without them the edits are drawn
// from the template's own bytes). After every edit the text still parses if it did before, what
// was set reads back, and undoing everything gives the opened text back byte for byte, redoing
// everything the last one.
#include "report/templatemodel.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Created on the first input and kept for all later ones; argc and argv are static because
// QCoreApplication keeps references to them.
QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "fuzz_template_model";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// Aborting makes the fuzzer keep the current input as a failing case.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// XML reads a carriage return or tab in a value back as something else; such values are set but
// not compared.
bool comparable(const QString &v)
{
    return !v.contains(QLatin1Char('\r')) && !v.contains(QLatin1Char('\t'));
}

QString text(FuzzedDataProvider &in)
{
    return QString::fromUtf8(in.ConsumeRandomLengthString(24));
}

double mm(FuzzedDataProvider &in)
{
    // Whole hundredths from -2000 to 40000, so values run from -20.00 to 400.00.
    return in.ConsumeIntegralInRange(-2000, 40000) / 100.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    app();
    using namespace orl;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString original = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    // Without a NUL the last 64 bytes of the template itself choose the edits; with one,
    // everything after the first NUL does.
    const QByteArray ops = split < 0 ? bytes.right(64) : bytes.mid(split + 1);
    FuzzedDataProvider in(reinterpret_cast<const uint8_t *>(ops.constData()), size_t(ops.size()));

    TemplateModel m;
    m.reset(original);
    // Later edits must keep the template valid only when it was valid to begin with.
    const bool parsed = m.isValid();
    // At most 16 edits, fewer when the choosing bytes run out.
    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        const int bands = int(m.tmpl().bands.size());
        // With no bands, band 0 and object 0 are still used, so an edit may name a band or object
        // that does not exist.
        const int band = bands ? in.ConsumeIntegralInRange(0, bands - 1) : 0;
        const int objects = bands ? int(m.tmpl().bands.at(band).objects.size()) : 0;
        const ObjectRef ref{band, objects ? in.ConsumeIntegralInRange(0, objects - 1) : 0};
        // other may equal ref, so calls taking both can receive the same object twice.
        const ObjectRef other{band, objects ? in.ConsumeIntegralInRange(0, objects - 1) : 0};
        switch (in.ConsumeIntegralInRange(0, 11)) {
        case 0: {
            const QString t = text(in);
            if (m.editObjects(
                    {ref}, [&t](ReportObject &o) { o.text = t; }, QStringLiteral("text")) &&
                comparable(t) && m.object(ref)->kind == ReportObject::Kind::Text)
                check(m.object(ref)->text == t);
            break;
        }
        case 1: {
            const QString n = text(in);
            if (m.editObjects(
                    {ref}, [&n](ReportObject &o) { o.name = n; }, QStringLiteral("name")) &&
                comparable(n))
                check(m.object(ref)->name == n);
            break;
        }
        case 2:
            m.editObjects(
                {ref},
                [&in](ReportObject &o) {
                    // Sizes run from 0.5 to 1000 in halves, and the alignment takes any int, flags
                    // that mean nothing included.
                    o.fontSize = in.ConsumeIntegralInRange(1, 2000) / 2.0;
                    o.bold = in.ConsumeBool();
                    o.frame = QString::fromLatin1(in.ConsumeBytesAsString(3));
                    o.align = Qt::Alignment(in.ConsumeIntegral<int>());
                    o.visible = text(in);
                },
                QStringLiteral("style"));
            break;
        case 3:
            m.moveObjects({ref, other}, mm(in), mm(in), QStringLiteral("keys"));
            break;
        case 4: {
            const QRectF rect(mm(in), mm(in), mm(in), mm(in));
            // Only x and height are compared, each after the same millimetre rounding the model
            // applies.
            if (m.setGeometry(ref, rect))
                check(m.object(ref)->x == roundMm(rect.x()) && m.object(ref)->h == roundMm(rect.height()));
            break;
        }
        case 5:
            // A third ref to the band's first object joins every alignment, with any of ten modes.
            m.align({ref, other, ObjectRef{band, 0}}, AlignMode(in.ConsumeIntegralInRange(0, 9)));
            break;
        case 6:
            m.removeObjects({ref, other});
            break;
        case 7: {
            ReportObject o;
            o.kind = ReportObject::Kind(in.ConsumeIntegralInRange(0, 4));
            o.x = mm(in);
            o.w = mm(in);
            o.text = text(in);
            // The object goes through the copy format first; if that gives nothing back, the
            // object itself is pasted.
            QList<ReportObject> copied = TemplateModel::objectsFromXml(TemplateModel::objectsXml({o}));
            m.insertObjects(band, copied.isEmpty() ? QList<ReportObject>{o} : copied, QStringLiteral("paste"));
            break;
        }
        case 8: {
            const double h = mm(in);
            if (m.setBandHeight(band, h))
                check(m.tmpl().bands.at(band).height == roundMm(h));
            break;
        }
        case 9:
            m.editPage([&in](ReportPageSetup &p) {
                p.marginLeft = mm(in);
                p.landscape = in.ConsumeBool();
                // Zero columns or rows are among the values drawn, up to 120.
                p.labels.columns = in.ConsumeIntegralInRange(0, 120);
                p.labels.rows = in.ConsumeIntegralInRange(0, 120);
                p.labels.gapX = mm(in);
            });
            break;
        case 10:
            m.undoStack()->undo();
            break;
        case 11:
            m.undoStack()->redo();
            break;
        }
        if (parsed)
            check(m.isValid());
    }
    // The last step may have been an undo, so everything is redone before the newest text is
    // recorded.
    while (m.undoStack()->canRedo())
        m.undoStack()->redo();
    const QString newest = m.xml();
    while (m.undoStack()->canUndo())
        m.undoStack()->undo();
    // Undoing every edit must give back the opened text exactly, even when the edits began from a
    // template that did not parse.
    check(m.xml() == original);
    while (m.undoStack()->canRedo())
        m.undoStack()->redo();
    // Redoing everything again must land on the same text as before the full undo.
    check(m.xml() == newest);
    return 0;
}
