/*
 * Builds the report designer window and keeps three views of one TemplateModel in step: the
 * canvas, the plain-text editor and the filled preview. Edits on the canvas or the property panel
 * change the model. The model's changed signal rewrites the editor text and restarts a 400 ms
 * preview timer. Typing in the editor restarts a separate 400 ms timer, which commits the text
 * back to the model as one undo step, and m_syncing keeps the editor's own rewrites from counting
 * as typing. designReport checks the password, finds the template, runs load and shows the window,
 * which deletes itself on close.
 */
#include "reportdesigner.h"

#include "core/session.h"
#include "designercanvas.h"
#include "designerproperties.h"
#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "reportfiles.h"
#include "reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace orl {

namespace {

// Clipboard format for copied objects, holding template XML. editCopy also puts the same XML on
// the clipboard as plain text.
constexpr const char *kObjectsMime = "application/x-orlenta-report-objects";
// UTF-8 byte order mark. load and btnRestoreClick record whether the file began with it, so that
// save writes the same leading bytes back.
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// A list whose entries are dragged onto the page: each carries what it places (Qt::UserRole + 1).
class DragList : public QListWidget
{
public:
    explicit DragList(QWidget *parent)
        : QListWidget(parent)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // Only the first dragged item counts: its UserRole + 1 string becomes the payload under the
    // canvas's MIME type. With no items the drag carries no data.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        if (items.isEmpty())
            return nullptr;
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(DesignerCanvas::kMimeType),
                      items.first()->data(Qt::UserRole + 1).toString().toUtf8());
        return mime;
    }
};

// Builds the object that a drop or a double-click adds, at the given point rounded by roundMm,
// with a default size of 30 by 5 that each kind may override. A "field:" string is split at its
// last bar into text and name, because the expression itself may hold a bar:
// "field:[ds.\"a|b\"]|f" gives text [ds."a|b"] and name f. Without a bar, left(-1) keeps the whole
// string as text and the name stays empty. An unrecognised string gets the default size and no
// text.
ReportObject newObject(const QString &what, const QPointF &at)
{
    ReportObject o;
    o.x = roundMm(at.x());
    o.y = roundMm(at.y());
    o.w = 30;
    o.h = 5;
    if (what.startsWith(QLatin1String("field:"))) {
        const QString dropped = what.mid(6);
        const qsizetype bar = dropped.lastIndexOf(QLatin1Char('|'));
        o.text = dropped.left(bar);
        o.name = bar >= 0 ? dropped.mid(bar + 1) : QString();
    } else if (what == QLatin1String("new:text")) {
        o.text = QStringLiteral("文字");
    } else if (what == QLatin1String("new:line")) {
        o.kind = ReportObject::Kind::Line;
        o.w = 40;
        o.h = 0;
    } else if (what == QLatin1String("new:box")) {
        o.kind = ReportObject::Kind::Box;
        o.h = 15;
    } else if (what == QLatin1String("new:picture")) {
        o.kind = ReportObject::Kind::Picture;
        o.w = o.h = 25;
    } else if (what == QLatin1String("new:barcode")) {
        o.kind = ReportObject::Kind::Barcode;
        o.w = 42.5;
        o.h = 13.5;
    }
    return o;
}

} // namespace

