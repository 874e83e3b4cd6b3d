/*
 * Shows the start picture in the MDI area: a fixed-size background with one tile per flow step, a
 * favourites tile, logout and exit pictures, a sliding help menu, and a homepage link. Every
 * picture is a QLabel whose mouse events reach eventFilter. Module tiles feed TflowimageLogic, and
 * showHighlights repaints them from three cached pixmaps per step. refreshPictures runs at
 * construction and on every show; it marks tiles whose module is not registered as inert and dims
 * or hides the links whose URL setting is missing. Clicks run deferred through a zero timer, and
 * the help items move on Timer1 until the logic's tick returns false.
 */
#include "tflowimage.h"

#include "flowlayout.h"
#include "launcher.h"
#include "mainform.h"

#include "core/datamodule.h"
#include "core/session.h"
#include "framework/dialogs.h"
#include "framework/moduleregistry.h"
#include "framework/uifonts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTimer>
#include <algorithm>

namespace orl {

namespace fl = flowlayout;

namespace {

// A module that isn't part of the program yet: its picture in pale grey.
QPixmap dimmed(const QPixmap &normal)
{
    QImage img = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The grey 0..255 maps onto 150..250 and the alpha onto two thirds. White becomes 250
            // with alpha 170; black becomes 150.
            const int grey = 150 + qGray(line[x]) * 100 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 3);
        }
    }
    return QPixmap::fromImage(img);
}

} // namespace

QString picFile(const QString &name)
{
    return QDir(session().programFolder).filePath(QStringLiteral("pic/") + name);
}

QUrl supportUrl(const char *key)
{
    const QUrl url(QSettings(QStringLiteral("ftxjvtaa"), QStringLiteral("kavro")).value(QLatin1String(key)).toString());
    // Only an absolute http or https URL with a host is returned. Anything else gives an empty
    // QUrl, which callers treat as "no link".
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return url;
    return QUrl();
}

