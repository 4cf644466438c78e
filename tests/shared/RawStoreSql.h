#pragma once
// SQL run straight on the store file of the current data root, while the engine is stopped: tests use it to
// damage a store, or to give it the shape an earlier version wrote.
#include "tessel/AppPaths.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace EngineTest {

// True when every statement ran.
// file: the store, or another file of the data root (e.g. one of the word index's).
inline bool rawSql(const QStringList& statements, const QString& file = QStringLiteral("marrow/store.db"))
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(DataPath(file));
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements)
            ok = q.exec(s) && ok;
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

// A text as an SQL string literal.
inline QString sqlText(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

}
