/*
 * Builds a scrolling property panel that shows either the chosen objects or, with nothing chosen,
 * the current band, the paper and the label sheet. Each widget change becomes a change function
 * that edit, editSize or editPageValue passes to TemplateModel, so every edit goes through the
 * model. The model's changed signal calls refresh, which reloads every widget from the template
 * with its signals blocked. setSelection tells the panel which objects and band to show, and
 * setFieldChoices fills the menu whose entries insert expressions into the content line.
 */
#include "designerproperties.h"

#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "reportfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// The order matches the entries of m_hAlign and m_vAlign, so a combo index selects the flag
// directly.
const Qt::Alignment kHAligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
const Qt::Alignment kVAligns[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
// Frame letters in the same order as m_sides: left, top, right, bottom.
const char kSides[] = "ltrb";

QString kindCaption(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("文字");
    case ReportObject::Kind::Line:
        return QStringLiteral("線條");
    case ReportObject::Kind::Box:
        return QStringLiteral("方框");
    case ReportObject::Kind::Picture:
        return QStringLiteral("圖片");
    case ReportObject::Kind::Barcode:
        return QStringLiteral("條碼");
    }
    return {};
}

// Returns the index of the first of the three flags that a carries, or 1, the centre, when it
// carries none.
int indexOfAlign(const Qt::Alignment *list, Qt::Alignment a)
{
    for (int i = 0; i < 3; ++i)
        if (a & list[i])
            return i;
    return 1;
}

} // namespace

