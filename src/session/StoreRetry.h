#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Stores what the server sent even while another program holds Client.mdb
// locked: an operation refused as busy is tried again from the event loop,
// a few times, before the operator is told. Nothing else waits meanwhile.
class StoreRetry final : public QObject {
    Q_OBJECT

public:
    static constexpr int Attempts = 6;
    static constexpr int DelayMs = 500;

    using Operation = std::function<void()>;
    using Failure = std::function<void(const QString &text)>;

    explicit StoreRetry(QObject *parent = nullptr);

    // Runs `operation` now; while it throws a busy DatabaseError it runs
    // again later, up to Attempts in all. Any other DatabaseError, or the
    // last busy one, goes to `failure`.
    void run(Operation operation, Failure failure);

private:
    void attempt(const Operation &operation, const Failure &failure, int attemptsLeft);
};