TReportDesigner::TReportDesigner(const QString &path, const ReportData &reportData, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_data(reportData)
    , m_model(new TemplateModel(this))
{
    setWindowTitle(QStringLiteral("報表設計 - %1").arg(QFileInfo(path).fileName()));
    setFont(uiFont(10));
    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("狀態"));
    m_status->setWordWrap(true);

    m_canvas = new DesignerCanvas(m_model, this);
    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(QStringLiteral("範本內容"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setFont(uiFont(10));
    m_preview = new TReportPreview(this);
    m_preview->setCloseVisible(false);
    m_preview->setZoom(0);
    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(QStringLiteral("檢視"));
    m_tabs->addTab(m_canvas, QStringLiteral("設計"));
    m_tabs->addTab(m_editor, QStringLiteral("文字"));
    m_tabs->addTab(m_preview, QStringLiteral("預覽"));

    m_properties = new DesignerProperties(m_model, this);
    // The program folder is the parent of the template's folder, the same layout ReportFolder uses
    // when it puts templates under "rep".
    m_properties->setProgramFolder(QFileInfo(path).dir().absolutePath() + QStringLiteral("/.."));

    // What the window hands over: its datasets with their fields, its variables and the built-ins.
    m_fields = new DragList(this);
    m_fields->setAccessibleName(QStringLiteral("可用欄位"));
    m_fields->setToolTip(QStringLiteral("拖到區段上新增文字，或雙擊插入"));
    // Caption/expression pairs given to the property panel, so that it offers the same fields as
    // the list.
    QList<std::pair<QString, QString>> choices;
    // Each entry keeps the bare expression in UserRole, which a double-click inserts in the text
    // view. It keeps a "field:expression|name" drag string in UserRole + 1, which newObject
    // splits.
    auto addEntry = [this, &choices](const QString &caption, const QString &expression, const QString &name) {
        auto *item = new QListWidgetItem(caption, m_fields);
        item->setData(Qt::UserRole, expression);
        item->setData(Qt::UserRole + 1, QStringLiteral("field:%1|%2").arg(expression, name));
        choices.append({caption, expression});
    };
    const QStringList datasets = m_data.datasetNames();
    for (const QString &ds : datasets) {
        const auto src = m_data.dataset(ds);
        // A listed dataset without a source adds no entries.
        const QStringList fields = src ? src->fieldNames() : QStringList();
        for (const QString &f : fields)
            addEntry(QStringLiteral("%1.%2").arg(ds, f), QStringLiteral("[%1.\"%2\"]").arg(ds, f), f);
    }
    // Each variable is offered as [name], with the name itself as the object's name.
    for (auto it = m_data.variables().cbegin(); it != m_data.variables().cend(); ++it)
        addEntry(QStringLiteral("變數 %1").arg(it.key()), QStringLiteral("[%1]").arg(it.key()), it.key());
    for (const char *builtIn : {"Page", "Pages", "Date", "Time", "Line"})
        addEntry(QStringLiteral("[%1]").arg(QLatin1String(builtIn)), QStringLiteral("[%1]").arg(QLatin1String(builtIn)),
                 QLatin1String(builtIn));
    m_properties->setFieldChoices(choices);
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &TReportDesigner::lstFieldsDblClick);

    m_palette = new DragList(this);
    m_palette->setAccessibleName(QStringLiteral("新增物件"));
    m_palette->setToolTip(QStringLiteral("拖到區段上，或雙擊加到目前的區段"));
    const std::pair<const char *, const char *> kinds[] = {{"文字", "new:text"},
                                                           {"線條", "new:line"},
                                                           {"方框", "new:box"},
                                                           {"圖片", "new:picture"},
                                                           {"EAN-13 條碼", "new:barcode"}};
    for (const auto &[caption, what] : kinds) {
        auto *item = new QListWidgetItem(QString::fromUtf8(caption), m_palette);
        item->setData(Qt::UserRole + 1, QLatin1String(what));
    }
    // Caps the palette at five rows plus its frame, so the field list below gets the remaining
    // height.
    m_palette->setMaximumHeight(m_palette->sizeHintForRow(0) * 5 + 2 * m_palette->frameWidth() + 4);
    // A double-click places the new object at the origin of the current band. addItem does nothing
    // when no band is current.
    connect(m_palette, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        addItem(m_canvas->currentBand(), QPointF(0, 0), item->data(Qt::UserRole + 1).toString());
    });
    auto *left = new QWidget(this);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(new QLabel(QStringLiteral("新增物件"), left));
    leftBox->addWidget(m_palette);
    leftBox->addWidget(new QLabel(QStringLiteral("欄位與變數"), left));
    leftBox->addWidget(m_fields, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(m_tabs);
    split->addWidget(m_properties);
    // Only the tab area, at index 1, grows when the window is widened.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 850, 340});

    // Toolbars: file and editing, then arranging.
    auto *bar = new QToolBar(this);
    auto *arrange = new QToolBar(this);
    for (QToolBar *b : {bar, arrange}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setIconSize(QSize(16, 16));
    }
    bar->setAccessibleName(QStringLiteral("工具列"));
    arrange->setAccessibleName(QStringLiteral("對齊工具列"));
    // Adds a toolbar action, and sets a shortcut only when a key is given.
    // WidgetWithChildrenShortcut, plus adding the action to the window, lets the key work wherever
    // focus is inside the designer but not in other windows. The action is returned so that
    // callers can replace its tooltip.
    auto action = [this](QToolBar *on, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = on->addAction(text);
        a->setToolTip(key.isEmpty() ? text
                                    : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(bar, QStringLiteral("儲存"), QKeySequence::Save, &TReportDesigner::btnSaveClick);
    action(bar, QStringLiteral("還原"), {}, &TReportDesigner::btnRestoreClick)
        ->setToolTip(QStringLiteral("載入程式附帶的原始範本"));
    bar->addSeparator();
    // Undo and redo come from the model's undo stack, so their enabled state and text follow it.
    QAction *undo = m_model->undoStack()->createUndoAction(this, QStringLiteral("復原"));
    QAction *redo = m_model->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    undo->setShortcut(QKeySequence::Undo);
    // Redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {undo, redo}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        bar->addAction(a);
    }
    bar->addSeparator();
    action(bar, QStringLiteral("剪下"), QKeySequence::Cut, &TReportDesigner::editCut);
    action(bar, QStringLiteral("複製"), QKeySequence::Copy, &TReportDesigner::editCopy);
    action(bar, QStringLiteral("貼上"), QKeySequence::Paste, &TReportDesigner::editPaste);
    action(bar, QStringLiteral("刪除"), QKeySequence::Delete, &TReportDesigner::editDelete);
    // Builds a reference to every object in every band and hands them all to the canvas as the
    // selection.
    action(bar, QStringLiteral("全選"), QKeySequence::SelectAll, [this] {
        QList<ObjectRef> all;
        for (int b = 0; b < m_model->tmpl().bands.size(); ++b)
            for (int o = 0; o < m_model->tmpl().bands.at(b).objects.size(); ++o)
                all << ObjectRef{b, o};
        m_canvas->setSelection(all);
    });
    bar->addSeparator();
    // Goes through close(), so closeEvent still asks about unsaved changes.
    action(bar, QStringLiteral("關閉"), {}, [this] { close(); });
    bar->addSeparator();
    auto *zoomLabel = new QLabel(QStringLiteral(" 縮放 "), this);
    bar->addWidget(zoomLabel);
    m_zoom = new QComboBox(this);
    m_zoom->setAccessibleName(QStringLiteral("縮放"));
    // Each entry's data is the zoom factor, for example 150 becomes 1.5, which the activated
    // handler passes to the canvas.
    for (int z : {50, 75, 100, 125, 150, 200, 300, 400})
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is the 100% entry.
    m_zoom->setCurrentIndex(2);
    bar->addWidget(m_zoom);
    connect(m_zoom, &QComboBox::activated, this, [this] { m_canvas->setZoom(m_zoom->currentData().toDouble()); });
    // Follows zoom changes made on the canvas. A factor that is not one of the listed values
    // leaves the combo box unchanged.
    connect(m_canvas, &DesignerCanvas::zoomChanged, this, [this](double z) {
        const int i = m_zoom->findData(z);
        if (i >= 0)
            m_zoom->setCurrentIndex(i);
    });

    const std::pair<const char *, AlignMode> aligns[] = {
        {"靠左", AlignMode::Left},       {"靠右", AlignMode::Right},       {"靠上", AlignMode::Top},
        {"靠下", AlignMode::Bottom},     {"水平置中", AlignMode::HCenter}, {"垂直置中", AlignMode::VCenter},
        {"同寬", AlignMode::SameWidth},  {"同高", AlignMode::SameHeight},  {"水平等距", AlignMode::SpreadX},
        {"垂直等距", AlignMode::SpreadY}};
    for (const auto &[caption, mode] : aligns) {
        action(arrange, QString::fromUtf8(caption), {}, [this, m = mode] {
            alignSelection(m);
        })->setToolTip(QStringLiteral("%1（以第一個選取的物件為準）").arg(QString::fromUtf8(caption)));
        // A separator after VCenter and after SameHeight splits the buttons into edge alignment,
        // size matching and spacing groups.
        if (mode == AlignMode::VCenter || mode == AlignMode::SameHeight)
            arrange->addSeparator();
    }
    arrange->addSeparator();
    QAction *snap = arrange->addAction(QStringLiteral("對齊格點 1 mm"));
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, m_canvas, &DesignerCanvas::setSnap);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 4, 6, 4);
    root->setSpacing(2);
    root->addWidget(bar);
    root->addWidget(arrange);
    root->addWidget(split, 1);
    root->addWidget(m_status);

    // Both timers are single-shot and restarted on each change, so their work runs once, 400 ms
    // after the last change in a burst.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(400);
    connect(m_previewTimer, &QTimer::timeout, this, &TReportDesigner::updatePreview);
    m_editorTimer = new QTimer(this);
    m_editorTimer->setSingleShot(true);
    m_editorTimer->setInterval(400);
    connect(m_editorTimer, &QTimer::timeout, this, &TReportDesigner::commitEditor);
    // m_syncing is set while syncEditor rewrites the text, so that rewrite does not schedule a
    // commit back into the model.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            m_editorTimer->start();
    });
    connect(m_model, &TemplateModel::changed, this, [this] {
        syncEditor();
        m_previewTimer->start();
    });
    connect(m_canvas, &DesignerCanvas::selectionChanged, this,
            [this] { m_properties->setSelection(m_canvas->selection(), m_canvas->currentBand()); });
    connect(m_canvas, &DesignerCanvas::dropped, this, &TReportDesigner::addItem);
    // Commits pending editor text before any view is shown, so the canvas and preview see it. The
    // preview tab is redrawn at once rather than waiting for the timer.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        commitEditor();
        if (m_tabs->currentWidget() == m_preview)
            updatePreview();
    });
    connect(m_preview, &TReportPreview::itemClicked, this, &TReportDesigner::selectObject);
    // Room for the page, the lists and the panel, but never past the screen it opens on.
    QSize size(1400, 860);
    // primaryScreen can be null, for example with no screen attached; then the fixed size is used
    // as is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

