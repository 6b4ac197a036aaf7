#pragma once

#include "base/Messenger.h"

#include <QList>
#include <QString>

#include <functional>

// Records every message instead of showing a box, so tests can assert on them.
class RecordingMessenger final : public Messenger {
public:
    struct Message {
        QString title;
        QString text;
    };

    void showWarning(const QString &title, const QString &text) override
    {
        messages.append({title, text});
        if (whileShown)
            whileShown();
    }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }

    QList<Message> messages;
    // Runs while a message is "shown", e.g. to take the focus as a real box does.
    std::function<void()> whileShown;
};
