/*
 * Builds the job for a request's kind, owned by `parent`. Only a page job gets the host, and only
 * a report gets the output device; an unlisted kind yields nullptr.
 */
#include "front/ScriptJobFactory.h"

#include "front/ListJob.h"
#include "front/ListUpdateJob.h"
#include "front/PageJob.h"
#include "front/RegisterJob.h"

ScriptJob *ScriptJobFactory::create(ClientSession &session, const ScriptRequest &request,
                                    ScriptJob::Host host, QObject *parent,
                                    const ReportOutput &output)
{
    switch (request.kind) {
    case ScriptRequest::Kind::Page:
        return new PageJob(session, request, host, parent);
    case ScriptRequest::Kind::List:
        return new ListJob(session, request, parent);
    case ScriptRequest::Kind::UpdateLists:
        return new ListUpdateJob(session, request, parent);
    case ScriptRequest::Kind::Report: {
        auto *job = new ReportJob(session, request, parent);
        // Without a device, the report's CSV collects in the job's result instead of being
        // streamed.
        if (output.device)
            job->streamTo(output.device, output.write);
        return job;
    }
    case ScriptRequest::Kind::Register:
        return new RegisterJob(session, request, parent);
    }
    return nullptr; // no other kind is ever read
}
