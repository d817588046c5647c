#include "Presenter.h"

#include "mavro/PictureFit.h"
#include "mavro/PictureSurface.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace mavro {

namespace {
// Marks the widgets we made opaque, to be taken back on detach.
constexpr char kMadeOpaque[] = "_davo_made_opaque";
} // namespace

Presenter *Presenter::Instance()
{
    static std::mutex mutex;
    static Presenter *instance = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!instance) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return nullptr;
        instance = new Presenter();
        instance->m_ticker = new QTimer(instance);
        instance->m_ticker->setTimerType(Qt::PreciseTimer);
        instance->m_ticker->setInterval(kTickMs);
        connect(instance->m_ticker, &QTimer::timeout, instance, &Presenter::Tick);
        instance->moveToThread(QCoreApplication::instance()->thread());
    }
    return instance;
}

void Presenter::Attach(DAVO_HWND window, int owner, Hook hook)
{
    if (!window)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Target &t = m_targets[window];
        if (t.owner != owner) {
            // Another port's pictures are not ours to show.
            t.image = QImage();
            t.waiting.clear();
        }
        t.owner = owner;
        t.hook = std::move(hook);
        t.paints = &m_paints[window];
    }
    QMetaObject::invokeMethod(
        this, [this, window]() { Resolve(window); }, Qt::QueuedConnection);
}

void Presenter::Detach(DAVO_HWND window, int owner)
{
    QPointer<QWidget> widget;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_targets.find(window);
        if (it == m_targets.end() || it->second.owner != owner)
            return;
        widget = it->second.widget;
        ForgetWidgetsOf(&it->second);
        m_targets.erase(it);
        m_queued.erase(
            std::remove_if(m_queued.begin(), m_queued.end(), [window](const Queued &q) { return q.window == window; }),
            m_queued.end());
    }
    QMetaObject::invokeMethod(
        this,
        [this, widget, window]() {
            if (!widget)
                return;
            // Unless the window was attached again meanwhile, its own
            // background shows once more.
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (widget->property(kMadeOpaque).toBool() && m_targets.find(window) == m_targets.end()) {
                widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
                widget->setProperty(kMadeOpaque, QVariant());
            }
            widget->update();
        },
        Qt::QueuedConnection);
}

QSize Presenter::TargetSize(DAVO_HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_targets.find(window);
    return it == m_targets.end() ? QSize() : it->second.size;
}

void Presenter::Offer(DAVO_HWND window, int owner, const QImage &image)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_targets.find(window);
    if (it == m_targets.end() || it->second.owner != owner)
        return;
    Target &t = it->second;
    if (t.image.isNull()) {
        // A window's first picture is what a start waits for: painted at
        // once, ahead of other queued work and of the next tick.
        t.image = image;
        m_firstPictures.push_back(window);
        QCoreApplication::postEvent(this, new QEvent(FirstPictureEvent()), Qt::HighEventPriority);
        return;
    }
    // Shown by the next display ticks in turn; a GUI that fell behind sees
    // the newest.
    t.waiting.push_back(image);
    if (t.waiting.size() > size_t(kQueuedPictures))
        t.waiting.pop_front();
    if (!t.queued) {
        t.queued = true;
        m_queued.push_back({window, &t});
    }
    if (!m_ticking)
        StartTickLocked();
}

void Presenter::StartTickLocked()
{
    m_ticking = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_idleTicks = 0;
            if (!m_ticker->isActive())
                m_ticker->start();
        },
        Qt::QueuedConnection);
}

void Presenter::Tick()
{
    // Widgets are destroyed on this thread only, so those taken under the
    // lock are still there when repainted after it.
    std::vector<QWidget *> shown;
    std::vector<DAVO_HWND> unresolved;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        size_t kept = 0;
        for (const Queued &q : m_queued) {
            Target &t = *q.target;
            if (!t.waiting.empty()) {
                t.image = std::move(t.waiting.front());
                t.waiting.pop_front();
                if (t.widget)
                    shown.push_back(t.widget);
                else
                    unresolved.push_back(q.window);
            }
            t.queued = !t.waiting.empty();
            if (t.queued)
                m_queued[kept++] = q;
        }
        m_queued.resize(kept);
        m_idleTicks = shown.empty() && unresolved.empty() ? m_idleTicks + 1 : 0;
        // Stopped under the lock: a picture offered after it starts the tick again.
        if (m_idleTicks >= kIdleTicks) {
            m_ticker->stop();
            m_ticking = false;
        }
    }
    for (QWidget *widget : shown)
        Repaint(widget, false);
    for (DAVO_HWND window : unresolved)
        Resolve(window);
}

