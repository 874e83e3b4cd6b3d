#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace orl {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Every message box, question, input box and file dialog of the program goes through this
// service, so that tests can answer them and nothing blocks without a screen.
class DialogService
{
public:
    virtual ~DialogService() = default;

    // A message with an OK button.
    virtual void message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) = 0;
    // A Yes/No question with No preselected; true for Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) = 0;
    // An input box; empty when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt,
                                         const QString &value, bool password) = 0;
    // File dialogs; an empty string when cancelled. filter uses Qt's "Name (*.a *.b);;..." form.
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) = 0;

    static DialogService &instance();
    // Replaces the service (tests); nullptr restores the on-screen one. Does not take ownership.
    static void setInstance(DialogService *service);
};

inline DialogService &dialogs()
{
    return DialogService::instance();
}

// Title of messages that name none: the application title.
QString applicationTitle();

// The on-screen service: QMessageBox, QInputDialog and QFileDialog in Traditional Chinese.
class ScreenDialogs : public DialogService
{
public:
    void message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) override;
    bool question(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt, const QString &value,
                                 bool password) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
};

// A service that records what was shown and answers from a script, for tests. Unscripted
// questions answer No, inputs and file dialogs answer "cancelled".
class ScriptedDialogs : public DialogService
{
public:
    enum class Kind { Message, Question, Input, OpenFile, SaveFile };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
        MsgIcon icon = MsgIcon::None;
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // restores the on-screen service

    void answerYes() { m_answers.push_back(true); }
    void answerNo() { m_answers.push_back(false); }
    void answerInput(const std::optional<QString> &text) { m_answers.push_back(text); }
    void answerFile(const QString &path) { m_answers.push_back(path); }

    const std::vector<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const;
    void clear() { m_shown.clear(); }
    bool allAnswersUsed() const { return m_answers.empty(); }

    void message(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) override;
    bool question(QWidget *parent, const QString &title, const QString &text, MsgIcon icon) override;
    std::optional<QString> input(QWidget *parent, const QString &title, const QString &prompt, const QString &value,
                                 bool password) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;

private:
    using Answer = std::variant<bool, std::optional<QString>, QString>;
    template <class T> std::optional<T> take();

    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

} // namespace orl
