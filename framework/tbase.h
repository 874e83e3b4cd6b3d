#pragma once

#include "buttonstate.h"
#include "tttoolbar.h"

#include "core/session.h"

#include <QWidget>

class QKeyEvent;
class QLabel;

namespace orl {

class Dataset;

// The base of every maintenance window: toolbar, title, keyboard (Enter moves on, Home moves back,
// Alt+letter presses a toolbar button), leaving with its question, and the button rule.
class Tbase : public QWidget
{
    Q_OBJECT
public:
    explicit Tbase(QWidget *parent = nullptr);

    Tttoolbar *toolbar;
    QLabel *title;
    // Where the module lays out its controls, below the title.
    QWidget *body;

    // The rights of the module, copied from the session when the window was created.
    const RightsFlags &rights() const { return m_rights; }
    QString windowName() const { return m_windowName; }
    // The window name is also the object name the launcher finds open windows by.
    void setWindowName(const QString &name);
    // Document modules: "add" while a new document is entered, "save" once saved.
    QString mode() const { return m_mode; }
    void setMode(const QString &mode) { m_mode = mode; }

    virtual Dataset *mainDataset() const { return nullptr; }
    virtual std::vector<Dataset *> lineDatasets() const { return {}; }
    virtual std::vector<ButtonRule> buttonRules() const { return commonButtonRules(); }
    ButtonStates buttonStates() const;
    void CheckBtnState();

    // Base set-up, called by the module once its controls exist.
    void FormCreate();
    // Keyboard preview; true when the key was used.
    bool FormKeyPress(QKeyEvent *event);
    bool FormKeyDown(QKeyEvent *event);
    void FormDblClick();

    void toolbarSpeedButton1Click();
    void toolbarfavorClick();
    void dbeditclick(QWidget *box);
    // Closes the window (its frame inside the main window when it has one).
    void closeWindow();

    virtual void toolbarsbinsertClick() {}
    virtual void toolbarsbdeleteClick() {}
    virtual void toolbarsbpostClick() {}
    virtual void toolbarsbcancelClick() {}
    virtual void toolbarsbprintClick() {}
    virtual void toolbarsbpriorClick();
    virtual void toolbarsbnextClick();
    virtual void toolbarsblockClick() {}
    virtual void toolbarsbunlockClick() {}
    virtual void toolbarSpeedButton2Click() {}
    virtual void toolbarSpeedButton10Click() {}
    virtual void toolbarsbexitClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void installKeyPreview(QWidget *widget);
    void moveFocus(bool forward);

private:
    RightsFlags m_rights;
    QString m_windowName;
    QString m_mode;
};

} // namespace orl
