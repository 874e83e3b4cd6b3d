#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QSqlQuery;

namespace orl {

// What a template reads from: rows of named fields. Field names compare without regard to case,
// because PostgreSQL hands column names back in lower case.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // An invalid QVariant when the row or field does not exist.
    virtual QVariant value(int row, const QString &field) const = 0;
    bool hasField(const QString &field) const;
};

// Rows held in memory: the usual binding, and the private copy of a query that label printing
// works on.
class RowListSource : public ReportSource
{
public:
    explicit RowListSource(const QStringList &fields = {});
    // Reads every row of an executed query.
    static std::shared_ptr<RowListSource> fromQuery(QSqlQuery &query);
    static std::shared_ptr<RowListSource> fromMaps(const QList<QVariantMap> &rows);

    void appendRow(const QVariantList &values);
    void appendRow(const QVariantMap &values); // missing fields stay empty
    QVariantMap rowMap(int row) const;

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;

private:
    int fieldIndex(const QString &field) const;

    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
};

// A view over a model's rows; columns are named by their horizontal header (Qt::EditRole of the
// header, else its display text). The model must outlive the report run.
class ModelSource : public ReportSource
{
public:
    explicit ModelSource(const QAbstractItemModel *model);
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override;
    QVariant value(int row, const QString &field) const override;

private:
    const QAbstractItemModel *m_model;
    QStringList m_fields;
    QHash<QString, int> m_index;
};

// Everything a window hands to a template: named datasets and named variables. A dataset can
// follow another: it is rebuilt for each row of its master (the lesson dates of the member being
// printed, the member row of the current bill).
class ReportData
{
public:
    using SourcePtr = std::shared_ptr<const ReportSource>;
    using Refill = std::function<SourcePtr(int masterRow)>;

    void addDataset(const QString &name, SourcePtr source);
    void addFollower(const QString &name, const QString &master, Refill refill);
    void setVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }
    void setVariables(const QVariantMap &values);
    // Label sheets: positions left empty before the first label (a sheet fed again after some of
    // its labels were used). Nothing at all is printed on them.
    void setBlankLabels(int count) { m_blankLabels = std::max(count, 0); }
    int blankLabels() const { return m_blankLabels; }

    SourcePtr dataset(const QString &name) const;
    bool hasDataset(const QString &name) const;
    QStringList datasetNames() const;
    const QVariantMap &variables() const { return m_variables; }
    bool hasVariable(const QString &name) const;
    QVariant variable(const QString &name) const;

    struct Follower {
        QString name;
        QString master;
        Refill refill;
    };
    const QList<Follower> &followers() const { return m_followers; }

private:
    QHash<QString, SourcePtr> m_datasets; // keyed by lower-case name
    QStringList m_names;
    QList<Follower> m_followers;
    QVariantMap m_variables;
    int m_blankLabels = 0;
};

} // namespace orl
