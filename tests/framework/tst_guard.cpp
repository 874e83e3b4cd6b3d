/*
 * Checks that an exception thrown from a button's click handler ends up as a message recorded by
 * ScriptedDialogs, and the window stays up. A UserError is shown with its own text under the
 * data-error title; a std::runtime_error is shown with its what() text.
 */
#include "core/usererror.h"
#include "framework/dialogs.h"
#include "framework/reporting.h"

#include <QPushButton>
#include <QtTest>

using namespace orl;

// An exception escaping an event handler is shown and the program goes on.
class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void escapingExceptionIsShown();
};

void TestGuard::escapingExceptionIsShown()
{
    ScriptedDialogs dlg;
    QPushButton button(QStringLiteral("存檔"));
    int clicks = 0;
    // The counter makes the first click throw a UserError and every later click a runtime_error,
    // so the two clicks below meet one kind each.
    connect(&button, &QPushButton::clicked, &button, [&clicks] {
        if (++clicks == 1)
            throw UserError(QStringLiteral("「地址」最多只能輸入 50 個字"));
        throw std::runtime_error("unexpected");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(dlg.shown().size(), size_t(1));
    QCOMPARE(dlg.shown().back().title, QString("資料錯誤"));
    QCOMPARE(dlg.lastText(), QString("「地址」最多只能輸入 50 個字"));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(dlg.shown().size(), size_t(2));
    QCOMPARE(dlg.lastText(), QString("unexpected"));
    QVERIFY(button.isVisible());
}

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    TestGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guard.moc"
