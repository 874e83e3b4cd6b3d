#pragma once

#include "framework/tbase.h"

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orl {

class Dataset;
class TfrmColorDBGrid;

// "我的最愛": the operator's favourites of the current company as up to fifteen buttons that open
// a module as its menu item does, or an external program; the edit panel changes the list.
class Tfavor : public Tbase
{
    Q_OBJECT
public:
    explicit Tfavor(QWidget *parent = nullptr, const ModuleContext &context = {});
    ~Tfavor() override;

    QLabel *bgImage;
    QLabel *exitImage;
    QPushButton *Button1; // 編輯內容
    std::array<QLabel *, 15> btImage{};
    std::array<QLabel *, 15> bt_label{};

    QFrame *Panel1;
    TfrmColorDBGrid *TfrmColorDBGrid1;
    Dataset *favorQuery;
    QComboBox *ComboBox1; // an external program or a module of the menu
    QLineEdit *Edit1;     // caption
    QLineEdit *Edit2;     // program path
    QPushButton *Button7; // 選取
    QPushButton *sbinsert;
    QPushButton *sbdelete;
    QPushButton *sbpost;
    QPushButton *BitBtn1; // 離開

    // Reads the operator's favourites into the buttons.
    void loadButtons();
    void btLabelClick(int sn);
    void Button1Click();
    void Button7Click();
    void sbinsertClick();
    void sbdeleteClick();
    // False when the save was refused (the changes stay held).
    bool sbpostClick();
    void BitBtn1Click();

    // Starts an external program directly, without a shell; replaced by tests.
    std::function<bool(const QString &program)> startProgram;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fillModuleChoice();
    void moduleChoiceChanged(int index);
    void openOutPath(const QString &path);
    bool m_framed = false;
};

// The handler of every toolbar's favourites star: adds the module of that window and says how it went.
void addFavourite(QWidget *parent, const QString &windowName);
// Sets the handler, so that the star appears on the toolbars.
void registerFavouritesHandler();

} // namespace orl
