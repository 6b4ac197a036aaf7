#include "session/ReportIngest.h"

#include "session/ClientSession.h"
#include "session/SessionParts.h"
#include "store/ClientStore.h"
#include "wire/ServerFrame.h"
#include "wire/ServerFrameParser.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

namespace Parser = ServerFrameParser;

ReportIngest::ReportIngest(SessionParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
}

void ReportIngest::onPart(const ServerFrame &frame)
{
    m_awaited = false;
    const std::uint8_t code = Parser::byteAt(frame.bytes, Parser::PartCodeOffset).value_or(0);
    if (code == 0) {
        m_open = false;
        m_parts.store->clearReport();
        m_parts.closeConnection();
        end(ReportEnd::Empty);
        return;
    }
    // The reader knows the part's layout from where it cut it; the rows go
    // to the store as they lie in the frame: no copy of their texts.
    const bool last = frame.isLastPart();
    const Parser::ReportPart part = Parser::parseReportPart(
        frame.bytes, last ? Parser::ReportLayout::Last : Parser::ReportLayout::Full,
        Parser::Keep::Views);
    storePart(code, part.fields, last);
}

void ReportIngest::storePart(std::uint8_t code, const QList<ReportFields> &records, bool last)
{
    if (code == 1 && m_open) {
        // A first part inside an answer would restart it for ever: the
        // answer ends there, malformed, and keeps what came.
        m_open = false;
        m_parts.closeConnection();
        m_parts.store->finishReport();
        m_parts.showStatusFailure(m_parts.langText(Messages::Msg40).arg(m_rows));
        end(ReportEnd::Malformed);
        return;
    }
    if (code == 1 || !m_open) {
        m_rows = 0;
        m_cut = false;
    }
    const qsizetype room = m_parts.options.reportRowLimit - m_rows;
    const QList<ReportFields> kept = records.size() > room ? records.first(room) : records;
    m_open = true;
    try {
        if (code == 1)
            m_parts.store->startWireReport(kept);
        else
            m_parts.store->appendWireReport(kept);
    } catch (const DatabaseError &) {
        m_open = false;
        m_parts.closeConnection();
        throw;
    }
    m_rows += kept.size();
    Q_EMIT m_parts.session.reportProgress(m_rows);
    if (kept.size() < records.size()) {
        qCDebug(lcSession) << "report cut at" << m_rows << "rows";
        m_cut = true;
        m_parts.closeConnection(); // keeps what came and says where it was cut
    } else if (last) {
        m_open = false;
        m_parts.closeConnection();
        m_parts.store->finishReport();
        end(m_rows == 0 ? ReportEnd::Empty : ReportEnd::Done);
    }
}

void ReportIngest::connectionDropped()
{
    if (std::exchange(m_awaited, false) && !m_open) {
        // Dropped before its first part: an answer of no rows, and said so.
        m_parts.showStatusFailure(m_parts.langText(Messages::Msg26).arg(0));
        end(ReportEnd::Dropped);
        return;
    }
    if (!m_open)
        return;
    // The parts that came are kept, and the operator learns the rest is missing.
    m_open = false;
    try {
        m_parts.store->finishReport();
    } catch (const DatabaseError &error) {
        m_parts.showError(error.text());
    }
    m_parts.showStatusFailure(
        m_parts.langText(m_cut ? Messages::Msg25 : Messages::Msg26).arg(m_rows));
    end(m_cut ? ReportEnd::Cut : ReportEnd::Dropped);
}

void ReportIngest::end(ReportEnd how)
{
    Q_EMIT m_parts.session.reportFinished(how, how == ReportEnd::Empty ? 0 : m_rows);
}
