/*
 * Builds a modal dialog on the Tsbase lookup base. It hides the base's grid and search and puts
 * two tabs in their place: an editable list of the current company's phrases, filtered by the
 * group typed or picked in the combo box, and a month calendar. Choosing a phrase or a date stores
 * it, copies it to the clipboard and accepts the dialog. registerPhrasePicker hands this out
 * through shellServices().pickPhrase. New phrase rows are filled by field defaults, and blank rows
 * are removed whenever the dataset returns to browse state.
 */
#include "tuwordf.h"

#include "core/categoryrules.h"
#include "core/datamodule.h"
#include "core/session.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orl {

namespace {

// The group drop-down: its list is read again each time it opens.
class GroupComboBox : public QComboBox
{
public:
    // Keeps the callback that showPopup runs before every opening of the list.
    GroupComboBox(QWidget *parent, std::function<void()> beforePopup)
        : QComboBox(parent)
        , m_beforePopup(std::move(beforePopup))
    {
    }
    void showPopup() override
    {
        // The callback runs first so that the popup shows the groups as just reloaded, not the
        // list from the last opening.
        m_beforePopup();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforePopup;
};

// Called twice, for the base and for the phrase grid's columns, so both use the same two catlog
// columns and widths.
LookupSpec phraseSpec()
{
    LookupSpec s;
    s.name = QStringLiteral("Tuwordf");
    s.caption = QStringLiteral("常用詞庫");
    s.from = QStringLiteral("catlog");
    s.companyColumn = QStringLiteral("comp");
    s.columns = {{QStringLiteral("cat_log"), QStringLiteral("類別"), 93},
                 {QStringLiteral("cat_name"), QStringLiteral("內容"), 215}};
    s.leave = LeaveMode::Close;
    return s;
}

// Read on every call, so a field default gives the session's company at the moment a row is
// inserted.
QString currentCompany()
{
    return session().company;
}

} // namespace

Tuwordf::Tuwordf(QWidget *parent)
    : Tsbase(phraseSpec(), parent)
{
    // Setting the flags can already call eventFilter, before phraseGrid exists, which is why
    // eventFilter tests phraseGrid for null.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    // The base's list and search give way to the two tabs.
    TfrmColorDBGrid1->hide();
    Edit1->hide();
    BitBtn2->hide();

    catQuery = new Dataset(TDataModule1::CUSConnection1(), QStringLiteral("catlog"), this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("常用詞庫"));
    // The tab widget takes the hidden grid's place in the base's layout; the grid itself stays a
    // hidden child.
    layout()->replaceWidget(TfrmColorDBGrid1, PageControl1);

    auto *phrases = new QWidget;
    auto *v = new QVBoxLayout(phrases);
    auto *bar = new QHBoxLayout;
    // Every opening of the list reloads the groups through ComboBox1DropDown.
    ComboBox1 = new GroupComboBox(phrases, [this] { ComboBox1DropDown(); });
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("類別"));
    // Editable so a new group name can be typed; the cat_log default below gives new phrases
    // whatever text the box holds.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(150);
    sbpost = namedButton(QStringLiteral("sbpost"), QStringLiteral("存檔"), phrases);
    sbpost->setToolTip(QStringLiteral("ALT+S"));
    sbpost->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
    sbdelete = namedButton(QStringLiteral("sbdelete"), QStringLiteral("刪除"), phrases);
    sbdelete->setToolTip(QStringLiteral("ALT+D"));
    sbdelete->setShortcut(QKeySequence(QStringLiteral("Alt+D")));
    bar->addWidget(ComboBox1);
    bar->addWidget(sbpost);
    bar->addWidget(sbdelete);
    bar->addStretch(1);
    v->addLayout(bar);
    auto *hint = new QLabel(QStringLiteral("點兩下可以快速複製選取"), phrases);
    hint->setObjectName(QStringLiteral("Label2"));
    v->addWidget(hint);
    phraseGrid = new TfrmColorDBGrid(phrases);
    phraseGrid->setObjectName(QStringLiteral("TfrmColorDBGrid2"));
    phraseGrid->setAccessibleName(QStringLiteral("常用詞"));
    phraseGrid->setToolTip(QStringLiteral("按 Insert 或在最後一列按 ↓ 新增一列"));
    v->addWidget(phraseGrid, 1);
    Button2 = namedButton(QStringLiteral("Button2"), QStringLiteral("選取複製"), phrases);
    Button2->setAccessibleName(QStringLiteral("選取複製常用詞"));
    v->addWidget(Button2, 0, Qt::AlignRight);
    PageControl1->addTab(phrases, QStringLiteral("常用詞庫"));