DesignerProperties::DesignerProperties(TemplateModel *model, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setAccessibleName(QStringLiteral("屬性"));
    setWidgetResizable(true);
    // Only vertical scrolling is used; with widgetResizable the body follows the panel's width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(this);
    auto *root = new QVBoxLayout(body);
    root->setContentsMargins(4, 4, 4, 4);
    // group appends a titled box with a compact form layout to the panel and returns both; named
    // sets an accessible name and hands the widget back so it can be used inline.
    auto group = [&](const QString &title) {
        auto *g = new QGroupBox(title, body);
        g->setAccessibleName(title);
        root->addWidget(g);
        auto *form = new QFormLayout(g);
        form->setContentsMargins(6, 4, 6, 4);
        form->setVerticalSpacing(3);
        return std::pair{g, form};
    };
    auto named = [](QWidget *w, const QString &name) {
        w->setAccessibleName(name);
        return w;
    };

    // The chosen objects.
    auto [objectGroup, objectForm] = group(QStringLiteral("物件"));
    // The group boxes are kept so refresh can show or hide whole groups at once.
    m_objectGroup = objectGroup;
    m_kind = new QLabel(body);
    m_kind->setAccessibleName(QStringLiteral("物件種類"));
    objectForm->addRow(QStringLiteral("種類"), m_kind);
    m_name = new QLineEdit(body);
    objectForm->addRow(QStringLiteral("名稱"), named(m_name, QStringLiteral("名稱")));
    m_x = mmBox(QStringLiteral("X (mm)"));
    m_y = mmBox(QStringLiteral("Y (mm)"));
    m_w = mmBox(QStringLiteral("寬 (mm)"));
    m_h = mmBox(QStringLiteral("高 (mm)"));
    m_w->setMinimum(-999); // a line may run left or up
    m_h->setMinimum(-999);
    auto *pos = new QGridLayout;
    pos->addWidget(new QLabel(QStringLiteral("X"), body), 0, 0);
    pos->addWidget(m_x, 0, 1);
    pos->addWidget(new QLabel(QStringLiteral("Y"), body), 0, 2);
    pos->addWidget(m_y, 0, 3);
    pos->addWidget(new QLabel(QStringLiteral("寬"), body), 1, 0);
    pos->addWidget(m_w, 1, 1);
    pos->addWidget(new QLabel(QStringLiteral("高"), body), 1, 2);
    pos->addWidget(m_h, 1, 3);
    objectForm->addRow(QStringLiteral("位置 mm"), pos);
    m_expression = new QLineEdit(body);
    m_expression->setToolTip(QStringLiteral("文字與方括號內的運算式，例如 [acct2rep1.\"acct_no\"]"));
    m_fieldButton = new QToolButton(body);
    m_fieldButton->setText(QStringLiteral("欄位"));
    m_fieldButton->setAccessibleName(QStringLiteral("插入欄位"));
    // The menu opens at once on click; setFieldChoices fills it.
    m_fieldButton->setPopupMode(QToolButton::InstantPopup);
    m_fieldMenu = new QMenu(m_fieldButton);
    m_fieldButton->setMenu(m_fieldMenu);
    m_pictureButton = new QToolButton(body);
    m_pictureButton->setText(QStringLiteral("圖片…"));
    m_pictureButton->setAccessibleName(QStringLiteral("選擇圖片"));
    auto *exprRow = new QHBoxLayout;
    exprRow->addWidget(named(m_expression, QStringLiteral("內容")), 1);
    exprRow->addWidget(m_fieldButton);
    exprRow->addWidget(m_pictureButton);
    objectForm->addRow(QStringLiteral("內容"), exprRow);
    m_visible = new QLineEdit(body);
    m_visible->setToolTip(QStringLiteral("方括號內的條件都成立時才印"));
    objectForm->addRow(QStringLiteral("顯示條件"), named(m_visible, QStringLiteral("顯示條件")));

    auto [textGroup, textForm] = group(QStringLiteral("字型與對齊"));
    m_textGroup = textGroup;
    m_family = new QComboBox(body);
    // The first entry carries an empty family, meaning the object names no face; private system
    // families are left out.
    m_family->addItem(QStringLiteral("預設（%1）").arg(uiFontFamily()), QString());
    const QStringList families = QFontDatabase::families();
    for (const QString &f : families)
        if (!QFontDatabase::isPrivateFamily(f))
            m_family->addItem(f, f);
    m_family->setMaxVisibleItems(20);
    textForm->addRow(QStringLiteral("字型"), named(m_family, QStringLiteral("字型")));
    m_fallback = new QLabel(body);
    m_fallback->setAccessibleName(QStringLiteral("中文備援字型"));
    m_fallback->setWordWrap(true);
    m_fallback->setStyleSheet(QStringLiteral("color: #555;"));
    textForm->addRow(QString(), m_fallback);
    m_size = new QDoubleSpinBox(body);
    // Font sizes run from 4 to 72 points; with keyboard tracking off, a typed value counts once it
    // is finished, not on each keystroke.
    m_size->setRange(4, 72);
    m_size->setDecimals(1);
    m_size->setKeyboardTracking(false);
    m_bold = new QCheckBox(QStringLiteral("粗體"), body);
    m_italic = new QCheckBox(QStringLiteral("斜體"), body);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(named(m_size, QStringLiteral("字級")));
    sizeRow->addWidget(named(m_bold, QStringLiteral("粗體")));
    sizeRow->addWidget(named(m_italic, QStringLiteral("斜體")));
    textForm->addRow(QStringLiteral("字級"), sizeRow);
    m_hAlign = new QComboBox(body);
    m_hAlign->addItems({QStringLiteral("靠左"), QStringLiteral("置中"), QStringLiteral("靠右")});
    m_vAlign = new QComboBox(body);
    m_vAlign->addItems({QStringLiteral("靠上"), QStringLiteral("置中"), QStringLiteral("靠下")});
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(named(m_hAlign, QStringLiteral("水平對齊")));
    alignRow->addWidget(named(m_vAlign, QStringLiteral("垂直對齊")));
    textForm->addRow(QStringLiteral("對齊"), alignRow);
    m_wrap = new QCheckBox(QStringLiteral("自動換行"), body);
    m_grow = new QCheckBox(QStringLiteral("自動長高"), body);
    auto *wrapRow = new QHBoxLayout;
    wrapRow->addWidget(named(m_wrap, QStringLiteral("自動換行")));
    wrapRow->addWidget(named(m_grow, QStringLiteral("自動長高")));
    textForm->addRow(QString(), wrapRow);
    m_format = new QComboBox(body);
    m_format->setEditable(true);
    // Editable, with an empty choice for no format and a few presets.
    m_format->addItems({QString(), QStringLiteral("#,##0"), QStringLiteral("0"), QStringLiteral("0.00")});
    textForm->addRow(QStringLiteral("數字格式"), named(m_format, QStringLiteral("數字格式")));

    auto [frameGroup, frameForm] = group(QStringLiteral("框線"));
    m_frameGroup = frameGroup;
    auto *sides = new QHBoxLayout;
    const QString sideNames[] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"),
                                 QStringLiteral("下")};
    for (int i = 0; i < 4; ++i) {
        m_sides[i] = new QCheckBox(sideNames[i], body);
        sides->addWidget(named(m_sides[i], QStringLiteral("框線") + sideNames[i]));
    }
    frameForm->addRow(QStringLiteral("邊"), sides);
    // Line width goes up to 5 mm in steps of 0.1.
    m_lineWidth = mmBox(QStringLiteral("線寬"), 5);
    m_lineWidth->setSingleStep(0.1);
    frameForm->addRow(QStringLiteral("線寬 mm"), m_lineWidth);

    // Nothing chosen: the current band and the page.
    auto [bandGroup, bandForm] = group(QStringLiteral("區段"));
    m_bandGroup = bandGroup;
    m_bandName = new QLabel(body);
    m_bandName->setAccessibleName(QStringLiteral("區段名稱"));
    bandForm->addRow(QStringLiteral("區段"), m_bandName);
    m_bandHeight = mmBox(QStringLiteral("區段高度"));
    bandForm->addRow(QStringLiteral("高度 mm"), m_bandHeight);

    auto [pageGroup, pageForm] = group(QStringLiteral("紙張"));
    m_pageGroup = pageGroup;
    m_paper = new QComboBox(body);
    m_paper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"), QStringLiteral("Letter"),
                       QStringLiteral("A4Half"), QStringLiteral("Custom")});
    pageForm->addRow(QStringLiteral("紙張"), named(m_paper, QStringLiteral("紙張")));
    m_orientation = new QComboBox(body);
    m_orientation->addItems({QStringLiteral("直印"), QStringLiteral("橫印")});
    pageForm->addRow(QStringLiteral("方向"), named(m_orientation, QStringLiteral("方向")));
    m_paperW = mmBox(QStringLiteral("紙寬"), 2000);
    m_paperH = mmBox(QStringLiteral("紙高"), 2000);
    auto *paperRow = new QHBoxLayout;
    paperRow->addWidget(m_paperW);
    paperRow->addWidget(m_paperH);
    pageForm->addRow(QStringLiteral("自訂 寬×高"), paperRow);
    const QString marginNames[] = {QStringLiteral("左邊界"), QStringLiteral("上邊界"), QStringLiteral("右邊界"),
                                   QStringLiteral("下邊界")};
    auto *margins = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(marginNames[i], 500);
        // Two margins per row, left and top in row 0 and right and bottom in row 1, each labelled
        // by the first character of its name.
        margins->addWidget(new QLabel(marginNames[i].left(1), body), i / 2, (i % 2) * 2);
        margins->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    pageForm->addRow(QStringLiteral("邊界 mm"), margins);

    auto [labelGroup, labelForm] = group(QStringLiteral("標籤"));
    m_labelGroup = labelGroup;
    m_columns = new QSpinBox(body);
    m_rows = new QSpinBox(body);
    for (QSpinBox *b : {m_columns, m_rows}) {
        // Label columns and rows range from 1 to 50.
        b->setRange(1, 50);
        b->setKeyboardTracking(false);
    }
    auto *grid = new QHBoxLayout;
    grid->addWidget(named(m_columns, QStringLiteral("標籤欄數")));
    grid->addWidget(new QLabel(QStringLiteral("×"), body));
    grid->addWidget(named(m_rows, QStringLiteral("標籤列數")));
    labelForm->addRow(QStringLiteral("欄 × 列"), grid);
    m_labelW = mmBox(QStringLiteral("標籤寬"));
    m_labelH = mmBox(QStringLiteral("標籤高"));
    m_gapX = mmBox(QStringLiteral("標籤水平間距"));
    m_gapY = mmBox(QStringLiteral("標籤垂直間距"));
    auto *sizeGrid = new QGridLayout;
    sizeGrid->addWidget(new QLabel(QStringLiteral("寬"), body), 0, 0);
    sizeGrid->addWidget(m_labelW, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("高"), body), 0, 2);
    sizeGrid->addWidget(m_labelH, 0, 3);
    sizeGrid->addWidget(new QLabel(QStringLiteral("間距"), body), 1, 0);
    sizeGrid->addWidget(m_gapX, 1, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("／"), body), 1, 2);
    sizeGrid->addWidget(m_gapY, 1, 3);
    labelForm->addRow(QStringLiteral("mm"), sizeGrid);
    root->addStretch();
    // The body is handed to the scroll area only after it is filled.
    setWidget(body);

    // Object edits.
    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { edit([v = m_name->text()](ReportObject &o) { o.name = v; }, QStringLiteral("名稱")); });
    // X, Y, W and H share editSize and are indexed 0 to 3 in this order.
    QDoubleSpinBox *const geometry[] = {m_x, m_y, m_w, m_h};
    for (int i = 0; i < 4; ++i)
        connect(geometry[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) { editSize(i, v); });
    // Text lines commit on editingFinished, so a typed value reaches the model once per edit and
    // not per keystroke.
    connect(m_expression, &QLineEdit::editingFinished, this,
            [this] { edit([v = m_expression->text()](ReportObject &o) { o.text = v; }, QStringLiteral("內容")); });
    connect(m_visible, &QLineEdit::editingFinished, this,
            [this] { edit([v = m_visible->text()](ReportObject &o) { o.visible = v; }, QStringLiteral("顯示條件")); });
    connect(m_pictureButton, &QToolButton::clicked, this, &DesignerProperties::pickPicture);
    // activated fires only on a user choice and not when refresh sets the index; the stored value
    // is the entry's data, which is empty for the default entry.
    connect(m_family, &QComboBox::activated, this, [this] {
        edit([v = m_family->currentData().toString()](ReportObject &o) { o.fontFamily = v; }, QStringLiteral("字型"));
    });
    connect(m_size, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { edit([v](ReportObject &o) { o.fontSize = v; }, QStringLiteral("字級")); });
    connect(m_bold, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](ReportObject &o) { o.bold = on; }, QStringLiteral("粗體")); });
    connect(m_italic, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](ReportObject &o) { o.italic = on; }, QStringLiteral("斜體")); });
    connect(m_wrap, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](ReportObject &o) { o.wrap = on; }, QStringLiteral("自動換行")); });
    connect(m_grow, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](ReportObject &o) { o.grow = on; }, QStringLiteral("自動長高")); });
    connect(m_hAlign, &QComboBox::activated, this, [this](int i) {
        // Only the horizontal bits are replaced; for example Right|Bottom with index 1 becomes
        // HCenter|Bottom. The vertical combo mirrors this.
        edit([i](ReportObject &o) { o.align = kHAligns[i] | (o.align & Qt::AlignVertical_Mask); },
             QStringLiteral("對齊"));
    });
    connect(m_vAlign, &QComboBox::activated, this, [this](int i) {
        edit([i](ReportObject &o) { o.align = kVAligns[i] | (o.align & Qt::AlignHorizontal_Mask); },
             QStringLiteral("對齊"));
    });
    // A format typed in counts once it is finished, like one picked from the list.
    auto applyFormat = [this] {
        edit([v = m_format->currentText()](ReportObject &o) { o.format = v; }, QStringLiteral("數字格式"));
    };
    connect(m_format, &QComboBox::activated, this, applyFormat);
    connect(m_format->lineEdit(), &QLineEdit::editingFinished, this, applyFormat);
    for (int i = 0; i < 4; ++i)
        connect(m_sides[i], &QCheckBox::clicked, this, [this, i](bool on) {
            edit(
                [i, on](ReportObject &o) {
                    // Removing the letter before adding it keeps each one at most once; "lt" with
                    // bottom checked becomes "ltb".
                    o.frame.remove(QLatin1Char(kSides[i]));
                    if (on)
                        o.frame += QLatin1Char(kSides[i]);
                },
                QStringLiteral("框線"));
        });
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { edit([v](ReportObject &o) { o.lineWidth = v; }, QStringLiteral("線寬")); });

    // Band and page edits.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_model->setBandHeight(m_band, v); });
    // Page and label changes go through editPageValue to the model's editPage.
    connect(m_paper, &QComboBox::activated, this,
            [this] { editPageValue([v = m_paper->currentText()](ReportPageSetup &p) { p.paper = v; }); });
    connect(m_orientation, &QComboBox::activated, this,
            [this](int i) { editPageValue([i](ReportPageSetup &p) { p.landscape = i == 1; }); });
    connect(m_paperW, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editPageValue([v](ReportPageSetup &p) { p.width = v; }); });
    connect(m_paperH, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editPageValue([v](ReportPageSetup &p) { p.height = v; }); });
    // Pointers to members let each margin box's lambda write its own field of ReportPageSetup; the
    // order matches m_margins.
    double ReportPageSetup::*const marginMembers[] = {&ReportPageSetup::marginLeft, &ReportPageSetup::marginTop,
                                                      &ReportPageSetup::marginRight, &ReportPageSetup::marginBottom};
    for (int i = 0; i < 4; ++i)
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this,
                [this, m = marginMembers[i]](double v) { editPageValue([m, v](ReportPageSetup &p) { p.*m = v; }); });
    connect(m_columns, &QSpinBox::valueChanged, this,
            [this](int v) { editPageValue([v](ReportPageSetup &p) { p.labels.columns = v; }); });
    connect(m_rows, &QSpinBox::valueChanged, this,
            [this](int v) { editPageValue([v](ReportPageSetup &p) { p.labels.rows = v; }); });
    // The same scheme as the margins: each box is paired with the LabelSheet field it writes.
    const std::pair<QDoubleSpinBox *, double LabelSheet::*> labelBoxes[] = {{m_labelW, &LabelSheet::width},
                                                                            {m_labelH, &LabelSheet::height},
                                                                            {m_gapX, &LabelSheet::gapX},
                                                                            {m_gapY, &LabelSheet::gapY}};
    for (const auto &[box, member] : labelBoxes)
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [this, m = member](double v) { editPageValue([m, v](ReportPageSetup &p) { p.labels.*m = v; }); });

    // Refreshes on every model change, and once now, so the panel starts out matching the
    // template.
    connect(m_model, &TemplateModel::changed, this, &DesignerProperties::refresh);
    refresh();
}

