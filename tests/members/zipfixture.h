#pragma once

#include "core/datamodule.h"
#include "core/sqldialect.h"
#include "core/zipcodedata.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

// A postal-code database as the program creates it on its first start: "ADOConnection1" on a
// fresh SQLite file. Made once per test program and copied for each test, unless asked to be
// made anew.
class ZipDatabase
{
public:
    enum class Creation { Copied, Made };

    explicit ZipDatabase(Creation creation = Creation::Copied)
    {
        const QString file = m_dir.filePath(QStringLiteral("zipcode.db"));
        if (creation == Creation::Copied && !QFile::copy(made(), file))
            throw std::runtime_error("cannot copy the postal-code database");
        open(file);
    }
    ~ZipDatabase()
    {
        QSqlDatabase::database(QLatin1String(orl::TDataModule1::kZip), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(orl::TDataModule1::kZip));
    }
    QSqlDatabase db() const { return orl::TDataModule1::ADOConnection1(); }

private:
    static void open(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(orl::TDataModule1::kZip));
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error("cannot open the postal-code database");
        orl::prepareZipcodeDatabase(db);
    }

    // The database of the first test, kept for the others.
    static QString made()
    {
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("zipcode.db"));
        if (!QFile::exists(file)) {
            {
                open(file);
                QSqlDatabase::database(QLatin1String(orl::TDataModule1::kZip), false).close();
            }
            QSqlDatabase::removeDatabase(QLatin1String(orl::TDataModule1::kZip));
        }
        return file;
    }

    QTemporaryDir m_dir;
};
