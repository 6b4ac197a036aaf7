#pragma once

#include "front/ScriptJob.h"

// The server's current lists fetched (frames P and C) and stored; while
// another program holds the database they are fetched again, within the wait.
class ListUpdateJob final : public ScriptJob {
    Q_OBJECT

public:
    using ScriptJob::ScriptJob;

private:
    void run() override;
};
