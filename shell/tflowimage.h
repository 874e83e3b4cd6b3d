#pragma once

#include "tflowimagelogic.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QTimer;

namespace orl {

class TMainForm;

// "精靈": the day's work as a picture whose steps open their modules, with the help centre,
// the favourites, re-login and exit. A child window of the main window from the start.
class Tflowimage : public QWidget
{
    Q_OBJECT
public:
    explicit Tflowimage(TMainForm *mainForm, QWidget *parent = nullptr);

    // Creates the launcher in the main window's frame, visible and centred, with the version in the
    // main caption and the bar rebuilt.
    static Tflowimage *create(TMainForm *mainForm);

    TflowimageLogic logic;

    QLabel *Image1;                         // the background
    std::map<int, QLabel *> modulePictures; // by picture number
    QLabel *favorbtm;
    QLabel *Image32; // re-login
    QLabel *Image29; // exit
    QLabel *Image16; // open the help centre
    QLabel *Image17; // close the help centre
    QLabel *Image21; // data backup
    QLabel *Image22; // the discussion forum
    QLabel *Image23; // the tutorial
    QLabel *logo;
    QPushButton *homepageButton;
    QTimer *Timer1;

    // What the module pictures can do, looked up when the window is created and again when shown.
    void refreshPictures();
    bool isDimmed(int number) const;

    // Click handlers.
    void modulePictureClick(int number);
    void favorbtmClick();
    void Image32Click(); // re-login
    void Image29Click(); // exit
    void Image16Click();
    void Image17Click();
    void Image21Click();
    void Image22Click();
    void Image23Click();
    void homepageClick();
    void Timer1Timer();

    // " Ver:" and the yy.mm of the program file's date; empty without the file.
    static QString versionSuffix(const QString &programFile);

    // Starts a program by its absolute path without a shell; replaced by tests.
    std::function<bool(const QString &program)> startProgram;
    // Lets go of the one-instance lock so that the new instance can start; set by the program.
    std::function<void()> releaseInstanceLock;
    // The program file the re-login starts.
    QString programFile;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *picture(const QString &name, const QRect &place, const QString &file, const QString &tip);
    void showHighlights();
    void placeHelpItems();
    void openUrlSetting(const char *key);

    TMainForm *m_main;
    std::map<int, QPixmap> m_normal;
    std::map<int, QPixmap> m_lit;
    std::map<int, QPixmap> m_dimmed;
    std::map<QLabel *, std::pair<QPixmap, QPixmap>> m_pressable; // normal and pressed
    std::map<int, bool> m_inert;
    bool m_discussionInert = false;
};

// A picture of the program's "pic" folder.
QString picFile(const QString &name);

// A web address of the settings (homepage_url, discussion_url), only when it is http or https.
QUrl supportUrl(const char *key);

} // namespace orl
