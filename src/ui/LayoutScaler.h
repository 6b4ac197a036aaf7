#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ComponentInventory;
class QWidget;

// Keeps a window's controls in proportion to the window: RecordLayout takes
// the window's outer size (frame and title bar included) and every control's
// bounds and font size as the reference; ScaleLayout sets each control to its
// reference values times the ratio of the window's present outer size to the
// reference outer size, truncated toward zero, the font by the smaller of the
// two ratios. Docked controls are docked again afterwards, and a label whose
// caption changed since the record fits it again. Non-visual components (the
// window's excluded kinds, and whatever is no widget) never move.
class LayoutScaler final : public QObject {
public:
    // The window's outer size as the toolkit shows it; tests give a frame of their own.
    using OuterSize = std::function<QSize(const QWidget &window)>;
    static QSize frameSize(const QWidget &window);

    // excludedKinds are compared without regard to letter case.
    LayoutScaler(QWidget &window, const ComponentInventory &inventory, QStringList excludedKinds,
                 OuterSize outerSize = frameSize);
    Q_DISABLE_COPY_MOVE(LayoutScaler)

    void RecordLayout();
    // Does nothing before the first RecordLayout.
    void ScaleLayout();

    bool isRecorded() const { return m_recorded; }
    double horizontalFactor() const { return m_horizontalFactor; }
    double verticalFactor() const { return m_verticalFactor; }
    // The outer size the factors are taken against.
    QSize referenceOuterSize() const { return m_referenceSize + m_referenceFrame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ControlReference {
        QRect bounds;
        std::optional<int> pointSize;
        // An auto-size label's caption at the record.
        std::optional<QString> caption;
    };

    bool takesPart(qsizetype index) const;
    QWidget *controlAt(qsizetype index) const;
    void learnFrame();
    static bool scaleControl(QWidget &control, const ControlReference &reference, double horizontal,
                             double vertical);
    void dockAgain() const;

    QWidget &m_window;
    const ComponentInventory &m_inventory;
    const QStringList m_excludedKinds;
    const OuterSize m_outerSize;
    bool m_recorded = false;
    // The window's size without its frame, and the frame the window has at
    // that size. A window manager frames a window only once it is shown, and
    // frames a maximized window differently: the frame is learnt whenever the
    // window is at its reference size, so the reference is always the outer
    // size of the window as designed.
    QSize m_referenceSize;
    QSize m_referenceFrame;
    // One entry per component owned at the time of the record; empty for
    // those that do not take part.
    QList<std::optional<ControlReference>> m_references;
    double m_horizontalFactor = 1.0;
    double m_verticalFactor = 1.0;
};
