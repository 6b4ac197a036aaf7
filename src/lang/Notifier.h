#pragma once

#include "lang/Messages.h"

#include <QString>

// How a flow below the session speaks to the operator: texts in the current
// language, and modal messages titled with the product title.
class Notifier {
public:
    virtual QString langText(const Message &message) const = 0;
    virtual void showMessage(const Message &message) = 0;
    virtual void showError(const QString &text) = 0;

protected:
    ~Notifier() = default;
};
