#include "ui/LayoutScaler.h"

#include "ui/AutoSizeLabel.h"
#include "ui/ComponentInventory.h"

#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QLoggingCategory>
#include <QWidget>

#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcLayoutScaler, "quorvel.layout", QtWarningMsg)

namespace {

// Truncation toward zero: a control never grows past its share.
int scaled(int reference, double factor)
{
    return static_cast<int>(std::trunc(reference * factor));
}

// The area docked controls share: inside the parent's bevel.
QRect dockingArea(const QWidget &parent)
{
    if (const auto *frame = qobject_cast<const QFrame *>(&parent))
        return frame->contentsRect();
    return parent.rect();
}

} // namespace

QSize LayoutScaler::frameSize(const QWidget &window)
{
    return window.frameGeometry().size();
}

LayoutScaler::LayoutScaler(QWidget &window, const ComponentInventory &inventory,
                           QStringList excludedKinds, OuterSize outerSize)
    : m_window(window)
    , m_inventory(inventory)
    , m_excludedKinds(std::move(excludedKinds))
    , m_outerSize(std::move(outerSize))
{
    // The frame is known once the window manager has framed the window.
    m_window.installEventFilter(this);
}

bool LayoutScaler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && m_recorded) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::WindowActivate:
            learnFrame();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LayoutScaler::learnFrame()
{
    if (m_window.size() == m_referenceSize)
        m_referenceFrame = m_outerSize(m_window) - m_window.size();
}

void LayoutScaler::RecordLayout()
{
    m_referenceSize = m_window.size();
    m_referenceFrame = m_outerSize(m_window) - m_referenceSize;
    const qsizetype count = m_inventory.components().size();
    m_references = QList<std::optional<ControlReference>>(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (!takesPart(i))
            continue;
        QWidget *control = controlAt(i);
        if (!control)
            continue; // nothing with a position to record
        ControlReference reference{control->geometry(), std::nullopt, std::nullopt};
        // A font sized in pixels has no size in points to scale.
        if (const int points = control->font().pointSize(); points > 0)
            reference.pointSize = points;
        if (const auto *label = qobject_cast<const AutoSizeLabel *>(control))
            reference.caption = label->text();
        m_references[i] = reference;
    }
    m_recorded = true;
}

void LayoutScaler::ScaleLayout()
{
    if (!m_recorded || m_referenceSize.isEmpty())
        return;
    learnFrame();
    const QSize outer = m_outerSize(m_window);
    const QSize referenceOuter = referenceOuterSize();
    m_horizontalFactor = double(outer.width()) / double(referenceOuter.width());
    m_verticalFactor = double(outer.height()) / double(referenceOuter.height());

    const qsizetype count = qMin(m_references.size(), m_inventory.components().size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!m_references.at(i) || !takesPart(i))
            continue;
        QWidget *control = controlAt(i);
        if (!control ||
            !scaleControl(*control, *m_references.at(i), m_horizontalFactor, m_verticalFactor))
            qCDebug(lcLayoutScaler) << "skipped" << m_inventory.components().at(i).name;
    }
    dockAgain();
}

bool LayoutScaler::takesPart(qsizetype index) const
{
    return !m_excludedKinds.contains(m_inventory.components().at(index).kind, Qt::CaseInsensitive);
}

QWidget *LayoutScaler::controlAt(qsizetype index) const
{
    return qobject_cast<QWidget *>(m_inventory.components().at(index).object.data());
}

bool LayoutScaler::scaleControl(QWidget &control, const ControlReference &reference,
                                double horizontal, double vertical)
{
    // Each value is set on its own, as a move or a resize; a control whose
    // limits refuse one keeps the rest as they are.
    const QRect &bounds = reference.bounds;
    const int left = scaled(bounds.left(), horizontal);
    control.move(left, control.y());
    if (control.x() != left)
        return false;
    const int top = scaled(bounds.top(), vertical);
    control.move(control.x(), top);
    if (control.y() != top)
        return false;
    const int width = scaled(bounds.width(), horizontal);
    control.resize(width, control.height());
    if (control.width() != width)
        return false;
    const int height = scaled(bounds.height(), vertical);
    control.resize(control.width(), height);
    if (control.height() != height)
        return false;
    if (!reference.pointSize)
        return true;
    const int points = scaled(*reference.pointSize, qMin(horizontal, vertical));
    if (points <= 0)
        return false; // no font is that small
    QFont font = control.font();
    font.setPointSize(points);
    control.setFont(font);
    // A caption replaced since the record (another language) was never
    // measured for the reference: the label fits it, as it did when it came.
    auto *label = qobject_cast<AutoSizeLabel *>(&control);
    if (label && reference.caption && label->text() != *reference.caption)
        label->resize(label->captionWidth(), label->height());
    return true;
}

void LayoutScaler::dockAgain() const
{
    // Docked as the toolkit of the design docks: those at the top from the
    // top down, those at the bottom from the bottom up, then the client
    // control in what is left, each parent's area shared in component order.
    QHash<QWidget *, QRect> free;
    const auto areaOf = [&free](QWidget &parent) -> QRect & {
        const auto found = free.find(&parent);
        return found != free.end() ? *found : *free.insert(&parent, dockingArea(parent));
    };
    for (const Dock pass : {Dock::Top, Dock::Bottom, Dock::Client}) {
        for (qsizetype i = 0; i < m_inventory.components().size(); ++i) {
            const Component &component = m_inventory.components().at(i);
            QWidget *control = controlAt(i);
            if (component.dock != pass || !control || !control->parentWidget() || !takesPart(i) ||
                i >= m_references.size() || !m_references.at(i))
                continue;
            QRect &area = areaOf(*control->parentWidget());
            switch (pass) {
            case Dock::Top:
                control->setGeometry(area.left(), area.top(), area.width(), control->height());
                area.setTop(area.top() + control->height());
                break;
            case Dock::Bottom:
                control->setGeometry(area.left(), area.bottom() + 1 - control->height(),
                                     area.width(), control->height());
                area.setBottom(area.bottom() - control->height());
                break;
            case Dock::Client:
                control->setGeometry(area);
                break;
            case Dock::None:
                break;
            }
        }
    }
}
