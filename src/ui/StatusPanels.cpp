/*
 * Drives three panels of the status bar. The message panel is painted here, red for a failure and
 * black otherwise. The link state panel shows its text, with the server's address as tooltip. The
 * clock panel is refreshed on each tick of a timer. A notice starts a timer whose expiry asks the
 * session to clear it, while waits and timeouts stop that timer so their text stays. A confirmed
 * page replaces the idle link text until requestStarted runs or a report with failures arrives.
 */
#include "ui/StatusPanels.h"

#include "base/Clock.h"
#include "lang/LocaleSeparators.h"
#include "session/ClientSession.h"
#include "ui/DesignedWindow.h"
#include "ui/StatusPanelBar.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

StatusPanels::StatusPanels(ClientSession &session, const DesignedWindow &window, const Clock &clock,
                           int noticeInterval)
    : m_session(session)
    , m_clock(clock)
    , m_bar(window.require<StatusPanelBar>(u"StatusBar1"_s))
    , m_noticeTimer(window.require<QTimer>(u"Timer1"_s))
    , m_noticeInterval(noticeInterval)
{
    // The lambda captures this, which is why the destructor removes it from the bar.
    m_bar->setOwnerDrawn(MessagePanel, [this](QPainter &painter, int panel, const QRect &rect) {
        paintMessage(painter, panel, rect);
    });
    connect(window.require<QTimer>(u"Timer2"_s), &QTimer::timeout, this, &StatusPanels::tickClock);
    connect(m_noticeTimer, &QTimer::timeout, this, &StatusPanels::noticeExpired);
    connectSession();
    // Fills the link panel right away from the state held at construction, before any signal
    // arrives.
    showLinkState(m_linkState);
}

StatusPanels::~StatusPanels()
{
    // The bar outlives this object and draws the panel's text itself again.
    m_bar->setOwnerDrawn(MessagePanel, {});
}

void StatusPanels::connectSession()
{
    connect(&m_session, &ClientSession::registrationWaitChanged, this, &StatusPanels::showWait);
    connect(&m_session, &ClientSession::registrationWaitTimedOut, this,
            &StatusPanels::showWaitTimedOut);
    connect(&m_session, &ClientSession::statusNotice, this, &StatusPanels::showNotice);
    connect(&m_session, &ClientSession::statusFailure, this, &StatusPanels::setMessage);
    connect(&m_session, &ClientSession::statusCleared, this, [this] { setMessage({}); });
    connect(&m_session, &ClientSession::linkStateChanged, this, &StatusPanels::showLinkState);
    connect(&m_session, &ClientSession::transmissionReported, this, &StatusPanels::showPageSent);
}

void StatusPanels::setMessage(const QString &text)
{
    m_message = text;
    // Drawn by this bar; the panel's text is what screen readers read.
    m_bar->setPanelText(MessagePanel, text);
    m_bar->update(m_bar->panelRect(MessagePanel));
}

QColor StatusPanels::messageColor() const
{
    // Red only when the session's status kind is Failure; any other kind is drawn in black.
    return m_session.statusKind() == StatusKind::Failure ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

void StatusPanels::paintMessage(QPainter &painter, int panel, const QRect &rect) const
{
    if (panel != MessagePanel)
        return;
    // The bar's own background shows through: nothing is filled.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(messageColor());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_message);
}

void StatusPanels::showNotice(const QString &text)
{
    // Each notice restarts the timer, so the interval counts from the latest notice; on expiry the
    // session is asked to clear it rather than the panel being emptied here.
    m_noticeTimer->start(m_noticeInterval);
    setMessage(text);
}

void StatusPanels::noticeExpired()
{
    m_noticeTimer->stop();
    m_session.clearStatusNotice();
}

void StatusPanels::showWait(const QString &text)
{
    // Its end is the session's to say: it clears the panel only while the
    // wait's text is what the panel shows.
    if (text.isEmpty())
        return;
    // Stopping the timer keeps an earlier notice's expiry from cutting off the wait's text.
    m_noticeTimer->stop();
    setMessage(text);
}

void StatusPanels::showWaitTimedOut(const QString &text)
{
    m_noticeTimer->stop();
    setMessage(text);
}

void StatusPanels::requestStarted()
{
    if (m_pageSent) {
        m_pageSent = false;
        showLinkState(m_linkState);
    }
}

void StatusPanels::showPageSent(int failed)
{
    // Only a page the server took whole is confirmed; failures stand in the
    // status message panel.
    m_pageSent = failed == 0;
    showLinkState(m_linkState);
}

void StatusPanels::showLinkState(LinkState state)
{
    m_linkState = state;
    // Msg29 stays for Idle when no page was confirmed.
    const Message *text = &Messages::Msg29;
    switch (state) {
    case LinkState::Idle:
        if (m_pageSent)
            text = &Messages::Msg45;
        break;
    case LinkState::Connecting:
        text = &Messages::Msg30;
        break;
    case LinkState::Waiting:
        text = &Messages::Msg31;
        break;
    case LinkState::Unreachable:
        text = &Messages::Msg32;
        break;
    }
    m_bar->setPanelText(LinkStatePanel, m_session.langText(*text));
    const ClientIdentity server = m_session.identity();
    // With no server IP the tooltip is emptied; otherwise it reads the IP, a colon and the port.
    m_bar->setPanelToolTip(LinkStatePanel, server.serverIp.isEmpty()
                                               ? QString()
                                               : server.serverIp + u':' + server.serverPort);
}

QString StatusPanels::linkStateText() const
{
    return m_bar->panelText(LinkStatePanel);
}

QString StatusPanels::linkStateToolTip() const
{
    // The bar must have more than LinkStatePanel panels, since panelLabel returns null otherwise.
    return m_bar->panelLabel(LinkStatePanel)->toolTip();
}

QString StatusPanels::clockText() const
{
    return m_bar->panelText(ClockPanel);
}

void StatusPanels::tickClock()
{
    // Only the timer's tick sets this panel, so it keeps its previous text until the first
    // timeout.
    m_bar->setPanelText(ClockPanel, LocaleSeparators::clockText(m_clock.now()));
}