    auto *calendar = new QWidget;
    auto *cv = new QVBoxLayout(calendar);
    MonthCalendar1 = new QCalendarWidget(calendar);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setAccessibleName(QStringLiteral("月曆"));
    cv->addWidget(MonthCalendar1);
    Button1 = namedButton(QStringLiteral("Button1"), QStringLiteral("選取複製"), calendar);
    Button1->setAccessibleName(QStringLiteral("選取複製日期"));
    cv->addWidget(Button1, 0, Qt::AlignRight);
    cv->addStretch(1);
    PageControl1->addTab(calendar, QStringLiteral("月曆"));

    // With autoDefault off, Enter in the grid or the box does not press one of these buttons and
    // close the dialog.
    for (QPushButton *b : {sbpost, sbdelete, Button1, Button2})
        b->setAutoDefault(false);

    {
        // Signals are blocked so that filling the box does not run ComboBox1Change before catQuery
        // is opened. The last group is preselected; with no groups the index becomes -1 and the
        // text is empty.
        const QSignalBlocker block(ComboBox1);
        QStringList groups;
        reportFailures(this, [&] { groups = phraseGroups(catQuery->database(), currentCompany()); });
        ComboBox1->addItems(groups);
        ComboBox1->setCurrentIndex(int(groups.size()) - 1);
        ComboBox1->setEditText(groups.isEmpty() ? QString() : groups.last());
    }
    // This first query filters by company and kind only, so every phrase of the company shows
    // until the group text changes, although the box already shows the last group.
    openReporting(this, *catQuery,
                  QStringLiteral("select * from catlog where comp = ? and cat_type = ? order by cat_name, rid"),
                  {currentCompany(), kPhraseKind});
    // A new phrase belongs to the company and to the group in the box.
    catQuery->setFieldDefault(QStringLiteral("comp"), [] { return QVariant(currentCompany()); });
    catQuery->setFieldDefault(QStringLiteral("cat_type"), [] { return QVariant(kPhraseKind); });
    catQuery->setFieldDefault(QStringLiteral("cat_log"), [this] { return QVariant(ComboBox1->currentText()); });
    // Each new row takes its sn from nextOrderNumber over catQuery at insert time.
    catQuery->setFieldDefault(QStringLiteral("sn"), [this] { return QVariant(nextOrderNumber(*catQuery)); });

    phraseGrid->setDataset(catQuery, phraseSpec().columns);
    phraseGrid->setReadOnly(false);
    // A double click chooses; typing edits.
    phraseGrid->DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                         QAbstractItemView::SelectedClicked);
    // Lets eventFilter turn Insert, and Down at the end, into addPhrase.
    phraseGrid->DBGrid1->installEventFilter(this);

    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Tuwordf::ComboBox1Change);
    connect(sbpost, &QPushButton::clicked, this, &Tuwordf::sbpostClick);
    connect(sbdelete, &QPushButton::clicked, this, &Tuwordf::sbdeleteClick);
    connect(Button2, &QPushButton::clicked, this, &Tuwordf::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Tuwordf::Button1Click);
    connect(phraseGrid->DBGrid1, &QAbstractItemView::doubleClicked, this, &Tuwordf::Button2Click);
    connect(MonthCalendar1, &QCalendarWidget::activated, this, &Tuwordf::Button1Click);
    // The blank-row drop is queued so it runs after the state change has finished, never inside
    // it.
    connect(catQuery, &Dataset::stateChanged, this, [this] {
        if (catQuery->state() == Dataset::State::Browse)
            QMetaObject::invokeMethod(this, &Tuwordf::dropBlankPhrases, Qt::QueuedConnection);
    });

    setMinimumSize(444, 525);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(444, 525);
}