// Reads the whole file, records a leading byte order mark and passes the rest to the model as
// UTF-8. The selection is cleared because references into a previous template would be stale. The
// preview is drawn at once instead of waiting for the timer. If the file cannot be opened, only
// the error text is set and the model is left as it was.
bool TReportDesigner::load(QString *error)
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("無法開啟報表範本：%1").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    QByteArray bytes = f.readAll();
    m_bom = bytes.startsWith(kUtf8Bom) ? kUtf8Bom : QByteArray();
    m_model->reset(QString::fromUtf8(bytes.mid(m_bom.size())));
    m_canvas->setSelection({});
    updatePreview();
    return true;
}

QString TReportDesigner::templateText() const
{
    return m_model->xml();
}

// The editor timer is stopped first, so that a pending commit of older editor text cannot
// overwrite the new template later. Stopping the preview timer after setXml cancels any run the
// change scheduled, because updatePreview draws the preview now.
void TReportDesigner::setTemplateText(const QString &text)
{
    m_editorTimer->stop();
    m_model->setXml(text, QStringLiteral("文字編輯"));
    m_previewTimer->stop();
    updatePreview();
}

// Typing that the timer has not yet committed is not on the undo stack, so a running editor timer
// also counts as a change.
bool TReportDesigner::isModified() const
{
    return !m_model->undoStack()->isClean() || m_editorTimer->isActive();
}

