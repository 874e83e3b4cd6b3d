#pragma once

#include "reporttemplate.h"

#include <QObject>
#include <QRectF>
#include <functional>

class QUndoStack;

namespace orl {

// An object of the template by its band and its place within the band.
struct ObjectRef {
    int band = -1;
    int object = -1;
    bool operator==(const ObjectRef &o) const = default;
    auto operator<=>(const ObjectRef &o) const = default;
};

enum class AlignMode { Left, Right, Top, Bottom, HCenter, VCenter, SameWidth, SameHeight, SpreadX, SpreadY };

// The designer's template. Its XML text is the one source of truth: the structured template is
// read from it, and every edit rewrites only the attributes and elements it changes, so a template
// keeps its comments, attribute order and quoting, and an unchanged one saves byte for byte as it
// was opened. Every edit is one step of the undo stack.
class TemplateModel : public QObject
{
    Q_OBJECT
public:
    explicit TemplateModel(QObject *parent = nullptr);

    // Starts over with a text (opening a file): no undo step, the stack is cleared.
    void reset(const QString &xml);
    QString xml() const { return m_xml; }
    // The error of the text as it stands; empty when it parses.
    QString error() const { return m_error; }
    bool isValid() const { return m_error.isEmpty(); }
    // The template as last parsed without error.
    const ReportTemplate &tmpl() const { return m_tmpl; }
    const ReportObject *object(const ObjectRef &ref) const;
    QUndoStack *undoStack() const { return m_undo; }

    // Each edit below is one undo step and returns false when it changed nothing (or the text
    // does not parse, since edits patch the elements they find in it).
    bool setXml(const QString &xml, const QString &label);
    bool editObjects(const QList<ObjectRef> &refs, const std::function<void(ReportObject &)> &change,
                     const QString &label, const QString &mergeKey = {});
    bool moveObjects(const QList<ObjectRef> &refs, double dx, double dy, const QString &mergeKey = {});
    bool setGeometry(const ObjectRef &ref, const QRectF &rect);
    bool align(const QList<ObjectRef> &refs, AlignMode mode);
    bool removeObjects(const QList<ObjectRef> &refs);
    // Appends objects to a band; the refs of the new objects.
    QList<ObjectRef> insertObjects(int band, const QList<ReportObject> &objects, const QString &label);
    bool setBandHeight(int band, double height);
    bool editPage(const std::function<void(ReportPageSetup &)> &change);

    // Objects as the text the clipboard carries, and back (empty when it holds none).
    static QString objectsXml(const QList<ReportObject> &objects);
    static QList<ReportObject> objectsFromXml(const QString &xml);

signals:
    void changed();

private:
    friend class TemplateEdit;
    void apply(const QString &xml);
    bool patchObjects(const QList<ObjectRef> &refs,
                      const std::function<void(const ObjectRef &, ReportObject &)> &change, const QString &label,
                      const QString &mergeKey);
    bool push(const QString &after, const QString &label, const QString &mergeKey = {});
    bool pushParsed(const QString &after, const QString &label, const QString &mergeKey = {});

    QString m_xml;
    QString m_error;
    ReportTemplate m_tmpl;
    QUndoStack *m_undo;
};

// Millimetres as the designer stores them: to the hundredth.
double roundMm(double v);

} // namespace orl
