#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

// The menu bar answers the keyboard as on the desktop: Alt alone or F10
// puts it in keyboard mode on its first title, the arrows move along it and
// into the menus, Return or Space opens or triggers the item, Escape leaves.
class MenuBarKeys final : public QObject {
    Q_OBJECT

public:
    // Lives as long as the window.
    static void install(QWidget &window, QMenuBar &bar);

private:
    MenuBarKeys(QWidget &window, QMenuBar &bar);
    void open();

    QWidget &m_window;
    QMenuBar &m_bar;
};
