#pragma once

// Pictures and helpers the picture-list gallery pages share.
#include "pellix/foundation/Utility.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace PictureArt {

// A numbered snapshot-like picture in one hue.
inline QImage MakeSnapshot(int number, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((number * 37) % 360, 120, 210));
    QPainter painter(&image);
    painter.setPen(QColor(43, 50, 58));
    QFont font = painter.font();
    font.setPixelSize(size.height() / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

// The host's default picture beside the program; the gallery draws a stand-in.
inline void EnsureDefaultPicture()
{
    const QString file = Pellix::GetTargetPathFile(QStringLiteral("ChannelCapture/example_pic.png"));
    if (!QFile::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(238, 241, 245));
        image.save(file);
    }
}

// Runs `then` once, just after the widget is first shown (what a user would do
// right after opening the page).
inline void OnceShown(QWidget* widget, std::function<void()> then)
{
    class Watcher : public QObject {
    public:
        Watcher(QWidget* watched, std::function<void()> then) : QObject(watched), m_then(std::move(then))
        {
            watched->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, this, [this] {
                    m_then();
                    deleteLater();
                });
            }
            return false;
        }

    private:
        std::function<void()> m_then;
    };
    new Watcher(widget, std::move(then));
}

}  // namespace PictureArt
