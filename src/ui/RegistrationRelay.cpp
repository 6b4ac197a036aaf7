/*
 * Keeps what the session reports about registration (the loaded fields, acceptance and the list
 * version label) and passes it to the registration window. Each signal stores its value and
 * applies it at once if the window exists. windowBuilt replays every stored value onto a new
 * window. Because the window is held through a QPointer, once it is destroyed the values simply
 * wait again.
 */
#include "ui/RegistrationRelay.h"

#include "session/ClientSession.h"
#include "ui/TfmRegSer.h"

RegistrationRelay::RegistrationRelay(ClientSession &session)
{
    connect(&session, &ClientSession::registrationLoaded, this, &RegistrationRelay::loaded);
    connect(&session, &ClientSession::registrationAccepted, this, &RegistrationRelay::accepted);
    connect(&session, &ClientSession::listVersionChanged, this,
            &RegistrationRelay::listVersionChanged);
}

void RegistrationRelay::windowBuilt(TfmRegSer &window)
{
    m_built = &window;
    if (m_loaded)
        window.setFields(*m_loaded);
    if (m_listVersionLabel)
        window.setVersionLabel(*m_listVersionLabel);
    if (m_accepted)
        showAccepted(window);
}

void RegistrationRelay::openWindow()
{
    if (m_window)
        m_window().open();
}

QString RegistrationRelay::clientId() const
{
    // If no window was built or it has been destroyed, this falls back to the loaded client name,
    // or to an empty string when nothing was loaded.
    if (m_built)
        return m_built->fields().clientId;
    return m_loaded ? m_loaded->clientName : QString();
}

void RegistrationRelay::loaded(const Registration &registration)
{
    m_loaded = registration;
    if (m_built)
        m_built->setFields(registration);
}

void RegistrationRelay::accepted()
{
    m_accepted = true;
    if (m_built)
        showAccepted(*m_built);
}

void RegistrationRelay::showAccepted(TfmRegSer &window)
{
    window.setRegisterEnabled(false);
    window.setVersionUpdateEnabled(true);
}

void RegistrationRelay::listVersionChanged(const QString &label)
{
    m_listVersionLabel = label;
    if (m_built)
        m_built->setVersionLabel(label);
}
