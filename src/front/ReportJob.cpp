#include "front/ReportJob.h"

#include "lang/Messages.h"
#include "session/ClientSession.h"
#include "session/SessionTypes.h"

#include <QIODevice>

#include <algorithm>

namespace {

// Rows of the report read and written at a time, as the Export button does.
constexpr int ReportSliceRows = 5000;
// The next slice is read once the reader has taken the output down to this.
constexpr qint64 ReportBacklogBytes = 512 * 1024;

qint64 s_largestHeldOutput = 0;

} // namespace

ReportJob::ReportJob(ClientSession &session, const ScriptRequest &request, QObject *parent)
    : ScriptJob(session, request, parent)
{
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &ReportJob::writeSlice);
    connect(this, &ScriptJob::finished, &m_nextSlice, &QTimer::stop);
}

void ReportJob::streamTo(QIODevice *device, WriteSlice write)
{
    m_streamed = true;
    m_output = device;
    m_writeSlice = write ? std::move(write) : [device](const QByteArray &slice) {
        return device->write(slice) == slice.size();
    };
    if (!device)
        return;
    const auto resume = [this] {
        if (m_reportRows > 0 || m_nextRow > 0)
            m_nextSlice.start();
    };
    connect(device, &QIODevice::bytesWritten, this, resume);
    connect(device, &QIODevice::aboutToClose, this, resume);
    connect(device, &QObject::destroyed, this, resume);
}

qint64 ReportJob::largestHeldOutput()
{
    return s_largestHeldOutput;
}

void ReportJob::resetLargestHeldOutput()
{
    s_largestHeldOutput = 0;
}

void ReportJob::run()
{
    whenLinkIdle([this] {
        connect(&session(), &ClientSession::statusFailure, this,
                [this](const QString &text) { m_statusFailure = text; });
        connect(&session(), &ClientSession::reportProgress, this, &ReportJob::armWait);
        connect(&session(), &ClientSession::reportFinished, this,
                [this](ReportEnd end) { onReportFinished(static_cast<int>(end)); });
        const QDateTime from(request().from, QTime(0, 0));
        const QDateTime to(request().to, QTime(23, 59, 59));
        if (!session().queryReport(from, to)) {
            if (!isFinished())
                fail(ScriptResult::BadInput, QString());
            return;
        }
        if (!isFinished())
            armWait();
    });
}

void ReportJob::onReportFinished(int end)
{
    switch (static_cast<ReportEnd>(end)) {
    case ReportEnd::Done:
    case ReportEnd::Empty:
    case ReportEnd::Cut: {
        const std::optional<int> rows = session().reportRows();
        if (!rows) {
            fail(ScriptResult::Unusable, QString()); // the store said why
            break;
        }
        // The rows stored up to now; the header goes even with none.
        m_reportRows = *rows;
        m_nextRow = 0;
        m_nextSlice.start();
        break;
    }
    case ReportEnd::Dropped:
    case ReportEnd::Malformed:
        // The same words as the window's status panel.
        fail(ScriptResult::Unreachable,
             m_statusFailure.isEmpty() ? session().langText(Messages::Page18) : m_statusFailure);
        break;
    }
}

void ReportJob::writeSlice()
{
    if (isFinished())
        return;
    if (m_streamed && (!m_output || !m_output->isOpen())) {
        // The reader went away: nobody is left to tell.
        fail(ScriptResult::Unreachable, QString());
        return;
    }
    if (m_output && m_output->bytesToWrite() > ReportBacklogBytes)
        return; // resumed as the reader takes what is there
    const std::optional<QByteArray> csv = session().reportCsv(m_nextRow, ReportSliceRows);
    if (!csv) {
        fail(ScriptResult::Unusable, QString()); // the store said why
        return;
    }
    m_nextRow += ReportSliceRows;
    if (m_streamed) {
        if (!m_writeSlice(*csv)) {
            fail(ScriptResult::Unreachable, QString());
            return;
        }
        s_largestHeldOutput =
            std::max(s_largestHeldOutput, csv->size() + (m_output ? m_output->bytesToWrite() : 0));
    } else {
        result().output += *csv;
    }
    // A reader that takes nothing for the whole wait must not hold the window's scripts up.
    armWait();
    if (m_nextRow >= m_reportRows) {
        finish();
        return;
    }
    m_nextSlice.start();
}
