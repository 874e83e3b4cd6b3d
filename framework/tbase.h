#pragma once

#include "buttonstate.h"
#include "tttoolbar.h"

#include "modulecontext.h"

#include <QWidget>

class QKeyEvent;
class QLabel;
class QMdiSubWindow;

namespace orl {

class Dataset;

// The base of every maintenance window: toolbar, title, keyboard (Enter moves on, Home moves back,
// Alt+letter presses a toolbar button), leaving with its question, and the button rule.
class Tbase : public QWidget
{
    Q_OBJECT
public:
    explicit Tbase(QWidget *parent = nullptr, const ModuleContext &context = {});

    Tttoolbar *toolbar;
    QLabel *title;
    // Where the module lays out its controls, below the title.
    QWidget *body;

    // What the launcher handed the window; the rights are its copy for the window's life.
    const ModuleContext &context() const { return m_context; }
    const RightsFlags &rights() const { return m_context.rights; }
    QString windowName() const { return m_context.windowName; }
    // The window name is also the object name the launcher finds open windows by.
    void setWindowName(const QString &name);
    // The document an open-document button asked for, handed out once.
    QString takeDocumentToOpen();
    // An open-document button asked this open window for a document: a document window moves to it.
    virtual void openHandedDocument(const QString &number) { Q_UNUSED(number) }

    // Document modules: a new document is being entered, or one was just saved.
    enum class Mode { Browse, Adding, Saved };
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    bool isAdding() const { return m_mode == Mode::Adding; }

    virtual Dataset *mainDataset() const { return nullptr; }
    virtual std::vector<Dataset *> lineDatasets() const { return {}; }
    virtual std::vector<ButtonRule> buttonRules() const { return commonButtonRules(); }
    // What the button rules look at; by default the main dataset with its lines.
    virtual ButtonContext buttonContext() const;
    ButtonStates buttonStates() const;
    // Sets the toolbar from the rules; windows extend it for controls of their own.
    virtual void CheckBtnState();
    // The main dataset or its lines are being edited or hold changes not yet saved.
    bool hasUnsavedChanges() const;
    // Before the shown record is left (moving, searching, closing): true when nothing is unsaved
    // or the operator agrees to drop it.
    bool confirmLeaving();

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
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void installKeyPreview(QWidget *widget);
    void moveFocus(bool forward);

private:
    static void fitFrame(QMdiSubWindow *frame);

    ModuleContext m_context;
    Mode m_mode = Mode::Browse;
};

} // namespace orl
