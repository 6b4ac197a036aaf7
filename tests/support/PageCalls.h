#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

// quorvel-page run as scripts run it, while this test's event loop (the
// simulator, a window's session) goes on answering.
namespace PageCalls {

struct Outcome {
    int status = -1; // -1: it crashed or had to be killed
    QByteArray out;
    QByteArray err;
};

// `program` started once per argument list, all at once; each one's outcome, in order.
inline QList<Outcome> atOnce(const QString &program, const QList<QStringList> &calls)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &arguments : calls) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(program, arguments);
    }
    QList<Outcome> outcomes;
    for (const std::unique_ptr<QProcess> &process : processes) {
        if (!QTest::qWaitFor([&process] { return process->state() == QProcess::NotRunning; },
                             60000))
            process->kill();
        outcomes.append({process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                         process->readAllStandardOutput(), process->readAllStandardError()});
    }
    return outcomes;
}

} // namespace PageCalls
