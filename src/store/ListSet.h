#pragma once

#include "wire/WireRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one list exchange brings (p and the c that follows it): stored as one
// set, so a version is never kept with another version's lists.
struct ListSet {
    QString version;
    QList<ListRecord> recipients;
    // Present only when the server sent a group list.
    std::optional<QList<ListRecord>> groups;
    QStringList canned;
};
