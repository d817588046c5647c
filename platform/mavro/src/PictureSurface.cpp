/*
 * Thin entry points for widgets that paint pictures themselves, forwarding to the Presenter
 * singleton and giving false when either it or the widget is absent.
 */
#include "mavro/PictureSurface.h"

#include "Presenter.h"

#include <QVariant>
#include <QWidget>

namespace mavro {

void PictureSurface::PaintsItself(QWidget *widget)
{
    if (widget)
        widget->setProperty(Presenter::kPaintsItself, QVariant(true));
}

bool PictureSurface::Paint(QWidget *widget, QPainter &painter)
{
    Presenter *presenter = Presenter::Instance();
    return presenter && widget && presenter->PaintInto(widget, painter);
}

bool PictureSurface::HasPicture(QWidget *widget)
{
    Presenter *presenter = Presenter::Instance();
    return presenter && widget && !presenter->PictureSize(DAVO_HWND(widget->winId())).isEmpty();
}

QEvent::Type PictureSurface::FirstPictureEvent()
{
    // Registered once on the first call; every later call returns the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace mavro
