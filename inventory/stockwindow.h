#pragma once

#include "framework/documentwindow.h"

#include "core/stockdocuments.h"

class QHBoxLayout;
class QPushButton;

namespace orl {

// The base of the stock document windows (purchases, returns, adjustments): the kind's list, the
// calendar and document lookup, the product picker and the product typed into a line, deleting a
// line, and the save and delete of core/stockdocuments. The window lays out its header and adds
// what its kind has beyond lines of products.
class StockWindow : public DocumentWindow
{
    Q_OBJECT
public:
    StockWindow(DocumentSpec definition, const StockKind &kind, QWidget *parent, const ModuleContext &context);

    const StockKind &kind() const { return m_kind; }

    QPushButton *pickButton; // 選取產品
    QPushButton *dropButton; // 刪除產品

    std::vector<ButtonRule> buttonRules() const override;

    // "日期": the calendar over the document's date; a picked day renumbers the document.
    void dateButtonClick();
    // "選取產品" and the product cell's "…": the product picker, and what it handed back.
    void pickButtonClick();
    void productsPicked(const Tsbase &lookup);
    // "刪除產品": the current line goes.
    void dropButtonClick();

protected:
    // What a stock window of this kind shows and reads: list, lines, document lookup.
    static DocumentSpec stockSpec(DocumentSpec s, const StockKind &kind);
    // The row of buttons above the grid, with the base's two.
    QHBoxLayout *lineButtons();

    void setDefaults() override;
    bool saveDocument() override;
    void deleteDocument() override;
    QString deleteRefusal() override;
    void linesReloaded() override;
    void updateControls() override;
    void newDocument() override;

    // Lines and the header may be changed (not a settled document, and the save right or a new one).
    virtual bool linesEditable() const;
    // The current line's product was set (typed or picked): its values, or the line goes when the
    // product is unknown. Returns false when it went.
    virtual bool productSet(const QVariantMap &product);
    // A line's figures other than its product changed.
    virtual void figuresChanged(const LineFigures &was) { Q_UNUSED(was) }
    // The totals follow the lines (priced kinds).
    virtual void linesChanged() {}
    // Guards the line handler while the window itself changes lines.
    bool m_filling = false;

private:
    void lineChanged(int row);
    void remember();

    const StockKind &m_kind;
    QHBoxLayout *m_lineButtons = nullptr;
    QString m_lineProduct;
    LineFigures m_lineFigures;
};

} // namespace orl
