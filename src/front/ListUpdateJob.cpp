#include "front/ListUpdateJob.h"

#include "session/ClientSession.h"

void ListUpdateJob::run()
{
    connect(&session(), &ClientSession::listsNotStored, this, &ListUpdateJob::retryLists);
    whenLinkIdle([this] {
        // From now on the lists that come are the ones this job asked for.
        connect(&session(), &ClientSession::listsStored, this, &ListUpdateJob::finish);
        askForLists();
    });
}
