#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace PictureFixtures {

// A temporary folder whose name has spaces and non-ASCII characters.
class PictureDir {
public:
    PictureDir() { QDir(m_root.path()).mkpath(Sub()); }
    QString Sub() const { return QStringLiteral("pics ä 图"); }
    QString Path() const { return m_root.path() + QLatin1Char('/') + Sub(); }

    // Writes a picture of one colour; the format follows the suffix.
    QString Make(const QString& name, const QSize& size, const QColor& color) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString file = Path() + QLatin1Char('/') + name;
        image.save(file, nullptr, 90);
        return file;
    }

private:
    QTemporaryDir m_root;
};

}  // namespace PictureFixtures