// Does nothing when the texts already match, which avoids moving the cursor and firing
// textChanged. The old cursor position is clamped to characterCount() - 1, because the count
// includes the final paragraph separator. For example, a cursor at 500 in a new 300-character text
// gives a count of 301 and lands at 300, the end.
void TReportDesigner::syncEditor()
{
    if (m_editor->toPlainText() == m_model->xml())
        return;
    // Keeps the reader's place in the text while the page is edited.
    const int position = m_editor->textCursor().position();
    m_syncing = true;
    m_editor->setPlainText(m_model->xml());
    QTextCursor c = m_editor->textCursor();
    c.setPosition(std::min(position, int(m_editor->document()->characterCount()) - 1));
    m_editor->setTextCursor(c);
    m_syncing = false;
}

// Also called on tab change, on save and after a field insertion. It returns early only when no
// commit is pending and the text already matches the model. Otherwise it commits even if the timer
// is not running.
void TReportDesigner::commitEditor()
{
    if (!m_editorTimer->isActive() && m_editor->toPlainText() == m_model->xml())
        return;
    m_editorTimer->stop();
    m_model->setXml(m_editor->toPlainText(), QStringLiteral("文字編輯"));
}

// In the text view, the expression goes in at the cursor and is committed at once rather than
// after the timer. On the page, it is appended to the text of a single selected text object as one
// undoable edit. In every other case it becomes a new text object at the origin of the current
// band.
void TReportDesigner::lstFieldsDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString expression = item->data(Qt::UserRole).toString();
    if (m_tabs->currentWidget() == m_editor) {
        m_editor->insertPlainText(expression);
        m_editor->setFocus();
        commitEditor();
        return;
    }
    const QList<ObjectRef> sel = m_canvas->selection();
    const ReportObject *o = sel.size() == 1 ? m_model->object(sel.first()) : nullptr;
    if (o && o->kind == ReportObject::Kind::Text) {
        m_model->editObjects(
            sel, [&](ReportObject &t) { t.text += expression; }, QStringLiteral("內容"));
        return;
    }
    addItem(m_canvas->currentBand(), QPointF(0, 0), item->data(Qt::UserRole + 1).toString());
}

