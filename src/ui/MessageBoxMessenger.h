#pragma once

#include "base/Messenger.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <utility>

class QMessageBox;
class QWidget;

// Shows each message in a warning box with one OK button. A box is modal
// for the operator, never for the program: showWarning() returns at once,
// so answers of the server, chained requests and scripts go on while the
// box waits for its OK. The boxes come one at a time, in the order they
// were said; those said before the main window is up wait for it, so the
// start is never held by a box that stands instead of the window.
class MessageBoxMessenger final : public QObject, public Messenger {
    Q_OBJECT

public:
    explicit MessageBoxMessenger(QObject *parent = nullptr);
    ~MessageBoxMessenger() override;
    Q_DISABLE_COPY_MOVE(MessageBoxMessenger)

    void showWarning(const QString &title, const QString &text) override;
    // The window the boxes stand over, once it is shown: what waited comes now.
    void showOver(QWidget *window);
    // What is still waiting for the window, taken out: for a start that
    // ends before there is a window to stand over.
    QStringList takeWaiting();
    // The box in front of the operator now, or nullptr.
    QMessageBox *currentBox() const;

private:
    void showNext();

    QPointer<QWidget> m_window;
    bool m_windowUp = false;
    QQueue<std::pair<QString, QString>> m_waiting;
    QPointer<QMessageBox> m_box;
};
