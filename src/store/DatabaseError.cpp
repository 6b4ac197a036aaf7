/*
 * Builds store errors from Qt SQL or SQLite failures and logs each one as debug output of the
 * store category. An error is marked busy when its primary result code reports a lock.
 */
#include "store/DatabaseError.h"

#include "store/StoreLog.h"

#include <QSqlError>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcStore, "quorvel.store", QtWarningMsg)

DatabaseError::DatabaseError(const QString &text, bool busy)
    : OperatorError(text)
    , m_busy(busy)
{
    qCDebug(lcStore).noquote() << "failed:" << text;
}

DatabaseError DatabaseError::fromSql(const QSqlError &error)
{
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    // A connection that never opened fails without a word of its own.
    const QString text = error.text().trimmed().isEmpty()
                             ? QStringLiteral("The database file is not open.")
                             : error.text();
    return fromCode(isNumber ? code : SQLITE_ERROR, text);
}

DatabaseError DatabaseError::fromCode(int code, const QString &text)
{
    // Masking keeps the primary code of an extended one: 517 & 0xFF is 5, SQLITE_BUSY.
    const int primary = code & 0xFF;
    return DatabaseError(text, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}