void Tuwordf::ComboBox1DropDown()
{
    // Kept because clear() empties the edit text; it is put back below.
    const QString typed = ComboBox1->currentText();
    QStringList groups;
    // On a failure the message is shown and the old list stays as it was.
    if (!reportFailures(this, [&] { groups = phraseGroups(catQuery->database(), currentCompany(), true); }))
        return;
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(groups);
    // indexOf gives -1 for text that is not an existing group, so no item is selected while the
    // typed text stays in the box.
    ComboBox1->setCurrentIndex(int(groups.indexOf(typed)));
    ComboBox1->setEditText(typed);
}

void Tuwordf::ComboBox1Change()
{
    // A pending cell edit is committed before the query is reopened for the new group.
    phraseGrid->commitEdit();
    openReporting(this, *catQuery,
                  QStringLiteral("select * from catlog where comp = ? and cat_log = ? and cat_type = ?"
                                 " order by cat_name, rid"),
                  {currentCompany(), ComboBox1->currentText(), kPhraseKind});
}

void Tuwordf::dropBlankPhrases()
{
    // Checked again because the queued call may arrive after an edit has started.
    if (catQuery->state() == Dataset::State::Browse)
        dropBlankRows(*catQuery, QStringLiteral("cat_name"));
}

void Tuwordf::addPhrase()
{
    // The open cell is committed first so its text is not lost by the append; a failed append is
    // reported and stops here.
    phraseGrid->commitEdit();
    if (!reportFailures(this, [&] { catQuery->append(); }))
        return;
    // Column 1 is 內容 (cat_name), so typing goes straight into the new phrase.
    phraseGrid->DBGrid1->setCurrentIndex(phraseGrid->model()->index(catQuery->recNo(), 1));
    phraseGrid->DBGrid1->setFocus();
}

void Tuwordf::sbpostClick()
{
    phraseGrid->commitEdit();
    // Posting comes first so the current row is included in the blank check. Blank rows are
    // dropped before applyUpdates so they are never written, and refresh reloads the stored rows.
    // A throw at any step skips the rest and is reported.
    if (!reportFailures(this, [&] {
            catQuery->post();
            dropBlankRows(*catQuery, QStringLiteral("cat_name"));
            catQuery->applyUpdates();
            catQuery->refresh();
        }))
        return;
}

void Tuwordf::sbdeleteClick()
{
    phraseGrid->commitEdit();
    // The guard keeps deleteRecord from running on an empty list.
    if (!catQuery->isEmpty())
        catQuery->deleteRecord();
}

void Tuwordf::choose(const QString &text)
{
    // Stored before accept so chosenPhrase can be read after exec returns.
    m_chosen = text;
    QApplication::clipboard()->setText(text);
    accept();
}

void Tuwordf::Button2Click()
{
    phraseGrid->commitEdit();
    // An empty list gives an empty choice, which the picker turns into no result.
    choose(catQuery->isEmpty() ? QString() : catQuery->text(QStringLiteral("cat_name")));
}

void Tuwordf::Button1Click()
{
    // The date is formatted by Session::dateText.
    choose(Session::dateText(MonthCalendar1->selectedDate()));
}

bool Tuwordf::eventFilter(QObject *watched, QEvent *event)
{
    // Reached from the constructor on: setting the window flags passes the parent's style sheet on
    // to the base's controls, before the grid is made.
    if (phraseGrid && watched == phraseGrid->DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Down appends only on an empty list or at the end while browsing; during an edit it moves
        // as usual.
        const bool atEnd = catQuery->isEmpty() || (catQuery->eof() && catQuery->state() == Dataset::State::Browse);
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Down && atEnd)) {
            addPhrase();
            return true;
        }
    }
    // Every other key and event goes on to the base's filter.
    return Tsbase::eventFilter(watched, event);
}

void registerPhrasePicker()
{
    // Each call builds a new dialog on the stack and runs it modally. An empty choice, from
    // leaving or from picking a blank phrase, gives nullopt.
    shellServices().pickPhrase = [](QWidget *parent) -> std::optional<QString> {
        Tuwordf dialog(parent);
        dialog.exec();
        if (dialog.chosenPhrase().isEmpty())
            return std::nullopt;
        return dialog.chosenPhrase();
    };
}

} // namespace orl
