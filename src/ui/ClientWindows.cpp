/*
 * Owns the session, the main window and three windows built on first use, and hands the main
 * window factories that build those windows on demand.
 */
#include "ui/ClientWindows.h"

#include "ui/TAboutBox.h"
#include "ui/TfmRegSer.h"
#include "ui/TfrmLang.h"

ClientWindows::ClientWindows(Messenger &messenger, const Clock &clock,
                             const ClientSession::Options &options)
    : session(messenger, clock, options)
    , Form1(session, clock, options)
{
    Form1.setRegistrationWindow([this]() -> TfmRegSer & { return fmRegSer(); });
    // Opened, not run: the main window is still being shown at that moment.
    QObject::connect(
        &session, &ClientSession::storedPortRejected, &Form1, [this] { fmRegSer().open(); },
        Qt::QueuedConnection);
    Form1.setLanguageWindows([this]() -> TAboutBox & { return AboutBox(); },
                             [this]() -> TfrmLang & { return frmLang(); });
}

// Defined here, where TfmRegSer, TAboutBox and TfrmLang are complete types, as unique_ptr's
// deleter needs.
ClientWindows::~ClientWindows() = default;

TfmRegSer &ClientWindows::fmRegSer()
{
    if (!m_regSer) {
        m_regSer = std::make_unique<TfmRegSer>(session, &Form1);
        // Called only on the first build, never when an existing window is returned.
        Form1.registrationWindowBuilt(*m_regSer);
    }
    return *m_regSer;
}

TAboutBox &ClientWindows::AboutBox()
{
    if (!m_aboutBox)
        m_aboutBox = std::make_unique<TAboutBox>(session, &Form1);
    return *m_aboutBox;
}

TfrmLang &ClientWindows::frmLang()
{
    if (!m_frmLang)
        m_frmLang = std::make_unique<TfrmLang>(session, Form1, &Form1);
    return *m_frmLang;
}
