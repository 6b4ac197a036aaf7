#pragma once

#include "base/Registration.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ClientSession;
class TfmRegSer;

// Between the session and the registration window, which is built on first
// use: what the sign-on loaded, the registration's acceptance and the list
// version reach the window when it exists and wait for it until then.
class RegistrationRelay final : public QObject {
    Q_OBJECT

public:
    explicit RegistrationRelay(ClientSession &session);
    Q_DISABLE_COPY_MOVE(RegistrationRelay)

    // The function gives the window, built the first time it is asked.
    void setWindow(std::function<TfmRegSer &()> window) { m_window = std::move(window); }
    void windowBuilt(TfmRegSer &window);
    void openWindow();
    // The registration window's field, as the operator may have changed it;
    // unopened, what the sign-on loaded.
    QString clientId() const;

private:
    void loaded(const Registration &registration);
    void accepted();
    static void showAccepted(TfmRegSer &window);
    void listVersionChanged(const QString &label);

    std::function<TfmRegSer &()> m_window;
    QPointer<TfmRegSer> m_built;
    std::optional<Registration> m_loaded;
    std::optional<QString> m_listVersionLabel;
    bool m_accepted = false;
};
