#include "ui/ClientWindows.h"

#include "ui/TAboutBox.h"
#include "ui/TfrmLang.h"

ClientWindows::ClientWindows(Messenger &messenger, const Clock &clock,
                             const ClientSession::Options &options)
    : session(messenger, clock, options)
    , Form1(session, clock)
    , fmRegSer(session, &Form1)
{
    Form1.setRegistrationWindow(&fmRegSer);
    Form1.setLanguageWindows([this]() -> TAboutBox & { return AboutBox(); },
                             [this]() -> TfrmLang & { return frmLang(); });
}

ClientWindows::~ClientWindows() = default;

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
