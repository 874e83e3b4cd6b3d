#pragma once

#include "datasetmodel.h"
#include "tbase.h"

#include "core/docnumber.h"

#include <QColor>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace orl {

class MonthCalendar;
class TfrmColorDBGrid;
class Tsbase;

// A header field filled from the party (member or vendor) when it is picked or typed.
struct PartyField {
    QString field;          // of the header
    QString from;           // of the party table
    bool typedOnly = false; // filled only from a typed number; a pick from the lookup clears it
};

// What is done with the lines at save, in the order shown.
struct LineRules {
    QStringList required;                               // a line with one of these empty is refused, naming the field
    std::vector<std::pair<QString, QString>> inherited; // line field <- header field
    QString numbering;                                  // a field numbered "1", "2", ...
};

// One document window: a header table with its list, the lines keyed by the header's number, how
// documents are numbered, the party copied into the header, and the save and delete.
struct DocumentSpec {
    QString windowName;
    QString title;
    DocumentKind kind = DocumentKind::Charge;
    QString headerTable;
    // The list the window moves through: rid and what navigation needs (the number, the order's
    // columns), in listOrder. Bound: the company, then listValues. The header is read by rid.
    QString listSql;
    QVariantList listValues;
    // The order of listSql, for placing a saved document in the list; empty: by number, descending.
    std::vector<std::pair<QString, bool>> listOrder; // field, descending
    QString linesTable;
    QString linesSql; // bound: the company, the header's number, then linesValues
    QVariantList linesValues;
    QString linesKey; // the line field that holds the header's number
    std::vector<GridColumn> lineColumns;
    bool linesEditable = false;
    LineRules lineRules;

    QString partyTable = QStringLiteral("custom");
    bool partyPerCompany = true;   // false: the party table is shared by the companies (vendors)
    std::vector<PartyField> party; // the first names the party's number
    QString partyUnknown = QStringLiteral("客戶不存在!");
    QColor panelColour;
    bool audit = true;    // stamped with the saving operator and shown in the strip
    bool approval = true; // approved and unlocked from the toolbar

    // The lookups of documents (toolbar search and "瀏覽") and of parties, started with a search text.
    std::function<std::unique_ptr<Tsbase>(QWidget *parent, const QString &search)> documentLookup;
    std::function<std::unique_ptr<Tsbase>(QWidget *parent, const QString &search)> partyLookup;
};

// The base of document windows: list of documents, one shown with its lines, new documents with a
// proposed number, saving header and lines in one transaction, deleting, approval, lookups and the
// party. A window adds its layout and the handlers of its own controls through the hooks.
class DocumentWindow : public Tbase
{
    Q_OBJECT
public:
    DocumentWindow(DocumentSpec definition, QWidget *parent, const ModuleContext &context);

    const DocumentSpec &definition() const { return m_definition; }
    const NumberingRule &numbering() const { return numberingRule(m_definition.kind); }
    Dataset *header() const { return m_header; }
    // The documents moved through (rid and number); the header holds the one shown.
    Dataset *list() const { return m_list; }
    Dataset *lines() const { return m_lines; }
    TfrmColorDBGrid *linesGrid() const { return m_grid; }
    MonthCalendar *calendar() const { return m_calendar; }
    // The number of the document shown.
    QString number() const;

    Dataset *mainDataset() const override { return m_header; }
    std::vector<Dataset *> lineDatasets() const override { return {m_lines}; }
    std::vector<ButtonRule> buttonRules() const override;
    ButtonContext buttonContext() const override;

    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarsbinsertClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsblockClick() override;
    void toolbarsbunlockClick() override;
    void toolbarSpeedButton2Click() override;
    void toolbarSpeedButton10Click() override;
    void toolbarEdit1KeyDown();

    // Moves to the document of this number; false when there is none (or the operator keeps the
    // unsaved one).
    bool showDocument(const QString &number);
    // Handed over while open: moves there unless something is unsaved, which the operator is told.
    void openHandedDocument(const QString &number) override;
    // "瀏覽" of the number box: the document lookup, searching for what the toolbar's box holds.
    void browseDocuments();
    void documentPicked(const Tsbase &lookup);
    // "瀏覽" of the party box, searching for what is typed in it, and what its lookup handed back.
    void browseParties();
    void partyPicked(const Tsbase &lookup);
    // The party number typed into its box: fills the party's fields, or refuses an unknown number
    // and puts the last accepted one back. True when accepted.
    bool partyTyped(const QString &typed);

protected:
    // Call at the end of the window's constructor, once its controls exist.
    void FormCreate();
    // The body's layout, with the audit strip on top when the document keeps one.
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }
    // Ends the edits of the grid, the lines and the header; false (reported) when one is refused.
    bool postEdits();
    // A party number typed and not yet checked (its box not left) is checked now; false when refused.
    bool checkTypedParty();
    // Checks the party number typed into the box when the box is left, except when it is left for its
    // "瀏覽": the typed text is that lookup's search (and is checked at save).
    void watchPartyBox(QLineEdit *box, QAbstractButton *browse);
    // Reads the list again (at its first document); the header is not read.
    void openList();
    void reloadLines();
    // The document shown changed (moved, saved, cancelled): lines, controls and buttons follow.
    void afterMove();

    // Hooks of the window.
    virtual void setDefaults() {}                  // field defaults, once the datasets know their fields
    virtual void newDocument() {}                  // values of a new document before it is numbered
    virtual QString saveRefusal() { return {}; }   // why the document can't be saved; empty: it can
    virtual QString deleteRefusal() { return {}; } // why it can't be deleted
    virtual void beforeSave() {}                   // last changes to header and lines, inside the edits
    // Writes header and lines; true when the document had to be renumbered. Throws.
    virtual bool saveDocument();
    // Deletes the document shown. Throws (a UserError when refused).
    virtual void deleteDocument();
    virtual void linesReloaded() {}
    virtual void updateControls() {} // the window's own controls follow the document shown
    virtual bool canChangeParty() const { return isAdding(); }
    virtual void partyChanged() {}

private:
    void approve(bool approved);
    // The header row of this rid, by default the list's current document (none when the list is empty).
    void readHeader(QVariant rid = {});
    // Moves the list to this number without reading the header; false when it is not listed.
    bool seekListed(const QString &number);
    // The list's entry of the header's document, added or moved to its place in the list order.
    void placeInList();
    void dropFromList(const QVariant &rid);
    void placeInList(const std::function<QVariant(const QString &)> &valueOf);
    // Adds the listed entry of this number, read on its own; false when the list holds no such document.
    bool fetchListed(const QString &number);
    void showListed();
    // The save: checks, stamp (audit, approval), hooks, one transaction, then the list again. True when
    // written.
    bool writeDocument(const std::function<void()> &stamp);
    QLineEdit *boxOf(const QString &field) const;
    void lookUpDocument(const QString &search);
    void applyLineRules();
    bool touchesPosted() const;
    void copyParty(const QVariantMap &row, bool typed);

    DocumentSpec m_definition;
    Dataset *m_list;
    Dataset *m_header;
    Dataset *m_lines;
    TfrmColorDBGrid *m_grid;
    MonthCalendar *m_calendar;
    QVBoxLayout *m_bodyLayout;
    QString m_acceptedParty;
};

} // namespace orl
