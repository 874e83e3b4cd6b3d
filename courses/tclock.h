#pragma once

#include "framework/modulecontext.h"

#include "core/attendanceclock.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orl {

class ScanCatcher;

// The attendance clock: a small window of its own where members check in to a course and leave.
// Quick clocking takes a member or card number typed or scanned (a burst ending in Return, Enter or
// Tab) and answers in the window itself, never in a box that would swallow the next scan. A scan is
// taken wherever the focus is in the window, and every choice hands the focus back to the entry.
class TClock : public QWidget
{
    Q_OBJECT
public:
    explicit TClock(QWidget *parent = nullptr, const ModuleContext &context = {});

    QComboBox *ComboBox1; // courses: the code beside the name, the code kept as item data
    QComboBox *ComboBox2; // member numbers
    QLineEdit *Edit1;     // the member's name (grey)
    QLineEdit *Edit2;     // date
    QLineEdit *Edit3;     // time
    QPushButton *Button1; // 報到
    QPushButton *Button2; // 離開
    QComboBox *ComboBox3; // status of quick clocking
    QLineEdit *MaskEdit1; // quick clocking entry
    QLabel *Label1;       // the result of the last quick clocking
    QTimer *Timer1;
    ScanCatcher *scanCatcher; // a reader's burst, whatever control has the focus

    // The clock read for the boxes and the clockings; tests set a fixed time.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    QString chosenCourse() const;
    // Finds a course in the list by its code; false when it is not listed.
    bool chooseCourse(const QString &code);
    bool lastWasRefused() const { return m_refused; }

    void Timer1Timer();
    void ComboBox2Change();
    void Button1Click() { clockByButton(attendance::Direction::In); }
    void Button2Click() { clockByButton(attendance::Direction::Out); }
    // The entry's text ended by Return, Enter or Tab.
    void MaskEdit1Enter();
    // A burst caught elsewhere in the window: it is clocked as if scanned into the entry.
    void scanCatcherScanned(const QString &text, bool ended);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void fillLists();
    attendance::Reading refresh();
    void clockByButton(attendance::Direction direction);
    void showResult(const QString &text, bool refused);
    void clearResult();

    std::function<QDateTime()> m_now;
    QPixmap m_background;
    bool m_refused = false;
    bool m_centred = false;
};

} // namespace orl
