/*
 * Hands each frame from the server link to a handler, but only when a route table says that frame
 * type may answer the request the link last sent. Frames that fit no route are logged and ignored,
 * and the connection is left alone. Handlers close the connection, emit the session's signals and
 * often chain the next request through SessionParts: a lists-changed notice queues a follow-up, a
 * lists frame is stored and then the canned texts are requested, and an accepted registration asks
 * for lists. Stores go through StoreRetry, and m_pendingVersion carries the list version from
 * onLists to onCanned. A DatabaseError thrown by any handler becomes a warning.
 */
#include "session/ServerAnswers.h"

#include "base/Clock.h"
#include "link/Item.h"
#include "link/ServerLink.h"
#include "registration/RegistrationFlow.h"
#include "registration/RegistrationRules.h"
#include "session/ClientSession.h"
#include "session/ReportIngest.h"
#include "session/SessionParts.h"
#include "session/StoreRetry.h"
#include "store/ClientStore.h"
#include "wire/FrameType.h"
#include "wire/ServerFrame.h"
#include "wire/ServerFrameParser.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;
namespace Parser = ServerFrameParser;

Q_DECLARE_LOGGING_CATEGORY(lcSession)

namespace {

// Gives '\0' when byteAt finds no byte at the offset, so comparisons with result and status codes
// simply fail on a short frame.
char byteChar(QByteArrayView frame, int offset)
{
    const std::optional<std::uint8_t> byte = Parser::byteAt(frame, offset);
    return byte ? static_cast<char>(*byte) : '\0';
}

} // namespace

// Per server frame: the requests it may answer and what handles it.
struct ServerAnswers::Route {
    // The server frame type this route handles.
    char type;
    std::array<char, 3> requests; // '\0' past the last
    // Member handler called with the whole frame.
    void (ServerAnswers::*handle)(const ServerFrame &);

    // A request of '\0' never matches, which keeps the '\0' padding in unused request slots from
    // answering "no request".
    bool answers(char request) const
    {
        return request != '\0' &&
               std::find(requests.begin(), requests.end(), request) != requests.end();
    }
};

ServerAnswers::ServerAnswers(SessionParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
}

// Linear search of the fixed seven-entry table, returning null for an unknown type; the table is
// static, so the returned pointer stays valid.
const ServerAnswers::Route *ServerAnswers::routeFor(char type)
{
    namespace T = FrameType;
    // The follow-up S asks whether the lists are current: a notice or the lists themselves.
    static constexpr std::array<Route, 7> routes{{
        {T::ListVersionNotice, {T::Page, T::FollowUp}, &ServerAnswers::onNotice},
        {T::TransmissionResult, {T::Page}, &ServerAnswers::onTransmissionResult},
        {T::Lists, {T::ListRequest, T::FollowUp}, &ServerAnswers::onLists},
        {T::Canned, {T::CannedRequest}, &ServerAnswers::onCanned},
        {T::Report, {T::ReportQuery}, &ServerAnswers::onReport},
        {T::RegistrationResult, {T::Registration}, &ServerAnswers::onRegistration},
        {T::CloseGrant, {T::OffLine}, &ServerAnswers::onCloseGrant},
    }};
    const auto route = std::find_if(routes.begin(), routes.end(),
                                    [type](const Route &r) { return r.type == type; });
    return route == routes.end() ? nullptr : &*route;
}

void ServerAnswers::onFrame(const ServerFrame &frame)
{
    // The request the link currently has out, which decides whether this frame is an answer at
    // all.
    const char request = m_parts.link->requestType();
    const Route *route = routeFor(frame.type);
    if (!route || !route->answers(request)) {
        qCDebug(lcSession) << "ignored: frame" << QLatin1Char(frame.type)
                           << "does not answer request" << QLatin1Char(request);
        return; // not ours to answer: the connection stays as it is
    }
    // The handler runs through its member pointer; a DatabaseError only becomes a warning, and the
    // connection stays as the handler left it.
    try {
        (this->*route->handle)(frame);
    } catch (const DatabaseError &error) {
        m_parts.showError(error.text());
    }
}

void ServerAnswers::onNotice(const ServerFrame &frame)
{
    // A missing status byte reads as '\0', so the page counts as Accepted and the connection stays
    // open.
    const char status = byteChar(frame.bytes, Parser::NoticeStatusOffset);
    const bool outOfDate =
        status == FrameType::NoticeListsChanged || status == FrameType::NoticeListsRequested;
    ClientSession &session = m_parts.session;
    Q_EMIT session.pageAnswered(outOfDate ? PageAnswer::ListsOutOfDate : PageAnswer::Accepted);
    // The server changed the lists: the exchange ends, the composition is cleared, and the queued
    // item's callback sends the follow-up S when the queue runs it.
    if (status == FrameType::NoticeListsChanged) {
        m_parts.closeConnection();
        Q_EMIT session.compositionCleared(true);
        // The queue entry's text is not part of the frame.
        m_parts.queue.append(Item{u"Item1"_s, 123, m_parts.clock.tickCount(),
                                  [this](const QString &) { m_parts.sendFollowUp(); }});
        m_parts.showStatusNotice(m_parts.langText(Messages::Msg05));
    } else if (status == FrameType::NoticeListsRequested) {
        // Recorded as server-asked so that storeCanned later shows Msg04; the lists request still
        // passes the chain limiter.
        m_parts.state.ListUpdateMode = ListUpdateMode::Server;
        m_parts.sendChained(FrameType::ListRequest);
    }
}

