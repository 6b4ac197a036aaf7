#pragma once

#include <QString>

// One recipient or group of the stored lists.
struct ListEntry {
    QString serial;
    QString name;
};