// A negative band means there is no band to add to, and an empty string means nothing to add.
// After insertion the design tab is shown, so the new selection is visible.
void TReportDesigner::addItem(int band, const QPointF &at, const QString &what)
{
    if (band < 0 || what.isEmpty())
        return;
    const QList<ObjectRef> added = m_model->insertObjects(band, {newObject(what, at)}, QStringLiteral("新增物件"));
    if (!added.isEmpty()) {
        m_tabs->setCurrentWidget(m_canvas);
        m_canvas->setSelection(added);
    }
}

// References that no longer resolve are skipped. With nothing to copy, the clipboard keeps its old
// contents.
void TReportDesigner::editCopy()
{
    QList<ReportObject> objects;
    const QList<ObjectRef> sel = m_canvas->selection();
    for (const ObjectRef &r : sel)
        if (const ReportObject *o = m_model->object(r))
            objects << *o;
    if (objects.isEmpty())
        return;
    auto *mime = new QMimeData;
    const QString xml = TemplateModel::objectsXml(objects);
    mime->setData(QLatin1String(kObjectsMime), xml.toUtf8());
    mime->setText(xml);
    QApplication::clipboard()->setMimeData(mime);
}

// Copy must run first, because editDelete clears the selection.
void TReportDesigner::editCut()
{
    editCopy();
    editDelete();
}