void Presenter::ForgetWidgetsOf(const Target *target)
{
    for (auto it = m_targetOf.begin(); it != m_targetOf.end();)
        it = it->second == target ? m_targetOf.erase(it) : std::next(it);
}

Presenter::Target *Presenter::TargetOf(const QObject *widget)
{
    const auto it = m_targetOf.find(widget);
    return it != m_targetOf.end() && it->second->widget == widget ? it->second : nullptr;
}

QEvent::Type Presenter::FirstPictureEvent()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool Presenter::event(QEvent *event)
{
    if (event->type() != FirstPictureEvent())
        return QObject::event(event);
    std::vector<DAVO_HWND> windows;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        windows.swap(m_firstPictures);
    }
    for (DAVO_HWND window : windows)
        Resolve(window, true);
    return true;
}

void Presenter::Refresh(DAVO_HWND window)
{
    QMetaObject::invokeMethod(
        this, [this, window]() { Resolve(window); }, Qt::QueuedConnection);
}

quint64 Presenter::PaintCount(DAVO_HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_paints.find(window);
    return it == m_paints.end() ? 0 : it->second;
}

QSize Presenter::PictureSize(DAVO_HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_targets.find(window);
    if (it == m_targets.end())
        return QSize();
    return it->second.waiting.empty() ? it->second.image.size() : it->second.waiting.back().size();
}

void Presenter::Resolve(DAVO_HWND window, bool now)
{
    QWidget *widget = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_targets.find(window);
        if (it == m_targets.end())
            return;
        Target &t = it->second;
        if (!t.widget) {
            t.widget = QWidget::find(WId(window));
            if (t.widget) {
                t.widget->installEventFilter(this);
                ForgetWidgetsOf(&t);
                m_targetOf[t.widget] = &t;
                t.paintsItself = t.widget->property(kPaintsItself).toBool();
                // Every paint covers the whole window: the parent need not
                // paint its background beneath it first.
                if (!t.widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
                    t.widget->setAttribute(Qt::WA_OpaquePaintEvent);
                    t.widget->setProperty(kMadeOpaque, true);
                }
            }
        }
        if (t.widget)
            t.size = t.widget->size();
        widget = t.widget;
    }
    if (!widget)
        return;
    if (now && widget->property(kPaintsItself).toBool()) {
        QEvent first(PictureSurface::FirstPictureEvent());
        QCoreApplication::sendEvent(widget, &first);
    }
    Repaint(widget, now);
}

void Presenter::Repaint(QWidget *widget, bool now)
{
    // A hidden window, or one its siblings cover whole, is painted when it
    // shows again (with the newest picture), not per frame. The GUI loop's
    // paint leaves both out by itself; a paint at once is checked here.
    if (!now)
        widget->update();
    else if (widget->isVisible() && !widget->visibleRegion().isEmpty())
        widget->repaint();
}

bool Presenter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Paint && type != QEvent::Resize && type != QEvent::DynamicPropertyChange)
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::Paint) {
        // A widget that paints itself gets its paint event and calls PaintInto.
        QImage image;
        Hook hook;
        if (!TakeForPaint(widget, false, &image, &hook))
            return QObject::eventFilter(watched, event);
        QPainter painter(widget);
        Draw(widget, painter, image, hook);
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (Target *t = TargetOf(widget)) {
        if (type == QEvent::Resize)
            t->size = widget->size();
        else if (static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == kPaintsItself)
            t->paintsItself = widget->property(kPaintsItself).toBool();
    }
    return QObject::eventFilter(watched, event);
}

bool Presenter::TakeForPaint(const QWidget *widget, bool ownPaint, QImage *image, Hook *hook)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Target *target = TargetOf(widget);
    if (!target || (!ownPaint && target->paintsItself))
        return false;
    Target &t = *target;
    // A shared copy: the picture is drawn without the lock, so the decoders
    // offering their next pictures meanwhile do not wait for the paint (the
    // copy also keeps the port's pool from refilling this buffer).
    *image = t.image;
    ++*t.paints;
    // The port's draw function runs without this lock too: a port freed from
    // another thread meanwhile waits for it in the port, and its thread can
    // still offer pictures here.
    *hook = t.hook;
    return true;
}

bool Presenter::PaintInto(QWidget *widget, QPainter &painter)
{
    QImage image;
    Hook hook;
    if (!widget || !TakeForPaint(widget, true, &image, &hook))
        return false;
    Draw(widget, painter, image, hook);
    return true;
}

void Presenter::Draw(QWidget *widget, QPainter &painter, const QImage &image, const Hook &hook)
{
    if (image.isNull())
        painter.fillRect(widget->rect(), Qt::black);
    else
        PictureFit::Draw(painter, widget->rect(), image);
    if (hook)
        hook(&painter, widget->size());
}

} // namespace mavro
