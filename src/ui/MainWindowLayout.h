#pragma once

#include "lang/Languages.h"
#include "ui/LayoutScaler.h"

#include <QList>
#include <QStringList>

class DesignedWindow;
class QMainWindow;

// The main window's size and positions: the designed size is its smallest,
// a language moves and widens controls, and the scaler's reference is taken
// only at the designed size.
class MainWindowLayout final {
public:
    MainWindowLayout(QMainWindow &window, const DesignedWindow &designed,
                     const QStringList &excludedKinds);
    Q_DISABLE_COPY_MOVE(MainWindowLayout)

    const LayoutScaler &scaler() const { return m_scaler; }
    // Once the components are built: the designed size, centred on the screen.
    void fixDesignedSize();
    void record() { m_scaler.RecordLayout(); }
    void rescale() { m_scaler.ScaleLayout(); }
    // Each control's left edge, then its width, in the list's order.
    void place(const QList<Placement> &placements);
    // The positions just placed become the reference, or are scaled to the
    // window's present size.
    void settle();

private:
    QMainWindow &m_window;
    const DesignedWindow &m_designed;
    LayoutScaler m_scaler;
};
