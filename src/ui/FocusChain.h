#pragma once

#include <QList>
#include <QWidget>

// Tab visits the controls in this order, the order in which they stand in
// the window; the creation order of a designed window is not that order.
inline void setFocusChain(const QList<QWidget *> &controls)
{
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}
