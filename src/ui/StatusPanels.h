#pragma once

#include "session/SessionTypes.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>

class ClientSession;
class Clock;
class DesignedWindow;
class QPainter;
class QRect;
class QTimer;
class StatusPanelBar;

// The main window's status bar: the status message panel (notices that
// Timer1 clears, failures in red, the registration window's wait), the link
// state panel and the clock panel (Timer2). Each panel's text is also what
// screen readers read.
class StatusPanels final : public QObject {
    Q_OBJECT

public:
    static constexpr int MessagePanel = 1;
    static constexpr int LinkStatePanel = 2;
    static constexpr int ClockPanel = 3;

    // A notice stays `noticeInterval` milliseconds.
    StatusPanels(ClientSession &session, const DesignedWindow &window, const Clock &clock,
                 int noticeInterval);
    ~StatusPanels() override;
    Q_DISABLE_COPY_MOVE(StatusPanels)

    const QString &message() const { return m_message; }
    void setMessage(const QString &text);
    // Failure: red, otherwise black.
    QColor messageColor() const;
    // A notice that Timer1 clears.
    void showNotice(const QString &text);
    // Timer1's end: the notice goes.
    void noticeExpired();

    QString linkStateText() const;
    // The server's address, or empty when none is registered.
    QString linkStateToolTip() const;
    // A new request ends the confirmation of the last page.
    void requestStarted();
    // The panel's text again, in the language now selected.
    void showLinkStateAgain() { showLinkState(m_linkState); }

    // Empty until the clock has ticked once.
    QString clockText() const;
    void tickClock();

private:
    void connectSession();
    void paintMessage(QPainter &painter, int panel, const QRect &rect) const;
    void showWait(const QString &text);
    void showWaitTimedOut(const QString &text);
    // The one place this bar sets the session's status kind.
    void showPageSent(int failed);
    void showLinkState(LinkState state);

    ClientSession &m_session;
    const Clock &m_clock;
    StatusPanelBar *m_bar;
    QTimer *m_noticeTimer;
    const int m_noticeInterval;
    QString m_message;
    // The registration window's wait, while the message panel shows it.
    LinkState m_linkState = LinkState::Idle;
    // The last page was taken by the server with no failed transmission,
    // and no request has gone out since.
    bool m_pageSent = false;
};
