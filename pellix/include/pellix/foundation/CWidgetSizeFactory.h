#pragma once

#include "pellix/PellixExport.h"

#include <QRect>
#include <QSize>

class QWidget;

namespace Pellix {

// Maximise, restore and full screen for frameless windows. The state lives in
// dynamic properties of the widget acted on, so any holder can read it.
class PELLIX_EXPORT CWidgetSizeFactory {
public:
    CWidgetSizeFactory() = default;
    CWidgetSizeFactory(const CWidgetSizeFactory&) {}
    CWidgetSizeFactory& operator=(const CWidgetSizeFactory&) { return *this; }
    virtual ~CWidgetSizeFactory();

    void ShowMaximized(QWidget* widget);
    void ShowNormal(QWidget* widget, const QSize& size);
    void ShowFullScreen(QWidget* widget);
    bool IsMinimized(QWidget* widget) const;
    bool IsMaximized(QWidget* widget) const;
    bool IsFullScreen(QWidget* widget) const;

    static const char* const kStateProperty;     // "_qzj_WidgetSizeFactory_"
    static const char* const kGeometryProperty;  // "_qzj_WidgetGeometry_"

protected:
    void ShowNormal(QWidget* widget, const QSize& size, bool fixedSize);
    void ShowFullScreen(QWidget* widget, bool ownScreen);

private:
    void SetWidgetSize(QWidget* widget, const QSize& size, bool fixedSize);
    void SetWidgetGeometry(QWidget* widget, const QRect& rect, bool fixedSize);
};

}  // namespace Pellix
