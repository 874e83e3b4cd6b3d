#include "reportdesigner.h"

#include "core/session.h"
#include "framework/dialogs.h"
#include "framework/uifonts.h"
#include "reportfiles.h"
#include "reportpreview.h"
#include "reporttemplate.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace orl {

TReportDesigner::TReportDesigner(const QString &path, const ReportData &reportData, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_data(reportData)
{
    setWindowTitle(QStringLiteral("報表設計 - %1").arg(QFileInfo(path).fileName()));
    setFont(uiFont(10));
    m_save = new QPushButton(QStringLiteral("儲存"), this);
    m_save->setAccessibleName(QStringLiteral("儲存"));
    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("狀態"));
    m_status->setWordWrap(true);
    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(QStringLiteral("範本內容"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setFont(uiFont(10));
    m_preview = new TReportPreview(this);
    m_preview->setCloseVisible(false);
    m_preview->setZoom(0);

    // What the window hands over: its datasets with their fields, its variables and the built-ins.
    m_fields = new QListWidget(this);
    m_fields->setAccessibleName(QStringLiteral("可用欄位"));
    m_fields->setToolTip(QStringLiteral("雙擊插入到游標位置"));
    auto addEntry = [this](const QString &caption, const QString &expression) {
        auto *item = new QListWidgetItem(caption, m_fields);
        item->setData(Qt::UserRole, expression);
    };
    const QStringList datasets = m_data.datasetNames();
    for (const QString &ds : datasets) {
        const auto src = m_data.dataset(ds);
        const QStringList fields = src ? src->fieldNames() : QStringList();
        for (const QString &f : fields)
            addEntry(QStringLiteral("%1.%2").arg(ds, f), QStringLiteral("[%1.\"%2\"]").arg(ds, f));
    }
    for (auto it = m_data.variables().cbegin(); it != m_data.variables().cend(); ++it)
        addEntry(QStringLiteral("變數 %1").arg(it.key()), QStringLiteral("[%1]").arg(it.key()));
    for (const char *builtIn : {"Page", "Pages", "Date", "Time", "Line"})
        addEntry(QStringLiteral("[%1]").arg(QLatin1String(builtIn)),
                 QStringLiteral("[%1]").arg(QLatin1String(builtIn)));
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &TReportDesigner::lstFieldsDblClick);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_fields);
    split->addWidget(m_editor);
    split->addWidget(m_preview);
    split->setSizes({200, 520, 560});

    auto *bar = new QHBoxLayout;
    auto *name = new QLabel(QStringLiteral("範本：%1").arg(QFileInfo(path).fileName()), this);
    bar->addWidget(name);
    bar->addStretch();
    bar->addWidget(m_save);
    auto *root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(split, 1);
    root->addWidget(m_status);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &TReportDesigner::updatePreview);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_modified = true;
        m_timer->start();
    });
    connect(m_save, &QPushButton::clicked, this, &TReportDesigner::btnSaveClick);
    connect(m_preview, &TReportPreview::itemClicked, this, &TReportDesigner::selectObject);
    // Room for template and preview side by side, but never past the screen it opens on.
    QSize size(1400, 820);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

bool TReportDesigner::load(QString *error)
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("無法開啟報表範本：%1").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    setTemplateText(QString::fromUtf8(f.readAll()));
    m_modified = false;
    return true;
}

QString TReportDesigner::templateText() const
{
    return m_editor->toPlainText();
}

void TReportDesigner::setTemplateText(const QString &text)
{
    m_editor->setPlainText(text);
    m_timer->stop();
    updatePreview();
}

void TReportDesigner::lstFieldsDblClick(QListWidgetItem *item)
{
    if (!item)
        return;
    m_editor->insertPlainText(item->data(Qt::UserRole).toString());
    m_editor->setFocus();
}

void TReportDesigner::selectObject(int band, int object)
{
    QXmlStreamReader r(templateText());
    int bandNo = -1;
    int objectNo = -1;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("band")) {
            ++bandNo;
            objectNo = -1;
        } else if (bandNo >= 0 && r.name() != QLatin1String("labels") && ++objectNo == object && bandNo == band) {
            const QTextBlock block = m_editor->document()->findBlockByLineNumber(int(r.lineNumber()) - 1);
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            m_editor->setTextCursor(cursor);
            m_editor->centerCursor();
            m_editor->setFocus();
            return;
        }
    }
}

void TReportDesigner::updatePreview()
{
    ReportTemplate tmpl;
    if (!tmpl.parse(templateText(), &m_problem)) {
        m_status->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_status->setText(m_problem);
        return; // keep the last good preview while the text is being typed
    }
    m_problem.clear();
    const ReportDocument doc = layoutReport(tmpl, m_data);
    m_status->setStyleSheet(QString());
    m_status->setText(doc.warnings.isEmpty() ? QStringLiteral("範本正確，共 %1 頁").arg(doc.pages.size())
                                             : doc.warnings.join(QStringLiteral("；")));
    m_preview->setDocument(doc);
}

void TReportDesigner::btnSaveClick()
{
    m_timer->stop();
    updatePreview();
    if (!m_problem.isEmpty()) {
        dialogs().message(this, QStringLiteral("資料錯誤"), QStringLiteral("範本有錯誤，沒有儲存。\n%1").arg(m_problem),
                          MsgIcon::Error);
        return;
    }
    // Written aside and renamed, so a failed save never leaves half a template behind.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(templateText().toUtf8()) < 0 || !f.commit()) {
        dialogs().message(this, QStringLiteral("儲存"),
                          QStringLiteral("無法儲存報表範本：%1").arg(QDir::toNativeSeparators(m_path)), MsgIcon::Error);
        return;
    }
    m_modified = false;
    m_status->setText(QStringLiteral("已儲存"));
}

void TReportDesigner::closeEvent(QCloseEvent *event)
{
    if (m_modified && !dialogs().question(this, QStringLiteral("離開確認"),
                                          QStringLiteral("範本已修改但尚未儲存，確定要離開嗎?"), MsgIcon::Question)) {
        event->ignore();
        return;
    }
    event->accept();
}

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
