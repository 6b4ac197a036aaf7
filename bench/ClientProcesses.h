#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The programs as an operator's machine runs them, for benchmarks that time
// whole processes: the simulated server, a registered data directory, the
// window offscreen, quorvel-page.
namespace ClientProcesses {

QString pageProgram();

// quorvel-sim on 127.0.0.1 at a free port, with `arguments` besides; stopped with the object.
class Simulator final {
public:
    explicit Simulator(const QStringList &arguments = {});
    ~Simulator();
    Q_DISABLE_COPY_MOVE(Simulator)

    QString address() const;
    // What it has logged since the last call.
    QByteArray takeLog();

private:
    quint16 m_port;
    QProcess m_process;
};

// Registers `directory` with the simulator under `clientId` (quorvel-page --register).
void registerDirectory(const QString &directory, const Simulator &simulator,
                       const QString &clientId);

// The client window on a registered directory, offscreen, once it answers scripts.
std::unique_ptr<QProcess> startWindow(const QString &directory);

} // namespace ClientProcesses
