#pragma once

#include "front/ScriptJob.h"

#include <QPointer>

#include <functional>

class QIODevice;

// The delivery report of the request's days (frame H), up to its last part,
// then as CSV: into the result, or as it is read from the store to a device.
class ReportJob final : public ScriptJob {
    Q_OBJECT

public:
    ReportJob(ClientSession &session, const ScriptRequest &request, QObject *parent = nullptr);

    // Where the CSV goes as it is read from the store, instead of into the
    // result: a slice of rows at a time, handed to `write` (by default
    // written to `device` as it is). The next slice is read only once
    // `device` has little left to write, so a slow reader holds up the
    // report rather than filling memory, and the window answers between
    // slices. A device that closes or goes away ends the job.
    using WriteSlice = std::function<bool(const QByteArray &slice)>;
    void streamTo(QIODevice *device, WriteSlice write = {});

    // The most report output any job of this process has held at once (a
    // slice and what its device had yet to write), so that the bound can be
    // checked; reset with resetLargestHeldOutput().
    static qint64 largestHeldOutput();
    static void resetLargestHeldOutput();

private:
    void run() override;
    void onReportFinished(int end);
    void writeSlice();

    // The status panel's last failure text, for a report that did not arrive whole.
    QString m_statusFailure;
    // The report on its way out: where to, and the next row.
    QPointer<QIODevice> m_output;
    WriteSlice m_writeSlice;
    bool m_streamed = false;
    QTimer m_nextSlice;
    int m_reportRows = 0;
    int m_nextRow = 0;
};
