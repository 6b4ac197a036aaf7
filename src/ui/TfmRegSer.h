#pragma once

#include "base/Registration.h"
#include "ui/DesignedWindow.h"

#include <QDialog>

class ClientSession;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The registration and list version update window. Its handlers read the
// fields, hand them to the registration flow and show what it answers.
class TfmRegSer final : public QDialog, public DesignedWindow {
    Q_OBJECT

public:
    // The three fields as the operator typed them.
    using Fields = RegistrationFields;

    explicit TfmRegSer(ClientSession &session, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TfmRegSer)

    Fields fields() const;
    void setFields(const Registration &registration);
    void setRegisterEnabled(bool enabled);
    void setVersionUpdateEnabled(bool enabled);
    void setVersionLabel(const QString &text);

    void FormShow();
    void btnRegister();
    void btnRecptClick();
    // True when the key is discarded: the client ID is full, and the focus moves on.
    bool edtClientIDKeyPress(const QKeyEvent &key);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Components {
        QLineEdit *edtClientID;
        QLineEdit *txtIP;
        QLineEdit *edtPort;
        QLineEdit *edtNull;
        QPushButton *btnReg;
        QPushButton *btnRecpt;
        QLabel *lblVer;
    };
    void setUpKeyboard();
    // Alt letters on the field labels and the buttons.
    void markCaptions();
    void place(const RegistrationPlacement &placement);
    void showWait(const QString &text);

    ClientSession &m_session;
    Components m_ui;
};
