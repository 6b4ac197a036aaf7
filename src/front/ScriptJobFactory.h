#pragma once

#include "front/ReportJob.h"
#include "front/ScriptJob.h"

class QIODevice;

// The job a script's request asks for, made in one place for the window's
// channel and for a run of its own.
namespace ScriptJobFactory {

// Where a report's CSV goes as it is read (ReportJob::streamTo); without a
// device it goes into the result. Other requests leave it unused.
struct ReportOutput {
    QIODevice *device = nullptr;
    ReportJob::WriteSlice write;
};

// A new job, owned by `parent`; start() runs it.
ScriptJob *create(ClientSession &session, const ScriptRequest &request, ScriptJob::Host host,
                  QObject *parent, const ReportOutput &output = {});

} // namespace ScriptJobFactory