// Prefers the designer's own format. Otherwise it falls back to the clipboard's plain text, so XML
// copied from the text view can also be pasted when objectsFromXml accepts it. Pasted objects go
// into the current band and become the selection.
void TReportDesigner::editPaste()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    const QString xml = mime->hasFormat(QLatin1String(kObjectsMime))
                            ? QString::fromUtf8(mime->data(QLatin1String(kObjectsMime)))
                            : mime->text();
    QList<ReportObject> objects = TemplateModel::objectsFromXml(xml);
    if (objects.isEmpty())
        return;
    // Pasted a little down and right, so that the copy is seen beside its original.
    for (ReportObject &o : objects) {
        // For example, an object at x 10.0, y 4.5 is pasted at 12.0, 6.5.
        o.x = roundMm(o.x + 2);
        o.y = roundMm(o.y + 2);
    }
    const QList<ObjectRef> added = m_model->insertObjects(m_canvas->currentBand(), objects, QStringLiteral("貼上"));
    if (!added.isEmpty())
        m_canvas->setSelection(added);
}

// The selection is cleared before removal, so the canvas holds no references to objects that
// removal deletes or shifts.
void TReportDesigner::editDelete()
{
    const QList<ObjectRef> sel = m_canvas->selection();
    m_canvas->setSelection({});
    m_model->removeObjects(sel);
}

// When align returns false, nothing changes and the status line asks for two or more selected
// objects, or three for even spacing.
void TReportDesigner::alignSelection(AlignMode mode)
{
    if (!m_model->align(m_canvas->selection(), mode))
        showStatus(QStringLiteral("請先選取兩個以上的物件（等距需要三個）"), false);
}

// Maps a band and object index to the editor text by walking the template XML in the same order:
// each element named band at depth 2 starts a new band, and each element at depth 3 after that is
// the next object. The match's start line is selected and centred in the editor. QXmlStreamReader
// counts lines from 1 and findBlockByLineNumber counts from 0, hence the -1. With line wrapping
// off, each block is exactly one line.
void TReportDesigner::selectObject(int band, int object)
{
    m_canvas->setSelection({ObjectRef{band, object}});
    QXmlStreamReader r(templateText());
    int bandNo = -1;
    int objectNo = -1;
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 2 && r.name() == QLatin1String("band")) {
            ++bandNo;
            objectNo = -1;
        } else if (depth == 3 && bandNo >= 0 && ++objectNo == object && bandNo == band) {
            const QTextBlock block = m_editor->document()->findBlockByLineNumber(int(r.lineNumber()) - 1);
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            m_editor->setTextCursor(cursor);
            m_editor->centerCursor();
            return;
        }
    }
}

// Error text is shown in red; other text clears the style sheet back to the default look.
void TReportDesigner::showStatus(const QString &text, bool error)
{
    m_status->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
    m_status->setText(text);
}

// Stopping the timer keeps a scheduled run from repeating this work. A layout error, like a parse
// error, leaves the last good preview in place and only reports the error. On success the status
// shows the warnings, joined together, or else the page count.
void TReportDesigner::updatePreview()
{
    m_previewTimer->stop();
    if (!m_model->isValid()) {
        showStatus(m_model->error(), true);
        return; // keep the last good preview while the text is being typed
    }
    const ReportDocument doc = layoutReport(m_model->tmpl(), m_data);
    if (!doc.error.isEmpty()) {
        showStatus(doc.error, true);
        return;
    }
    showStatus(doc.warnings.isEmpty() ? QStringLiteral("範本正確，共 %1 頁").arg(doc.pages.size())
                                      : doc.warnings.join(QStringLiteral("；")),
               false);
    m_preview->setDocument(doc);
}

