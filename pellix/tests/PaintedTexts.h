/*
 * A QPaintDevice that records text instead of pixels. The constructor renders the widget into this
 * device, and Qt's painter sends each piece of text to the nested Engine through drawTextItem. The
 * engine keeps the string and a rectangle mapped through the last transform it was given. metric
 * reports the widget's size at 96 dpi, so layout and eliding run against fixed screen metrics.
 * Texts and Items are filled only by the render in the constructor; painting done after
 * construction is not recorded.
 */
#pragma once

// The texts a widget paints, as painted (after eliding), and where: a look
// test can ask whether a name was drawn whole, and inside the widget, without
// reading pixels.

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QVector>
#include <QWidget>

namespace PellixTest {

class PaintedTexts : public QPaintDevice {
public:
    struct Item {
        QString text;
        QRectF rect;  // advance width by line height, in the widget's coordinates
    };

    // Renders `widget` as it is now and keeps every text item it draws.
    explicit PaintedTexts(QWidget* widget) : m_size(widget->size())
    {
        // Rendering asks metric for the device size, so m_size must already hold the widget's
        // size; the initializer list sets it before this body runs.
        widget->render(this, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QStringList& Texts() const { return m_engine.texts; }
    const QVector<Item>& Items() const { return m_engine.items; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Reports the widget's pixel size at a fixed 96 dpi, with millimetres derived from 25.4 mm per
    // inch. For example, a width of 960 pixels gives 960 * 254 / 960 = 254 mm.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        // Metrics not listed above answer 0.
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Only transform changes are tracked; pen, brush, font and clip changes are ignored
        // because only text placement is recorded.
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform) {
                transform = state.transform();
            }
        }
        // Images, polygons and paths produce nothing here, so Items holds text only.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        // The rectangle starts at the baseline's x, rises by the font's ascent and spans the
        // advance width by the line height. For example, baseline (10, 20) with ascent 12, height
        // 16 and advance 40 gives (10, 8) of size 40×16 before the transform.
        void drawTextItem(const QPointF& baseline, const QTextItem& item) override
        {
            texts << item.text();
            const QFontMetricsF metrics(item.font());
            const QRectF logical(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                                 metrics.height());
            items.append({item.text(), transform.mapRect(logical)});
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
        QVector<Item> items;
        QTransform transform;
    };
    QSize m_size;
    // Mutable because paintEngine() is const but must hand out a non-const engine, which Qt's
    // painter then drives.
    mutable Engine m_engine;
};

}  // namespace PellixTest
