/*
 * Holds what the member search and the phone-visit statistics windows share. A criteria panel sits
 * above a read-only result grid, with buttons to search, drop rows from the list, export to Excel,
 * hand the rows to the SMS program, and hand them to the mail window. A subclass builds its boxes
 * in criteria and then calls finish. finish opens an empty result for the columns, binds the grid
 * and hooks CheckBtnState to the dataset. Each search goes through the subclass's searchQuery. The
 * SMS, Excel and mail buttons stay off until one search has succeeded.
 */
#include "tmemlist_base.h"

#include "core/datamodule.h"
#include "core/mailhandoff.h"
#include "core/memberquery.h"
#include "core/session.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/moduleregistry.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

// The left margin shared by the panel and the grid, so the boxes and the list line up.
const int kLeft = 12;

QString programFolder()
{
    // An empty setting falls back to the executable's own folder.
    return session().programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : session().programFolder;
}

} // namespace

Tmemlist_base::Tmemlist_base(QWidget *parent, const ModuleContext &context, const QString &searchCaption)
    : Tbase(parent, context)
{
    resize(1000, 600);
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();
    // The result set uses the CUS connection and has no statement until finish or a search opens
    // it.
    Query1 = new Dataset(TDataModule1::CUSConnection1(), QString(), this);
    m_panel = new QWidget(body);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(kLeft, 4, 0, 4);
    criteria = new QGridLayout;
    criteria->setHorizontalSpacing(6);
    column->addLayout(criteria);
    auto *buttons = new QHBoxLayout;
    searchButton = namedButton(QStringLiteral("Button1"), searchCaption, m_panel);
    deleteButton = namedButton(QStringLiteral("Button2"), QStringLiteral("刪除"), m_panel);
    smsButton = namedButton(QStringLiteral("Button3"), QStringLiteral("發送簡訊"), m_panel);
    excelButton = namedButton(QStringLiteral("Button4"), QStringLiteral("匯出到 EXCEL"), m_panel);
    mailButton = namedButton(QStringLiteral("Button5"), QStringLiteral("發送電子報"), m_panel);
    // Placed as search, delete, SMS, mail, Excel, which is not the order in which the buttons were
    // created.
    for (QPushButton *b : {searchButton, deleteButton, smsButton, mailButton, excelButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(body);
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("查詢結果"));
    connect(searchButton, &QPushButton::clicked, this, &Tmemlist_base::searchButtonClick);
    connect(deleteButton, &QPushButton::clicked, this, &Tmemlist_base::deleteButtonClick);
    connect(smsButton, &QPushButton::clicked, this, &Tmemlist_base::smsButtonClick);
    connect(excelButton, &QPushButton::clicked, this, &Tmemlist_base::excelButtonClick);
    connect(mailButton, &QPushButton::clicked, this, &Tmemlist_base::mailButtonClick);
}

void Tmemlist_base::finish(const std::vector<GridColumn> &columns)
{
    // The grid shows its columns before the first search.
    try {
        BoundQuery none = searchQuery();
        // Every lowercase " where " gets "1 = 0 and" inserted after it, so the statement returns
        // its columns but no rows. For example, "... where a = ?" becomes "... where 1 = 0 and a =
        // ?".
        Query1->open(none.sql.replace(QStringLiteral(" where "), QStringLiteral(" where 1 = 0 and ")), none.values);
    } catch (const std::exception &) {
        // When the panel's statement cannot be built or opened, the grid is bound to a closed
        // dataset instead.
        Query1->close();
    }
    TfrmColorDBGrid1->setDataset(Query1, columns);
    TfrmColorDBGrid1->setReadOnly(true);
    // Moving through the rows and resetting them both refresh the buttons, so delete follows
    // whether any row is left.
    connect(Query1, &Dataset::afterScroll, this, &Tmemlist_base::CheckBtnState);
    connect(Query1, &Dataset::rowsReset, this, &Tmemlist_base::CheckBtnState);
    FormCreate();
    CheckBtnState();
}

void Tmemlist_base::CheckBtnState()
{
    Tbase::CheckBtnState();
    // Delete only needs a row. SMS and Excel need one successful search. Mail also needs the
    // sendmail module and a shell that can open modules.
    deleteButton->setEnabled(Query1->isOpen() && !Query1->isEmpty());
    smsButton->setEnabled(m_searched);
    excelButton->setEnabled(m_searched);
    mailButton->setEnabled(m_searched && modules().has(QStringLiteral("sendmail")) && bool(shellServices().openModule));
}

void Tmemlist_base::searchButtonClick()
{
    // Errors, including a refusal from searchQuery, are shown to the operator. done is what
    // reportFailures returns for this attempt.
    const bool done = reportFailures(this, [&] {
        const BoundQuery q = searchQuery();
        Query1->open(q.sql, q.values);
        Query1->first();
    });
    // Once set, the flag stays set, so a failed search after a successful one leaves the hand-off
    // buttons enabled.
    m_searched = m_searched || done;
    CheckBtnState();
}

void Tmemlist_base::deleteButtonClick()
{
    // Only the list loses the row; nothing is ever written back.
    if (Query1->isOpen() && !Query1->isEmpty())
        Query1->deleteRecord();
    // Refreshes the buttons, which turns delete off after the last row is gone.
    CheckBtnState();
}

void Tmemlist_base::excelButtonClick()
{
    TfrmColorDBGrid::exportXlsx(this, TfrmColorDBGrid1->DBGrid1);
}

QString Tmemlist_base::textAt(int row, const char *field) const
{
    const int f = Query1->fieldIndex(QLatin1String(field));
    // A column the result does not have reads as an empty string, which lets shared code ask for
    // columns only one window has.
    return f < 0 ? QString() : Query1->valueAt(row, f).toString().trimmed();
}

QList<HandoffEntry> Tmemlist_base::handoffEntries() const
{
    QList<HandoffEntry> out;
    // The mobile number is read from cus_tel2. The third field of each entry is left empty.
    for (int r = 0; r < Query1->recordCount(); ++r)
        if (const QString mobile = textAt(r, "cus_tel2"); !mobile.isEmpty())
            out << HandoffEntry{handoffName(r), mobile, QString()};
    return out;
}

QStringList Tmemlist_base::listedMembers() const
{
    // The phone-visit list names its members in the joined column.
    const char *field = Query1->fieldIndex(QStringLiteral("cus_no1")) >= 0 ? "cus_no1" : "cus_no";
    QStringList out;
    QSet<QString> seen;
    // The first time a number appears decides its place; empty numbers are skipped. For example,
    // rows A, B, A, "" give A, B.
    for (int r = 0; r < Query1->recordCount(); ++r)
        if (const QString no = textAt(r, field); !no.isEmpty() && !seen.contains(no)) {
            seen.insert(no);
            out << no;
        }
    return out;
}

void Tmemlist_base::mailButtonClick()
{
    MailDraft draft;
    // Every listed member goes into the draft with an empty second field.
    for (const QString &no : listedMembers())
        draft.members << MailHandoffEntry{no, {}};
    // The draft is handed over before the mail window is opened.
    MailHandoff::instance().hand(draft);
    openDocumentModule(this, QStringLiteral("發送電子報"), QStringLiteral("sendmail"), QStringLiteral("B07"),
                       QString());
}

void Tmemlist_base::smsButtonClick()
{
    const QString folder = programFolder();
    const QString path = QDir(folder).filePath(QLatin1String(kHandoffFile));
    QString error;
    // When the file cannot be written, the error is shown and the SMS program is not started.
    if (!writeHandoff(path, handoffEntries(), &error)) {
        dialogs().message(this, QString(), error, MsgIcon::Error);
        return;
    }
    if (!startProgram(folder, QStringLiteral("smsquill")))
        dialogs().message(this, QString(),
                          QStringLiteral("無法啟動簡訊程式 %1")
                              .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("smsquill")))),
                          MsgIcon::Error);
}

