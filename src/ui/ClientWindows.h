#pragma once

#include "app/ClientSession.h"
#include "ui/TForm1.h"
#include "ui/TfmRegSer.h"

#include <memory>

class TAboutBox;
class TfrmLang;

// The client's session and its windows: the main window and the
// registration window from the start, About and the text editor from the
// first time they are asked for. Each is built once and kept until the
// program ends, so a window keeps what it was left with. The windows go
// before the session they show.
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

    ClientSession session;
    TForm1 Form1;
    TfmRegSer fmRegSer;

private:
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<TfrmLang> m_frmLang;
};
