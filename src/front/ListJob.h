#pragma once

#include "front/ScriptJob.h"

// A stored list, as it is now: no server is asked. Recipients and groups as
// "serial<TAB>name", canned texts one a line.
class ListJob final : public ScriptJob {
    Q_OBJECT

public:
    using ScriptJob::ScriptJob;

private:
    void run() override;
};
