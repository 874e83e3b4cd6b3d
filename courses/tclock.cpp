/*
 * Runs a standalone clock-in window. A member picks a course, then clocks in or out in one of two
 * ways: with the buttons, for a number chosen in the member list, or by scanning or typing into
 * the masked quick box under a chosen status. The constructor loads the background, builds the
 * controls, fills the course and member lists and starts a half-second timer that keeps the date
 * and time boxes current through refresh. Both paths take their reading from refresh, so the time
 * stored is the one on screen, and pass it with the course code to attendance::clockMember. Button
 * results show in message boxes; quick results show in Label1, coloured by whether they were
 * refused.
 */
#include "tclock.h"

#include "clockscan.h"

#include "framework/dialogs.h"
#include "framework/reporting.h"
#include "framework/uifonts.h"

#include "core/datamodule.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/usererror.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QTimer>

namespace orl {

namespace {

// Used as the window title, the accessible name and the caption of every message box.
const QString kTitle = QStringLiteral("打卡");

// The entry shows every character as "*".
class StarStyle : public QProxyStyle
{
public:
    // Only the password character is overridden; every other hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A list that hands the focus on once its pop-up closes: the next card goes to the entry, whatever
// was chosen last. Keys typed into the closed list (its search) keep it in the focus.
class ChoiceList : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> afterPopup;

    // The callback runs after the base has closed the pop-up, whether or not the choice changed.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (afterPopup)
            afterPopup();
    }
};

// Bold size-11 caption for one row of the grid layout.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(uiFont(11, true));
    return l;
}

} // namespace

// The context is not used; the window works from session() and the shared connection, as a
// top-level window with a fixed-size hint.
TClock::TClock(QWidget *parent, const ModuleContext &)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
    , m_now([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("clock"));
    setWindowTitle(kTitle);
    setAccessibleName(kTitle);
    // A missing picture leaves m_background null, and paintEvent then fills a plain colour
    // instead.
    m_background.load(QDir(session().programFolder).filePath(QStringLiteral("pic/clock.png")));
    buildLayout();
    setFixedSize(560, 400);
    // Must follow buildLayout, which creates the two lists this fills.
    fillLists();
    // The first refresh shows the date and time before the timer's first tick 500 ms later.
    refresh();
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TClock::Timer1Timer);
    Timer1->start();
}

void TClock::buildLayout()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(28, 24, 28, 20);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const auto named = [](QWidget *w, const char *object, const QString &accessible) {
        w->setObjectName(QLatin1String(object));
        w->setAccessibleName(accessible);
        w->setFont(uiFont(11));
    };

    auto *courses = new ChoiceList(this);
    ComboBox1 = courses;
    named(ComboBox1, "ComboBox1", QStringLiteral("課程"));
    grid->addWidget(caption(QStringLiteral("課程"), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 3);

    ComboBox2 = new QComboBox(this);
    named(ComboBox2, "ComboBox2", QStringLiteral("會員編號"));
    // Editable so a number can be typed; NoInsert keeps typed numbers out of the list.
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(this);
    named(Edit1, "Edit1", QStringLiteral("會員名稱"));
    Edit1->setReadOnly(true);
    // The name box is filled only by ComboBox2Change and kept out of the focus chain.
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #d4d4d4; color: #202020; }"));
    grid->addWidget(caption(QStringLiteral("會員編號"), this), 1, 0);
    grid->addWidget(ComboBox2, 1, 1);
    grid->addWidget(Edit1, 1, 2, 1, 2);

    Edit2 = new QLineEdit(this);
    named(Edit2, "Edit2", QStringLiteral("日期"));
    Edit3 = new QLineEdit(this);
    named(Edit3, "Edit3", QStringLiteral("時間"));
    for (QLineEdit *e : {Edit2, Edit3}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignCenter);
        e->setFont(uiFont(14, true));
    }
    grid->addWidget(caption(QStringLiteral("日期"), this), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(caption(QStringLiteral("時間"), this), 2, 2);
    grid->addWidget(Edit3, 2, 3);

    Button1 = new QPushButton(QStringLiteral("報到"), this);
    named(Button1, "Button1", QStringLiteral("報到"));
    Button2 = new QPushButton(QStringLiteral("離開"), this);
    named(Button2, "Button2", QStringLiteral("離開"));
    for (QPushButton *b : {Button1, Button2}) {
        b->setFont(uiFont(13, true));
        b->setMinimumHeight(38);
    }
    grid->addWidget(Button1, 3, 1);
    grid->addWidget(Button2, 3, 2, 1, 2);

    auto *quick = new QLabel(QStringLiteral("快速打卡"), this);
    quick->setFont(uiFont(11, true));
    auto *status = new ChoiceList(this);
    ComboBox3 = status;
    named(ComboBox3, "ComboBox3", QStringLiteral("狀態"));
    // The first item is empty, and MaskEdit1Enter refuses every number while it is chosen.
    ComboBox3->addItems({QString(), QStringLiteral("報到"), QStringLiteral("離開")});
    MaskEdit1 = new QLineEdit(this);
    named(MaskEdit1, "MaskEdit1", QStringLiteral("快速打卡編號"));
    // Password echo keeps input methods off, so a scanner's digits reach the box as typed.
    MaskEdit1->setEchoMode(QLineEdit::Password);
    // StarStyle then shows each character as "*" in place of the platform's echo character.
    MaskEdit1->setStyle(new StarStyle);
    // The window filters this box's keys, so Return, Enter and Tab clock instead of doing their
    // usual work.
    MaskEdit1->installEventFilter(this);
    grid->addWidget(quick, 4, 0);
    grid->addWidget(ComboBox3, 4, 1);
    grid->addWidget(MaskEdit1, 4, 2, 1, 2);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("打卡結果"));
    Label1->setFont(uiFont(16, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(64);
    Label1->setAutoFillBackground(true);
    grid->addWidget(Label1, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);

    connect(Button1, &QPushButton::clicked, this, &TClock::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TClock::Button2Click);
    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TClock::ComboBox2Change);
    // After either list's pop-up closes, the focus goes back to the quick box.
    for (ChoiceList *c : {courses, status})
        c->afterPopup = [this] { MaskEdit1->setFocus(); };
    // The first character of a new hand-typed number clears the last result; textEdited fires only
    // for user edits, not for setText.
    connect(MaskEdit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.size() == 1)
            clearResult();
    });
    // ScanCatcher watches the quick box: the start of a burst clears the last result, and scanned
    // passes on the text and whether the burst ended.
    scanCatcher = new ScanCatcher(this, MaskEdit1);
    connect(scanCatcher, &ScanCatcher::burstStarted, this, &TClock::clearResult);
    connect(scanCatcher, &ScanCatcher::scanned, this, &TClock::scanCatcherScanned);
}

