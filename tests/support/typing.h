#pragma once

#include <QLineEdit>
#include <QString>

namespace orl::test {

// Types into a box as an operator does: the box holds the text, is modified and tells textEdited.
// (QTest::keyClicks types no Chinese.)
inline void typeInto(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setModified(true);
    emit box->textEdited(text);
}

// Types and then leaves the box with Enter or Tab, which ends in editingFinished.
inline void typeAndLeave(QLineEdit *box, const QString &text)
{
    typeInto(box, text);
    emit box->editingFinished();
}

} // namespace orl::test
