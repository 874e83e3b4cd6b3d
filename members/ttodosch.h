#pragma once

#include <QDate>
#include <QDialog>
#include <QPixmap>

class QPushButton;

namespace orl {

class Dataset;
class TfrmColorDBGrid;

// Today's to-do entries of the company over a picture, shown once after the login.
class Ttodosch : public QDialog
{
    Q_OBJECT
public:
    explicit Ttodosch(QWidget *parent = nullptr, const QDate &day = QDate::currentDate());

    Dataset *schQuery;
    TfrmColorDBGrid *TfrmColorDBGrid1;
    QPushButton *Button1; // 結束
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

// Shows today's to-dos modally (the main window's hook after the login).
void showTodayTodos(QWidget *parent);

} // namespace orl