Tflowimage::Tflowimage(TMainForm *mainForm, QWidget *parent)
    : QWidget(parent)
    , m_main(mainForm)
{
    setObjectName(QStringLiteral("flowimage"));
    setWindowTitle(QStringLiteral("精靈"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(fl::kWidth, fl::kHeight);
    // The running executable, used for the title's version suffix and for restarting.
    programFile = QCoreApplication::applicationFilePath();
    startProgram = [](const QString &program) { return QProcess::startDetached(program, {}); };

    // Image1 covers the whole widget and is created first, so every later label stacks above it.
    Image1 = picture(QStringLiteral("Image1"), rect(), QStringLiteral("backup.jpg"), QString());
    Image1->setAccessibleName(QStringLiteral("精靈"));

    for (const fl::Step &step : fl::kSteps) {
        // Every step in kSteps needs a FlowPicture, because p is used directly.
        const FlowPicture *p = findFlowPicture(step.number);
        const QString caption = QString::fromUtf8(step.caption);
        QLabel *label = picture(p->imageName, fl::tileRect(step.lane, step.slot),
                                QStringLiteral("dsb%1%2.png").arg(step.number).arg(QStringLiteral("01")), caption);
        m_normal[step.number] = label->pixmap();
        m_lit[step.number] = QPixmap(picFile(QStringLiteral("dsb%1%2.png").arg(step.number).arg(QStringLiteral("02"))));
        m_dimmed[step.number] = dimmed(m_normal[step.number]);
        // eventFilter reads this property to tell module tiles apart. Other labels lack it, so
        // toInt gives 0 for them.
        label->setProperty("flowNumber", step.number);
        modulePictures[step.number] = label;
    }

    favorbtm =
        picture(QStringLiteral("favorbtm"), fl::kFavourites, QStringLiteral("favor.png"), QStringLiteral("我的最愛"));
    Image32 =
        picture(QStringLiteral("Image32"), fl::kLogout, QStringLiteral("logout0.png"), QStringLiteral("重新登入"));
    Image29 = picture(QStringLiteral("Image29"), fl::kExit, QStringLiteral("exit0.png"), QStringLiteral("離開"));
    // Up and down pixmaps, swapped by eventFilter on press and release.
    m_pressable[Image32] = {Image32->pixmap(), QPixmap(picFile(QStringLiteral("logout1.png")))};
    m_pressable[Image29] = {Image29->pixmap(), QPixmap(picFile(QStringLiteral("exit1.png")))};

    // The three items share one rectangle at the help button's corner. placeHelpItems moves them
    // only sideways.
    const QRect item(fl::kHelpOpen.left(), fl::kHelpOpen.top(), fl::kHelpItemWidth, fl::kHelpItemHeight);
    Image21 = picture(QStringLiteral("Image21"), item, QStringLiteral("icon1-1.png"), QStringLiteral("執行資料備註"));
    Image22 = picture(QStringLiteral("Image22"), item, QStringLiteral("icon2-1.png"), QStringLiteral("前往線上討論區"));
    Image23 = picture(QStringLiteral("Image23"), item, QStringLiteral("icon3-1.png"), QStringLiteral("開啟新手教學"));
    Image16 = picture(QStringLiteral("Image16"), fl::kHelpOpen, QStringLiteral("icon0-1.png"),
                      QStringLiteral("開啟協助中心"));
    Image17 = picture(QStringLiteral("Image17"), fl::kHelpOpen, QStringLiteral("icon0-1.png"),
                      QStringLiteral("關閉協助中心"));
    Image17->hide();
    // The items slide out over the button.
    for (QLabel *l : {Image21, Image22, Image23}) {
        l->hide();
        l->raise();
    }

    logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(fl::kLogo);
    logo->setPixmap(QPixmap(picFile(QStringLiteral("orlenta.png")))
                        .scaled(fl::kLogo.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAccessibleName(QStringLiteral("前往本公司官網"));
    logo->setCursor(Qt::PointingHandCursor);
    logo->installEventFilter(this);
    homepageButton = new QPushButton(QStringLiteral("前往本公司官網"), this);
    homepageButton->setObjectName(QStringLiteral("homepageButton"));
    homepageButton->setAccessibleName(homepageButton->text());
    homepageButton->setFont(uiFont(11, true));
    homepageButton->setGeometry(fl::kHomepage);
    homepageButton->setCursor(Qt::PointingHandCursor);
    connect(homepageButton, &QPushButton::clicked, this, &Tflowimage::homepageClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TflowimageLogic::kTickMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &Tflowimage::Timer1Timer);

    // Inert tiles, links and the favourites tile are set before the first show, and set again on
    // every show.
    refreshPictures();
}

QLabel *Tflowimage::picture(const QString &name, const QRect &place, const QString &file, const QString &tip)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setPixmap(QPixmap(picFile(file)));
    // Mouse tracking delivers MouseMove without a button held, which drives the highlight.
    label->setMouseTracking(true);
    label->installEventFilter(this);
    // Only labels with a tip get the hand cursor, so Image1 keeps the arrow.
    if (!tip.isEmpty()) {
        label->setToolTip(tip);
        label->setAccessibleName(tip);
        label->setCursor(Qt::PointingHandCursor);
    }
    return label;
}

Tflowimage *Tflowimage::create(TMainForm *mainForm)
{
    auto *flow = new Tflowimage(mainForm);
    QMdiArea *area = mainForm->mdiArea();
    QMdiSubWindow *sub = area->addSubWindow(flow, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                      Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setObjectName(flow->objectName());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    ModuleLauncher *launcher = mainForm->launcher();
    // The queued connection runs the check after the subwindow is really gone.
    QObject::connect(sub, &QObject::destroyed, launcher, &ModuleLauncher::MainMDIspeedButtonCheck,
                     Qt::QueuedConnection);
    // The picture has one size: when the frame maximises it along with a maximised module, it
    // returns to its own size, centred.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub, area](Qt::WindowStates, Qt::WindowStates now) {
        // Only entering the maximised state counts. The correction is deferred so that the frame's
        // own maximise finishes first.
        if (!(now & Qt::WindowMaximized))
            return;
        QTimer::singleShot(0, sub, [sub, area] {
            sub->showNormal();
            sub->adjustSize();
            const QRect r = area->viewport()->rect();
            sub->move(std::max(0, r.center().x() - sub->width() / 2), std::max(0, r.center().y() - sub->height() / 2));
        });
    });
    sub->show();
    sub->adjustSize();
    // The suffix is the executable's modification year and month, two digits each, after " Ver:".
    // A missing file adds nothing.
    const QString suffix = versionSuffix(flow->programFile);
    if (!suffix.isEmpty())
        mainForm->setWindowTitle(mainForm->windowTitle() + suffix);
    area->setActiveSubWindow(sub);
    launcher->MainMDIspeedButtonCheck();
    // Centred once the frame has its final size.
    QTimer::singleShot(0, launcher, &ModuleLauncher::MainMDIspeedButtonCheck);
    return flow;
}

QString Tflowimage::versionSuffix(const QString &programFile)
{
    const QFileInfo file(programFile);
    if (!file.isFile())
        return QString();
    return QStringLiteral(" Ver:") + file.lastModified().toString(QStringLiteral("yy.MM"));
}

void Tflowimage::refreshPictures()
{
    for (const auto &[number, label] : modulePictures) {
        // A tile is inert when modules() does not hold its window, and it then shows the arrow
        // cursor.
        m_inert[number] = !modules().has(findFlowPicture(number)->windowName);
        label->setCursor(m_inert[number] ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    // With no discussion URL, the item is drawn dimmed, and Image22Click opens nothing.
    m_discussionInert = supportUrl("discussion_url").isEmpty();
    Image22->setPixmap(m_discussionInert ? dimmed(QPixmap(picFile(QStringLiteral("icon2-1.png"))))
                                         : QPixmap(picFile(QStringLiteral("icon2-1.png"))));
    const bool homepage = !supportUrl("homepage_url").isEmpty();
    homepageButton->setVisible(homepage);
    logo->setCursor(homepage ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The favourites tile appears only when the favor module is registered.
    favorbtm->setVisible(modules().has(QStringLiteral("favor")));
    showHighlights();
}

bool Tflowimage::isDimmed(int number) const
{
    const auto it = m_inert.find(number);
    // Numbers that refreshPictures never saw count as not dimmed.
    return it != m_inert.end() && it->second;
}

void Tflowimage::showHighlights()
{
    for (const auto &[number, label] : modulePictures) {
        // Dimming wins over the logic's highlight.
        if (isDimmed(number))
            label->setPixmap(m_dimmed[number]);
        else
            label->setPixmap(logic.isLit(number) ? m_lit[number] : m_normal[number]);
    }
}

void Tflowimage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshPictures();
}

bool Tflowimage::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    // Only labels are handled. A label without flowNumber gives 0, so it is never treated as a
    // module.
    if (!label)
        return QWidget::eventFilter(watched, event);
    const int number = label->property("flowNumber").toInt();
    const bool module = number > 0 && !isDimmed(number);
    switch (event->type()) {
    case QEvent::MouseMove:
        if (module) {
            logic.mouseMoveOnPicture(number);
            showHighlights();
        } else if (label == Image1) {
            // Moving over the background lets the logic clear the highlight.
            logic.mouseMoveOnBackground();
            showHighlights();
        }
        break;
    case QEvent::MouseButtonPress:
        if (module) {
            logic.mouseDownOnPicture(number);
            showHighlights();
        } else if (m_pressable.count(label)) {
            label->setPixmap(m_pressable[label].second);
        }
        break;
    case QEvent::MouseButtonRelease: {
        // The up picture returns on any release, even outside the label.
        if (m_pressable.count(label))
            label->setPixmap(m_pressable[label].first);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click counts only when the left button is released inside the label, so dragging off
        // cancels it.
        if (mouse->button() != Qt::LeftButton || !label->rect().contains(mouse->position().toPoint()))
            break;
        // The handlers may close this window or end the program: run them once the event is done.
        QPointer<QLabel> target(label);
        QTimer::singleShot(0, this, [this, target, number, module] {
            if (!target)
                return;
            // module was fixed at release time, so a refresh before the deferred call does not
            // change the branch.
            if (module)
                modulePictureClick(number);
            else if (target == favorbtm)
                favorbtmClick();
            else if (target == Image32)
                Image32Click();
            else if (target == Image29)
                Image29Click();
            else if (target == Image16)
                Image16Click();
            else if (target == Image17)
                Image17Click();
            else if (target == Image21)
                Image21Click();
            else if (target == Image22)
                Image22Click();
            else if (target == Image23)
                Image23Click();
            else if (target == logo)
                homepageClick();
        });
        break;
    }
    default:
        break;
    }
    // The event still goes on to the label afterwards.
    return QWidget::eventFilter(watched, event);
}

void Tflowimage::modulePictureClick(int number)
{
    const FlowPicture *p = findFlowPicture(number);
    if (!p)
        return;
    ModuleLauncher *launcher = m_main->launcher();
    // Clock pictures are never searched for an open window. decideOpening weighs the number of
    // open subwindows, whether this one is open and whether its module is registered.
    QMdiSubWindow *open = p->clock ? nullptr : launcher->findWindow(p->windowName);
    const FlowOpen decision = TflowimageLogic::decideOpening(*p, int(m_main->mdiArea()->subWindowList().size()),
                                                             open != nullptr, modules().has(p->windowName));
    switch (decision) {
    case FlowOpen::Inert:
        return;
    case FlowOpen::OpenClock:
        launcher->openClock();
        return;
    case FlowOpen::TooMany:
        dialogs().message(m_main, QString(), QStringLiteral("\n\r超過最大模組數!請先關閉其他模組"), MsgIcon::None);
        return;
    case FlowOpen::BringForward:
        m_main->mdiArea()->setActiveSubWindow(open);
        open->setFocus();
        launcher->MainMDIspeedButtonCheck();
        // The rebuild puts every window back to normal size: maximise after it.
        open->showMaximized();
        return;
    case FlowOpen::OpenModule:
        launcher->openModule(p->windowName, p->programCode, QString(), false, true);
        return;
    }
}

void Tflowimage::favorbtmClick()
{
    m_main->launcher()->openModule(QStringLiteral("favor"), QString(), QString(), true, false);
}

void Tflowimage::Image32Click()
{
    // Declining the question leaves everything as it was.
    if (!dialogs().question(m_main, QStringLiteral("登出確認"), QStringLiteral("確定要重新登錄嗎?"), MsgIcon::Warning))
        return;
    // The new instance must find the database free and the one-instance lock released.
    for (const char *name : {TDataModule1::kMain, TDataModule1::kZip})
        QSqlDatabase::database(QLatin1String(name), false).close();
    if (releaseInstanceLock)
        releaseInstanceLock();
    // This instance ends in both cases, because its connections are already closed and its lock
    // released.
    if (!startProgram(programFile)) {
        dialogs().message(m_main, QString(),
                          QStringLiteral("無法重新啟動 %1").arg(QDir::toNativeSeparators(programFile)), MsgIcon::Error);
        m_main->endProgram();
        return;
    }
    m_main->endProgram();
}

void Tflowimage::Image29Click()
{
    // FormCloseQuery may refuse, and then the program keeps running.
    if (m_main->FormCloseQuery())
        m_main->endProgram();
}

void Tflowimage::Image16Click()
{
    Image16->hide();
    // Image17 takes Image16's place; Timer1 then animates the items outward.
    Image17->show();
    logic.openHelp();
    placeHelpItems();
    Timer1->start();
}

void Tflowimage::Image17Click()
{
    Image17->hide();
    Image16->show();
    logic.closeHelp();
    Timer1->start();
}

void Tflowimage::Timer1Timer()
{
    // The placement is applied once more on the tick that stops the timer, so the items land in
    // their final spot.
    if (!logic.tick())
        Timer1->stop();
    placeHelpItems();
}

void Tflowimage::placeHelpItems()
{
    QLabel *items[] = {Image21, Image22, Image23};
    for (int i = 0; i < 3; ++i) {
        const TflowimageLogic::ItemPlace &place = logic.items()[size_t(i)];
        // Each item takes its left edge and visibility from the logic; y does not change.
        items[i]->move(place.left, items[i]->y());
        items[i]->setVisible(place.visible);
    }
}

void Tflowimage::Image21Click()
{
    m_main->N36Click();
}

void Tflowimage::Image22Click()
{
    openUrlSetting("discussion_url");
}

void Tflowimage::Image23Click()
{
    m_main->N5Click();
}

void Tflowimage::homepageClick()
{
    openUrlSetting("homepage_url");
}

void Tflowimage::openUrlSetting(const char *key)
{
    const QUrl url = supportUrl(key);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace orl
