#pragma once

#include "framework/tsbase.h"

class QCalendarWidget;
class QTabWidget;

namespace orl {

// The company's stock of phrases by group, and a calendar: the chosen phrase or date is copied to
// the clipboard and handed to the box that was double-clicked. The phrase list is edited in place.
class Tuwordf : public Tsbase
{
    Q_OBJECT
public:
    explicit Tuwordf(QWidget *parent = nullptr);

    // Null until the constructor makes them: the base's event filters already run while it does.
    QTabWidget *PageControl1 = nullptr;
    Dataset *catQuery = nullptr;
    TfrmColorDBGrid *phraseGrid = nullptr;
    QPushButton *sbpost = nullptr;
    QPushButton *sbdelete = nullptr;
    QPushButton *Button2 = nullptr; // 選取複製 (phrases)
    QCalendarWidget *MonthCalendar1 = nullptr;
    QPushButton *Button1 = nullptr; // 選取複製 (calendar)

    // What the operator chose; empty after leaving with "離開".
    QString chosenPhrase() const { return m_chosen; }

    void ComboBox1DropDown();
    void ComboBox1Change();
    void sbpostClick();
    void sbdeleteClick();
    void Button2Click();
    void Button1Click();
    // Appends a phrase row (Insert, or Down on the last row).
    void addPhrase();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QString &text);
    void dropBlankPhrases();

    QString m_chosen;
};

// Registers the phrase dialog as the phrase picker of every data-bound box.
void registerPhrasePicker();

} // namespace orl
