#pragma once

#include "core/linksettings.h"

#include <QWidget>
#include <atomic>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace orl {

struct TransferProgress;
struct TransferTable;

// "資料轉移": copies the program folder's database to another one (a PostgreSQL server, an
// embedded file, SQL Server) with a progress bar per table and overall, and shows each table's
// figures. The copy runs on a worker thread; "取消" rolls the target back.
class TransferWindow : public QWidget
{
    Q_OBJECT
public:
    TransferWindow(const LinkSettings &source, const QString &programFolder, QWidget *parent = nullptr);

    QComboBox *kindBox = nullptr;
    QLineEdit *hostEdit = nullptr;
    QLineEdit *portEdit = nullptr;
    QLineEdit *databaseEdit = nullptr;
    QLineEdit *userEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *folderEdit = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QProgressBar *tableBar = nullptr;
    QProgressBar *allBar = nullptr;
    QLabel *statusLabel = nullptr;
    QTableWidget *figuresGrid = nullptr;

    LinkSettings targetSettings() const;
    void startClick();
    void cancelClick();

signals:
    void finished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showProgress(const TransferProgress &p);
    void showResult(const std::vector<TransferTable> &figures, const QString &error);
    void kindChanged();

    LinkSettings m_source;
    QString m_programFolder;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
};

} // namespace orl
