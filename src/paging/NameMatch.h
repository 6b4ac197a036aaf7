#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a name typed on a command line finds its entry in a stored list: an
// exact match first, else the one entry that matches without regard to
// letter case. Anything else is no match, and the nearest stored names say
// what may have been meant.
namespace NameMatch {

struct Result {
    std::optional<QString> match;
    QStringList nearest; // when there is no match, at most a few, closest first
};

Result find(const QString &name, const QStringList &stored);

// Edit distance of two names, letter case ignored.
qsizetype distance(const QString &left, const QString &right);

} // namespace NameMatch