void TClock::fillLists()
{
    reportFailures(this, [&] {
        const QSqlDatabase db = TDataModule1::CUSConnection1();
        // Courses and activities not finished, in stored order; the code tells same-named ones apart.
        ComboBox1->addItem(QString());
        QSqlQuery courses = exec(db,
                                 QStringLiteral("select class_no, class_name from class_m where comp = ? and "
                                                "coalesce(class_state, '') <> ? order by rid"),
                                 {session().company, QStringLiteral("是")});
        while (courses.next())
            ComboBox1->addItem(QStringLiteral("%1  %2").arg(courses.value(0).toString(), courses.value(1).toString()),
                               courses.value(0));
        QStringList numbers;
        QSqlQuery members =
            exec(db, QStringLiteral("select cus_no from custom where comp = ? order by cus_no"), {session().company});
        while (members.next())
            numbers << members.value(0).toString();
        ComboBox2->setModel(new QStringListModel(numbers, ComboBox2));
        // Index -1 with empty edit text starts with no member chosen.
        ComboBox2->setCurrentIndex(-1);
        ComboBox2->setEditText(QString());
    });
}

QString TClock::chosenCourse() const
{
    // Reads the item's data, not its text; the empty first item yields an empty code.
    return ComboBox1->currentData().toString().trimmed();
}

bool TClock::chooseCourse(const QString &code)
{
    // Matches the stored code exactly; a code not in the list leaves the selection unchanged and
    // returns false.
    const int i = ComboBox1->findData(code);
    if (i < 0)
        return false;
    ComboBox1->setCurrentIndex(i);
    return true;
}

attendance::Reading TClock::refresh()
{
    // One reading feeds both boxes and the caller, so the date and time shown match what is
    // clocked.
    const attendance::Reading now = attendance::readingOf(m_now());
    Edit2->setText(now.date);
    Edit3->setText(now.time);
    return now;
}

void TClock::Timer1Timer()
{
    refresh();
}

void TClock::ComboBox2Change()
{
    const QString number = ComboBox2->currentText().trimmed();
    QString name;
    // An empty number skips the database and clears the name; a failed lookup is reported and also
    // leaves the name empty.
    if (!number.isEmpty())
        reportFailures(this, [&] {
            name = scalar(TDataModule1::CUSConnection1(),
                          QStringLiteral("select cus_name from custom where comp = ? and cus_no = ?"),
                          {session().company, number})
                       .toString();
        });
    Edit1->setText(name);
}

