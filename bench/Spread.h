#pragma once

#include <QList>

// The least, middle and greatest of a benchmark's figures over its rounds.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;

    static Spread of(QList<double> values);
    // Per round, a[i] / b[i]: the ratio a drift in the machine's load moves least.
    static QList<double> ratios(const QList<double> &a, const QList<double> &b);
    // "label   min … median … max …" on one line.
    void print(const char *label, const char *unit) const;
};
