#pragma once

#include "session/SessionTypes.h"
#include "wire/WireRecords.h"

#include <QList>
#include <QObject>

#include <cstdint>

class SessionParts;
struct ServerFrame;

// The report answer as it streams in: its parts stored as they come, up to
// the row limit, and how it ended (done, empty, cut, dropped, malformed),
// said in the status panel when it ended early.
class ReportIngest final : public QObject {
    Q_OBJECT

public:
    ReportIngest(SessionParts &parts, QObject *parent);
    Q_DISABLE_COPY_MOVE(ReportIngest)

    // Frame H is out: its answer is due.
    void expectAnswer() { m_awaited = true; }
    // A part of the answer (frame h).
    void onPart(const ServerFrame &frame);
    // The connection closed: the parts that came are kept, the rest said missing.
    void connectionDropped();

private:
    void storePart(std::uint8_t code, const QList<ReportFields> &records, bool last);
    void end(ReportEnd how);

    SessionParts &m_parts;
    // A report answer has started and its last part has not come yet.
    bool m_open = false;
    // Frame H is out and no part of its answer has come yet.
    bool m_awaited = false;
    // Rows of the report answer so far, and whether it was cut at the limit.
    qsizetype m_rows = 0;
    bool m_cut = false;
};
