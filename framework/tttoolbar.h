/*
 * Declares the toolbar frame with all its widgets public, so a window reaches the buttons and
 * search box directly; a click on the star comes out as favorClicked.
 */
#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orl {

// The toolbar across the top of every maintenance window.
class Tttoolbar : public QFrame
{
    Q_OBJECT
public:
    explicit Tttoolbar(QWidget *parent = nullptr);

    QLabel *favor;
    QLineEdit *Edit1;
    QToolButton *SpeedButton10;
    QToolButton *sbinsert;
    QToolButton *sbdelete;
    QToolButton *sbpost;
    QToolButton *sbcancel;
    QToolButton *sbprint;
    QToolButton *sbprior;
    QToolButton *sbnext;
    QToolButton *sblock;
    QToolButton *sbunlock;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton1;
    QToolButton *sbexit;

signals:
    // Emitted on mouse release over the star label.
    void favorClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orl
