// Plain exports for embedding hosts, and the control's class factory.
#include "CVorla.h"
#include "DraxelJson.h"

#include "activeqt/QAxFactory.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>

// C linkage and default visibility let hosts look these functions up by their plain names.
#define DRAXEL_EXPORT extern "C" __attribute__((visibility("default")))

QAXFACTORY_DEFAULT(CVorla, "{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D01}", "{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D02}",
                   "{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D03}", "{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D04}",
                   "{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D05}")

namespace {
QWidget *FindWidget(int wnd)
{
    // A window id of 0 is refused. The loop skips widgets without a native window, whose
    // internalWinId is 0.
    if (wnd == 0)
        return nullptr;
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->internalWinId() && static_cast<int>(widget->internalWinId()) == wnd)
            return widget;
    return nullptr;
}
} // namespace

DRAXEL_EXPORT int createWnd(int parentWnd)
{
    QWidget *parent = FindWidget(parentWnd);
    // An unknown parent id returns 0, the same value a host gets for any failure here.
    if (!parent)
        return 0;
    // The control is made without a parent; adding it to the layout reparents it. A parent with no
    // layout gets a horizontal box with no margins or spacing, so the control fills it.
    CVorla *control = new CVorla(nullptr);
    QLayout *layout = parent->layout();
    if (!layout) {
        auto *box = new QHBoxLayout(parent);
        box->setSpacing(0);
        box->setContentsMargins(0, 0, 0, 0);
        layout = box;
    }
    layout->addWidget(control);
    control->resize(parent->size());
    control->StartRectTimer();
    // winId creates the native window if needed. This id is what the host passes to
    // requestInterface, and what the callback reports for this control.
    return static_cast<int>(control->winId());
}

DRAXEL_EXPORT int requestInterface(int wnd, const char *json)
{
    if (!json)
        return 0;
    // The request is decoded before it is logged and posted, so the log shows the decoded text
    // with secrets masked.
    const QString decoded = UrlDecode(QString::fromUtf8(json));
    TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "Web给OCX发送的命令:%s",
                 tressic::MaskSecrets(decoded.toUtf8().toStdString()).c_str());
    // An id that matches no control drops the request; the return is 0 either way.
    if (CVorla *control = CVorla::FindByWinId(wnd))
        control->PostWebRequest(decoded);
    return 0;
}

DRAXEL_EXPORT int setIntegrationCallBack(IntegrationCallBack callback)
{
    // The callback is one static shared by every control.
    CVorla::SetIntegrationCallBack(callback);
    return 0;
}