void ServerAnswers::onLists(const ServerFrame &frame)
{
    // The connection is dropped and the composition cleared before parsing, so a malformed lists
    // frame still ends the exchange, but nothing is stored.
    m_parts.closeConnection();
    Q_EMIT m_parts.session.compositionCleared(false);
    const Parser::ListsFrame lists = Parser::parseLists(frame.bytes);
    if (lists.malformed)
        return;
    // The lists go in now and C asks for the canned texts with the version
    // they came with; that version is stored only with those texts, so it
    // still means the whole set is there. Stored now, or later while another
    // program holds the file locked: then C goes only if nothing else has
    // been sent meanwhile, as it would drop that request's connection.
    const std::uint64_t sentBefore = m_parts.requestsSent;
    m_parts.storeRetry->run(
        [this, lists, sentBefore] {
            // Cleared first, so if replaceLists throws, a canned-texts answer cannot complete a
            // set with an older version.
            m_pendingVersion.reset();
            m_parts.store->replaceLists(lists.recipients, lists.groups);
            m_pendingVersion = lists.version;
            if (m_parts.requestsSent == sentBefore)
                m_parts.sendChained(FrameType::CannedRequest, lists.version);
        },
        [this](const QString &text) { failListsStorage(text); });
}

// The connection is closed before parsing, as in onLists; a malformed frame is dropped and leaves
// m_pendingVersion for a later canned answer.
void ServerAnswers::onCanned(const ServerFrame &frame)
{
    m_parts.closeConnection();
    const Parser::CannedFrame canned = Parser::parseCanned(frame.bytes);
    if (canned.malformed)
        return;
    // Taken out now, so each stored version is used by one canned answer; with no pending version,
    // only the texts are replaced.
    const std::optional<QString> version = std::exchange(m_pendingVersion, std::nullopt);
    // Stored now, or later while another program holds the file locked.
    m_parts.storeRetry->run(
        [this, version, texts = canned.texts, mode = m_parts.state.ListUpdateMode] {
            storeCanned(version, texts, mode);
        },
        [this](const QString &text) { failListsStorage(text); });
}

// A store that failed even after its retries is shown as a warning and reported to the session.
void ServerAnswers::failListsStorage(const QString &text)
{
    m_parts.showError(text);
    Q_EMIT m_parts.session.listsNotStored(text);
}

void ServerAnswers::storeCanned(const std::optional<QString> &version, const QStringList &texts,
                                ListUpdateMode mode)
{
    // completeListSet stores the texts and the version together, so the version only ever stands
    // for a whole set.
    if (version)
        m_parts.store->completeListSet(texts, *version);
    else
        m_parts.store->replaceCanned(texts);
    ClientSession &session = m_parts.session;
    if (version)
        Q_EMIT session.listVersionChanged(RegistrationRules::versionLabel(*version));
    Q_EMIT session.listsStored();
    Q_EMIT session.listsChanged();
    // A sign-on's own fetch (Nobody) shows no message.
    if (mode == ListUpdateMode::Operator)
        m_parts.showMessage(Messages::Msg03);
    else if (mode == ListUpdateMode::Server)
        m_parts.showMessage(Messages::Msg04);
}

void ServerAnswers::onReport(const ServerFrame &frame)
{
    m_parts.reportIngest->onPart(frame);
}

void ServerAnswers::onCloseGrant(const ServerFrame &frame)
{
    // A grant that arrives when no close is pending is ignored, and the connection stays open.
    if (byteChar(frame.bytes, Parser::ResultOffset) != FrameType::Granted || !m_parts.closePending)
        return;
    m_parts.closeConnection();
    m_parts.state.CloseAllowed = true;
    Q_EMIT m_parts.session.closeGranted();
}

// Every known result closes the connection; an unknown or missing result byte leaves everything
// unchanged.
void ServerAnswers::onRegistration(const ServerFrame &frame)
{
    ClientSession &session = m_parts.session;
    switch (byteChar(frame.bytes, Parser::ResultOffset)) {
    case FrameType::RegistrationAccepted:
        m_parts.closeConnection();
        // A port that is not a number is stored as 0, which sends nothing later.
        m_parts.store->replaceRegistration(m_parts.registrationFlow->acceptedRegistration());
        m_parts.showMessage(Messages::Msg06);
        Q_EMIT session.registrationAccepted();
        // After registering, the window must ask the server again before closing, and the lists
        // are fetched at once.
        m_parts.state.CloseAllowed = false;
        m_parts.sendChained(FrameType::ListRequest);
        break;
    case FrameType::RegistrationRefused:
        m_parts.closeConnection();
        m_parts.showMessage(Messages::Msg07);
        Q_EMIT session.registrationRefused(RegistrationRefusal::Refused);
        break;
    case FrameType::RegistrationFull:
        m_parts.closeConnection();
        m_parts.showMessage(Messages::Msg08);
        Q_EMIT session.registrationRefused(RegistrationRefusal::Full);
        break;
    default:
        break;
    }
}

void ServerAnswers::onTransmissionResult(const ServerFrame &frame)
{
    // A missing count byte reads as 0; a failure message appears only for a non-zero count, but
    // the connection is always closed and the count reported.
    const std::uint8_t failed = Parser::byteAt(frame.bytes, Parser::FailureCountOffset).value_or(0);
    if (failed != 0)
        m_parts.showStatusFailure(u" There are "_s + QString::number(failed) +
                                  u" data transmission failed."_s);
    m_parts.closeConnection();
    Q_EMIT m_parts.session.transmissionReported(failed);
}
