/*
 * Runs a store operation and, while it is refused as busy, runs it again from the event loop after
 * DelayMs, handing the last error text to the failure callback.
 */
#include "session/StoreRetry.h"

#include "store/DatabaseError.h"

#include <QTimer>

StoreRetry::StoreRetry(QObject *parent)
    : QObject(parent)
{
}

void StoreRetry::run(Operation operation, Failure failure)
{
    attempt(operation, failure, Attempts);
}

void StoreRetry::attempt(const Operation &operation, const Failure &failure, int attemptsLeft)
{
    try {
        operation();
    } catch (const DatabaseError &error) {
        // With Attempts at 6, five busy refusals each schedule another try; the sixth, or any
        // error that is not busy, goes to `failure`.
        if (!error.isBusy() || attemptsLeft <= 1) {
            failure(error.text());
            return;
        }
        // The timer has this object as its context, so a retry still pending when the StoreRetry
        // is destroyed never runs.
        QTimer::singleShot(DelayMs, this, [this, operation, failure, attemptsLeft] {
            attempt(operation, failure, attemptsLeft - 1);
        });
    }
}