QDoubleSpinBox *DesignerProperties::mmBox(const QString &name, double max)
{
    // Each mm box ranges from 0 to max with two decimals and steps of 0.5; keyboard tracking is
    // off, so a value counts once it is finished.
    auto *box = new QDoubleSpinBox(this);
    box->setAccessibleName(name);
    box->setRange(0, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setKeyboardTracking(false);
    return box;
}

void DesignerProperties::setFieldChoices(const QList<std::pair<QString, QString>> &choices)
{
    // The menu is rebuilt from scratch on each call, so earlier actions and submenus are removed.
    m_fieldMenu->clear();
    QMap<QString, QMenu *> groups;
    for (const auto &[caption, expression] : choices) {
        // "dataset.field" entries are grouped by their dataset; variables and built-ins stand alone.
        const qsizetype dot = caption.indexOf(QLatin1Char('.'));
        QMenu *menu = m_fieldMenu;
        // A caption with a dot after its first character and no space is grouped:
        // acct2rep1.acct_no goes into submenu acct2rep1 as acct_no. The submenu is created the
        // first time its dataset appears.
        if (dot > 0 && !caption.contains(QLatin1Char(' '))) {
            const QString ds = caption.left(dot);
            if (!groups.contains(ds))
                groups.insert(ds, m_fieldMenu->addMenu(ds));
            menu = groups.value(ds);
        }
        // Inside a submenu the dataset prefix is cut off; top-level entries keep the full caption.
        QAction *a = menu->addAction(dot > 0 && menu != m_fieldMenu ? caption.mid(dot + 1) : caption);
        // Choosing an entry inserts its expression, not its caption.
        connect(a, &QAction::triggered, this, [this, e = expression] { insertField(e); });
    }
}

void DesignerProperties::setSelection(const QList<ObjectRef> &refs, int band)
{
    // band is kept for the band group that shows when refs is empty.
    m_refs = refs;
    m_band = band;
    refresh();
}

void DesignerProperties::refresh()
{
    // Every child widget's signals stay blocked until the function returns. The values set below
    // are therefore not sent back as edits, which would emit changed and enter refresh again.
    std::vector<QSignalBlocker> blockers;
    for (QWidget *w : widget()->findChildren<QWidget *>())
        blockers.emplace_back(w);
    // Only the first ref's object is shown, while edits still reach every ref.
    const ReportObject *o = m_refs.isEmpty() ? nullptr : m_model->object(m_refs.first());
    const bool valid = m_model->isValid();
    // With a model that is not valid, the panel still shows but cannot be edited.
    widget()->setEnabled(valid);
    m_objectGroup->setVisible(o);
    m_textGroup->setVisible(o && o->kind == ReportObject::Kind::Text);
    m_frameGroup->setVisible(o);
    const ReportTemplate &t = m_model->tmpl();
    // The band group shows only with no object chosen and a band index in range.
    const bool bandShown = !o && m_band >= 0 && m_band < t.bands.size();
    m_bandGroup->setVisible(bandShown);
    m_pageGroup->setVisible(!o);
    m_labelGroup->setVisible(!o && t.page.labels.active());
    if (o) {
        // Several chosen objects show the first one's kind and the count, for example "文字 等 3
        // 個物件".
        m_kind->setText(m_refs.size() > 1
                            ? QStringLiteral("%1 等 %2 個物件").arg(kindCaption(o->kind)).arg(m_refs.size())
                            : kindCaption(o->kind));
        m_name->setText(o->name);
        m_x->setValue(o->x);
        m_y->setValue(o->y);
        m_w->setValue(o->w);
        m_h->setValue(o->h);
        m_expression->setText(o->text);
        // Lines and boxes have no content, so the expression line and the field button are
        // disabled for them; the picture button shows only for pictures.
        const bool hasContent = o->kind != ReportObject::Kind::Line && o->kind != ReportObject::Kind::Box;
        m_expression->setEnabled(hasContent);
        m_fieldButton->setEnabled(hasContent);
        m_pictureButton->setVisible(o->kind == ReportObject::Kind::Picture);
        m_visible->setText(o->visible);
        const int family = m_family->findData(o->fontFamily);
        if (family < 0 && !o->fontFamily.isEmpty()) // a face this computer lacks stays named
            m_family->addItem(o->fontFamily, o->fontFamily);
        // An empty family matches the default entry at index 0, and the max covers a lookup that
        // fails.
        m_family->setCurrentIndex(std::max(0, m_family->findData(o->fontFamily)));
        // A named face is checked for Traditional Chinese support; without it, the note names the
        // UI font as the fallback for Chinese.
        const bool hasChinese =
            !o->fontFamily.isEmpty() &&
            QFontDatabase::writingSystems(o->fontFamily).contains(QFontDatabase::TraditionalChinese);
        m_fallback->setText(
            o->fontFamily.isEmpty() || hasChinese
                ? QStringLiteral("中文字型：%1").arg(o->fontFamily.isEmpty() ? uiFontFamily() : o->fontFamily)
                : QStringLiteral("中文以備援字型 %1 顯示").arg(uiFontFamily()));
        m_size->setValue(o->fontSize);
        m_bold->setChecked(o->bold);
        m_italic->setChecked(o->italic);
        m_wrap->setChecked(o->wrap);
        m_grow->setChecked(o->grow);
        // With no horizontal bits the object counts as left-aligned; with no vertical bits,
        // indexOfAlign gives the centre.
        m_hAlign->setCurrentIndex(
            indexOfAlign(kHAligns, o->align & Qt::AlignHorizontal_Mask ? o->align : Qt::AlignLeft));
        m_vAlign->setCurrentIndex(indexOfAlign(kVAligns, o->align));
        m_format->setCurrentText(o->format);
        for (int i = 0; i < 4; ++i)
            m_sides[i]->setChecked(o->frame.contains(QLatin1Char(kSides[i])) || o->frame == QLatin1String("all"));
        m_lineWidth->setValue(o->lineWidth);
    }
    if (bandShown) {
        const ReportBand &b = t.bands.at(m_band);
        m_bandName->setText(bandKindName(b.kind) +
                            (b.dataset.isEmpty() ? QString() : QStringLiteral("：") + b.dataset));
        m_bandHeight->setValue(b.height);
        // Band height is locked on label sheets, just as the canvas offers no edge drag there.
        m_bandHeight->setEnabled(!t.page.labels.active());
    }
    // Paper names are matched without regard to case; an unknown name shows the first entry.
    m_paper->setCurrentIndex(std::max(0, m_paper->findText(t.page.paper, Qt::MatchFixedString)));
    m_orientation->setCurrentIndex(t.page.landscape ? 1 : 0);
    // Width and height can be edited only when paperSize gives no valid size for the paper name.
    const bool custom = !paperSize(t.page.paper).isValid();
    m_paperW->setEnabled(custom);
    m_paperH->setEnabled(custom);
    m_paperW->setValue(t.page.size().width());
    m_paperH->setValue(t.page.size().height());
    // Page and label values are refreshed even while their groups are hidden.
    const double margins[] = {t.page.marginLeft, t.page.marginTop, t.page.marginRight, t.page.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    m_columns->setValue(t.page.labels.columns);
    m_rows->setValue(t.page.labels.rows);
    m_labelW->setValue(t.page.labels.width);
    m_labelH->setValue(t.page.labels.height);
    m_gapX->setValue(t.page.labels.gapX);
    m_gapY->setValue(t.page.labels.gapY);
}

void DesignerProperties::edit(const std::function<void(ReportObject &)> &change, const QString &label)
{
    // With nothing chosen the edit is dropped; otherwise the model applies the change to every
    // chosen object under label.
    if (!m_refs.isEmpty())
        m_model->editObjects(m_refs, change, label);
}

void DesignerProperties::editSize(int which, double value)
{
    // which picks x, y, w or h, and the same rounded value goes to every chosen object, so setting
    // X to 20 lines them all up at 20. Indices 0 and 1 are labelled as a move and 2 and 3 as a
    // resize.
    edit(
        [which, value](ReportObject &o) {
            double *const members[] = {&o.x, &o.y, &o.w, &o.h};
            *members[which] = roundMm(value);
        },
        which < 2 ? QStringLiteral("移動") : QStringLiteral("調整大小"));
}

void DesignerProperties::editPageValue(const std::function<void(ReportPageSetup &)> &change)
{
    m_model->editPage(change);
}

void DesignerProperties::insertField(const QString &expression)
{
    // Ignored with nothing chosen, and for lines and boxes, whose content line is disabled.
    if (m_refs.isEmpty() || !m_expression->isEnabled())
        return;
    // Inserted at the cursor, replacing any selected text, and the whole line is then committed.
    m_expression->insert(expression);
    edit([v = m_expression->text()](ReportObject &o) { o.text = v; }, QStringLiteral("內容"));
}

void DesignerProperties::pickPicture()
{
    // The dialog opens in the pic subfolder of the program folder.
    const QString file =
        dialogs().openFile(this, QStringLiteral("選擇圖片"), QDir(m_programFolder).filePath(QStringLiteral("pic")),
                           QStringLiteral("圖片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty())
        return;
    // Only what lies in the picture folders can be printed: the template keeps the name within them.
    for (const char *folder : {"image", "pic"}) {
        // Canonical paths resolve links and ".." parts, and are empty for a folder that does not
        // exist, which the check rejects. The added slash keeps a sibling such as pic2 from
        // matching pic. Example: <program>/pic/logos/a.png is stored as logos/a.png. image is
        // tried before pic, and the name is kept only when resolvePicture finds something for it.
        const QString base = QFileInfo(QDir(m_programFolder).filePath(QLatin1String(folder))).canonicalFilePath();
        const QString picked = QFileInfo(file).canonicalFilePath();
        if (!base.isEmpty() && picked.startsWith(base + QLatin1Char('/'))) {
            const QString name = picked.mid(base.size() + 1);
            if (!resolvePicture(m_programFolder, name).isEmpty()) {
                edit([name](ReportObject &o) { o.text = name; }, QStringLiteral("圖片"));
                return;
            }
        }
    }
    // Reached when the file lies outside both folders or resolvePicture finds nothing for it.
    dialogs().message(this, QStringLiteral("選擇圖片"), QStringLiteral("圖片必須放在程式的 image 或 pic 資料夾內。"),
                      MsgIcon::Warning);
}

} // namespace orl
