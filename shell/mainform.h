#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <map>

class QAction;
class QMdiArea;
class QMenu;
class QSettings;

namespace orl {

class ModuleLauncher;
class TDataModule1;
struct MenuItemDef;

// The main window: the frame of the module windows, the main menu, the background picture and
// the bar of one button per open module window.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the window and the menu for the program folder of the data module; the login
    // follows with FormCreate().
    explicit TMainForm(TDataModule1 *dataModule, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Shows the login and prepares the session; false when the operator left the login.
    bool FormCreate(QSettings &registry);
    void setCaption();
    // After the database was switched: the login again, on the new database; leaving it ends
    // the program.
    void loginAgain();

    // Clicks the item of that name among the menu's items and their submenus; false when there is none.
    static bool SearchMenuItemByName(const QList<QAction *> &items, const QString &name);
    bool SearchMenuItemByName(const QString &name);

    // Enables the items of the modules registered so far.
    void refreshMenuStates();

    // The close sequence: the leaving question, the temporary files and the backup question.
    // False when the operator chose to stay.
    bool FormCloseQuery();
    // Starts the backup program beside KAVRO after closing the database connections.
    bool startBackup();
    bool mayChangeDatabase(); // no window open, and the company-settings save right (A01)

    void N36Click(); // 資料&備份
    void N37Click(); // 資料&連結
    void N70Click(); // 資料轉&移
    void N67Click(); // &更換背景
    void N5Click();  // &手冊
    QString manualPath() const;
    void HelpAboutItemClick();
    // Ends the program without the leaving question.
    void endProgram();

    QAction *action(const QString &name) const;
    QMdiArea *mdiArea() const { return m_area; }
    ModuleLauncher *launcher() const { return m_launcher; }
    const QPixmap &backgroundPicture() const { return m_background; }

    // Starts a program of the program folder without waiting; replaced by tests.
    std::function<bool(const QString &program)> startProgram;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void menuItemClick(const MenuItemDef &item);
    void openSupportPage(const char *key);
    void loadPictures();
    void loadBackground();

    TDataModule1 *m_dm;
    QMdiArea *m_area = nullptr;
    QWidget *m_bar = nullptr;
    ModuleLauncher *m_launcher = nullptr;
    std::map<QString, QAction *> m_actions;
    QImage m_picture;
    QImage m_secondPicture;
    QPixmap m_background;
    bool m_ending = false;
    QSettings *m_registry = nullptr; // the login's, from FormCreate
};

} // namespace orl