// Pending typing is committed first, so the file matches what the editor shows. updatePreview
// refreshes the status line. An invalid template is never written.
void TReportDesigner::btnSaveClick()
{
    commitEditor();
    updatePreview();
    if (!m_model->isValid()) {
        dialogs().message(this, QStringLiteral("資料錯誤"),
                          QStringLiteral("範本有錯誤，沒有儲存。\n%1").arg(m_model->error()), MsgIcon::Error);
        return;
    }
    // Written aside and renamed, so a failed save never leaves half a template behind.
    QSaveFile f(m_path);
    // The remembered byte order mark is written back before the text. A failure to open, to write
    // or to commit leaves the undo stack unclean, so the window still counts as modified.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_bom + m_model->xml().toUtf8()) < 0 || !f.commit()) {
        dialogs().message(this, QStringLiteral("儲存"),
                          QStringLiteral("無法儲存報表範本：%1").arg(QDir::toNativeSeparators(m_path)), MsgIcon::Error);
        return;
    }
    m_model->undoStack()->setClean();
    showStatus(QStringLiteral("已儲存"), false);
    emit saved();
}

// ReportFolder gives an empty path unless the template is listed in "rep" and a copy exists under
// "shipped/rep". The user must confirm before the replacement. It is one undo step and reaches the
// file only when the template is saved. The selection is cleared before the template changes, and
// the preview is refreshed whether or not setXml accepted the text.
void TReportDesigner::btnRestoreClick()
{
    const QFileInfo file(m_path);
    const QString shipped =
        ReportFolder(file.dir().absolutePath() + QStringLiteral("/..")).shippedPathOf(file.fileName());
    QFile f(shipped);
    if (shipped.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        dialogs().message(this, QStringLiteral("還原"), QStringLiteral("程式沒有附帶這個範本的原始版本。"),
                          MsgIcon::Warning);
        return;
    }
    if (!dialogs().question(this, QStringLiteral("還原"),
                            QStringLiteral("要以程式附帶的原始範本取代目前的內容嗎?\n按「儲存」後才會寫回。"),
                            MsgIcon::Question))
        return;
    const QByteArray bytes = f.readAll();
    m_bom = bytes.startsWith(kUtf8Bom) ? kUtf8Bom : QByteArray(); // saved as shipped, byte for byte
    m_canvas->setSelection({});
    if (m_model->setXml(QString::fromUtf8(bytes.mid(m_bom.size())), QStringLiteral("還原")))
        showStatus(QStringLiteral("已載入原始範本，按「儲存」寫回"), false);
    updatePreview();
}

// Asks only when isModified is true, and keeps the window open if the user declines.
void TReportDesigner::closeEvent(QCloseEvent *event)
{
    if (isModified() && !dialogs().question(this, QStringLiteral("離開確認"),
                                            QStringLiteral("範本已修改但尚未儲存，確定要離開嗎?"), MsgIcon::Question)) {
        event->ignore();
        return;
    }
    event->accept();
}

// Runs in order: password, template path, construction, then load. A missing path or a failed load
// ends in one error message; on a failed load the window is deleted before the message. Qt::Window
// makes the parented widget a top-level window, and WA_DeleteOnClose frees it on close, so the
// returned pointer is only valid until then.
TReportDesigner *designReport(QWidget *parent, const QString &templateFile, const ReportData &data)
{
    if (!askDesignerPassword(parent))
        return nullptr;
    const QString path = ReportFolder(session().programFolder).pathOf(templateFile);
    QString error;
    if (path.isEmpty())
        error = QStringLiteral("找不到報表範本：%1").arg(templateFile);
    auto *designer = path.isEmpty() ? nullptr : new TReportDesigner(path, data, parent);
    if (designer && !designer->load(&error)) {
        delete designer;
        designer = nullptr;
    }
    if (!designer) {
        dialogs().message(parent, QStringLiteral("報表設計"), error, MsgIcon::Error);
        return nullptr;
    }
    designer->setWindowFlag(Qt::Window);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->show();
    return designer;
}

} // namespace orl
