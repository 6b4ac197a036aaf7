#pragma once

#include "session/ClientSession.h"
#include "ui/TForm1.h"

#include <memory>

class TAboutBox;
class TfmRegSer;
class TfrmLang;

// The client's session and its windows: the main window from the start, the
// registration window, About and the text editor from the first time they
// are asked for. Each is built once and kept until the program ends, so a
// window keeps what it was left with. The windows go before the session
// they show.
class ClientWindows {
public:
    ClientWindows(Messenger &messenger, const Clock &clock,
                  const ClientSession::Options &options = {});
    ~ClientWindows();
    Q_DISABLE_COPY_MOVE(ClientWindows)

    // About and the editor read their texts each time they are shown, so
    // building them late changes nothing the operator sees; it spares the
    // start the fonts and controls of two windows most starts never open.
    TAboutBox &AboutBox();
    TfrmLang &frmLang();
    // The registration window is opened on the first start and from
    // Setting; the main window keeps what the sign-on tells it until then.
    TfmRegSer &fmRegSer();

    ClientSession session;
    TForm1 Form1;

private:
    std::unique_ptr<TfmRegSer> m_regSer;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TfrmLang> m_frmLang;
};