void Tmemlist_base::showCalendar(QWidget *anchor, std::function<void(const QDate &)> picked)
{
    // Created once and reused. As a popup it closes when the operator clicks elsewhere, and then
    // no handler runs.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setAccessibleName(QStringLiteral("日曆"));
        // activated fires on a double-click or Enter. The calendar hides first and then calls the
        // handler of the last showCalendar call.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &date) {
            m_calendar->hide();
            if (m_picked)
                m_picked(date);
        });
    }
    m_picked = std::move(picked);
    // Opens just below the anchor's bottom-left corner, in screen coordinates.
    m_calendar->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    m_calendar->show();
}

void Tmemlist_base::resizeEvent(QResizeEvent *event)
{
    Tbase::resizeEvent(event);
    // Up to 1050 pixels wide, the grid keeps 940; wider windows give it the width minus 80. For
    // example, 1200 gives 1120.
    const int w = width() <= 1050 ? 940 : width() - 80;
    const int panelHeight = m_panel->sizeHint().height();
    // The panel is never narrower than its own size hint, so its boxes are not squeezed.
    m_panel->setGeometry(0, 0, std::max(w + kLeft, m_panel->sizeHint().width()), panelHeight);
    const int top = panelHeight + 4;
    // Below the list stay 70 pixels of the window.
    const int bodyTop = body->mapTo(this, QPoint(0, 0)).y();
    // The height is kept to at least 80. For example, a window 600 high with the body at 40 and a
    // 120-pixel panel gives top 124 and height 600 − 40 − 124 − 70 = 366.
    TfrmColorDBGrid1->setGeometry(kLeft, top, w, std::max(height() - bodyTop - top - 70, 80));
}

} // namespace orl
