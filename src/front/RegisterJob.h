#pragma once

#include "front/ScriptJob.h"

// The data directory registered with the request's server and client ID
// (frame R "1"), up to its stored lists; a directory registered already is
// left as it is.
class RegisterJob final : public ScriptJob {
    Q_OBJECT

public:
    using ScriptJob::ScriptJob;

private:
    void run() override;
    void sendRegistration();
    void watchRegistration();
};
