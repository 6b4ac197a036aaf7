#pragma once

#include "base/OperatorError.h"

class QSqlError;

// A statement the engine refused, or a database file that cannot be used.
// Each one is logged under "quorvel.store" (silent by default). A refusal
// because another program holds the file locked is busy: worth a retry.
class DatabaseError final : public OperatorError {
public:
    explicit DatabaseError(const QString &text, bool busy = false);
    // The engine's own error, busy when it says the file is locked.
    static DatabaseError fromSql(const QSqlError &error);
    // The same from an SQLite result code and its text.
    static DatabaseError fromCode(int code, const QString &text);

    bool isBusy() const { return m_busy; }

private:
    bool m_busy;
};
