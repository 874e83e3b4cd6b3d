#pragma once

#include "core/datamodule.h"
#include "core/migrations.h"
#include "core/sqldialect.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <stdexcept>

// A new postal-code database as the program creates it: "ADOConnection1" on a fresh SQLite file.
class ZipDatabase
{
public:
    ZipDatabase()
    {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(orl::TDataModule1::kZip));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("zipcode.db")));
            if (!db.open())
                throw std::runtime_error("cannot open the postal-code database");
            orl::ensureSchema(db, orl::SchemaSet::Zipcode);
        }
    }
    ~ZipDatabase()
    {
        QSqlDatabase::database(QLatin1String(orl::TDataModule1::kZip), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(orl::TDataModule1::kZip));
    }
    QSqlDatabase db() const { return orl::TDataModule1::ADOConnection1(); }

    // A street row as an operator adds it through the wizard's database editor.
    void addStreet(const QString &zip, const QString &city, const QString &area, const QString &road,
                   const QString &num, const QString &eroad)
    {
        orl::exec(db(),
                  QStringLiteral("insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM, ECITY, EAREA, EROAD)"
                                 " select ?, CITY, AREA, ?, ?, ECITY, EAREA, ? from ZIPCODE"
                                 " where CITY = ? and AREA = ? and coalesce(ROAD, '') = ''"),
                  {zip, road, num, eroad, city, area});
    }

private:
    QTemporaryDir m_dir;
};