void TClock::clockByButton(attendance::Direction direction)
{
    // The focus the message box gives back when it closes: the next card goes to the entry.
    MaskEdit1->setFocus();
    // The reading is taken before the checks, so the boxes are current when any message shows.
    const attendance::Reading now = refresh();
    if (chosenCourse().isEmpty()) {
        dialogs().message(this, kTitle, QStringLiteral("請選擇課程！"), MsgIcon::Information);
        return;
    }
    const QString member = ComboBox2->currentText().trimmed();
    if (member.isEmpty()) {
        dialogs().message(this, kTitle, QStringLiteral("請選擇員工編號！"), MsgIcon::Information);
        return;
    }
    // clockMember's result, with the name from Edit1, becomes the message; any failure goes to
    // reportFailures instead.
    reportFailures(this, [&] {
        const attendance::Stored stored = attendance::clockMember(TDataModule1::CUSConnection1(), session().company,
                                                                  member, chosenCourse(), now, direction);
        dialogs().message(this, kTitle, attendance::clockMessage(Edit1->text(), direction, stored),
                          MsgIcon::Information);
    });
}

void TClock::MaskEdit1Enter()
{
    // The text is normalised and the box cleared at once, so a refused or unknown number never
    // stays for the next scan.
    const QString typed = attendance::normaliseScan(MaskEdit1->text());
    MaskEdit1->clear();
    MaskEdit1->setFocus();
    const attendance::Reading now = refresh();
    const QString status = ComboBox3->currentText();
    // Checks run in this order: status, then empty input (ignored silently), then course; a
    // missing status is refused even for empty input.
    if (status.isEmpty()) {
        showResult(QStringLiteral("請選擇狀態！"), true);
        return;
    }
    if (typed.isEmpty())
        return;
    if (chosenCourse().isEmpty()) {
        showResult(QStringLiteral("請選擇課程！"), true);
        return;
    }
    // Any status other than the check-in item counts as leaving.
    const auto direction = status == QStringLiteral("報到") ? attendance::Direction::In : attendance::Direction::Out;
    try {
        const QSqlDatabase db = TDataModule1::CUSConnection1();
        attendance::Member member;
        // findMember resolves the typed or scanned value; with no match, a number error shows and
        // attendance is not touched.
        if (!attendance::findMember(db, session().company, typed, &member)) {
            showResult(QStringLiteral("編號錯誤！"), true);
            return;
        }
        const attendance::Stored stored =
            attendance::clockMember(db, session().company, member.number, chosenCourse(), now, direction);
        showResult(attendance::clockMessage(member.name, direction, stored), false);
    } catch (const UserError &e) {
        showResult(e.message(), true);
    } catch (const DbError &e) {
        showResult(e.message(), true);
    }
}

void TClock::scanCatcherScanned(const QString &text, bool ended)
{
    // The text goes into the box first so MaskEdit1Enter can read it; an unfinished burst only
    // fills the box.
    MaskEdit1->setText(text);
    MaskEdit1->setFocus();
    if (ended)
        MaskEdit1Enter();
}

void TClock::showResult(const QString &text, bool refused)
{
    m_refused = refused;
    Label1->setText(text);
    QPalette p = Label1->palette();
    // Red on pink for a refusal, dark green on pale green for success; a refusal also beeps.
    p.setColor(QPalette::Window, refused ? QColor(0xfd, 0xe2, 0xe2) : QColor(0xe3, 0xf4, 0xe1));
    p.setColor(QPalette::WindowText, refused ? QColor(0xb0, 0x10, 0x10) : QColor(0x1d, 0x5e, 0x20));
    Label1->setPalette(p);
    if (refused)
        QApplication::beep();
}

void TClock::clearResult()
{
    m_refused = false;
    Label1->clear();
    // A default palette restores the label's normal colours.
    Label1->setPalette(QPalette());
}

bool TClock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MaskEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Scanners end a burst with Return, keypad Enter or Tab; Tab clocks and keeps the focus here.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            MaskEdit1Enter();
            // Consuming the key stops Tab from moving the focus and Return from reaching the box.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TClock::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    else
        painter.fillRect(rect(), QColor(0xe8, 0xf0, 0xf8));
    QWidget::paintEvent(event);
}

void TClock::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres only once, and only when shown as a top-level window without a parent.
    if (m_centred || parentWidget())
        return;
    m_centred = true;
    // Centred on the main window, else on the screen.
    QRect area;
    // The last visible main window found wins; with none, the screen's available area is used.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->inherits("QMainWindow"))
            area = w->frameGeometry();
    if (area.isEmpty() && screen())
        area = screen()->availableGeometry();
    // The window's centre is moved onto the area's centre: for a 1920x1040 area at the origin,
    // centre (959, 519) less (279, 199) places it at 680, 320.
    if (!area.isEmpty())
        move(area.center() - rect().center());
}

} // namespace orl
