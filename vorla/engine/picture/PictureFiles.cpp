/*
 * Stateless picture and name helpers. Snapshots are written raw to disk. A snapshot can be
 * reloaded after a short pause, stamped with a faint diagonal text mask and saved back through a
 * QSaveFile. Names are cleaned of characters a file name may not hold.
 */
#include "PictureFiles.h"

#include "EngineWait.h"
#include "tressic/Tressic.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegExp>
#include <QSaveFile>
#include <cmath>

namespace {

const char kModule[] = "CVorla";
// The mask's font size plus its letter spacing, in pixels.
constexpr int kMaskFontSize = 25;
constexpr int kMaskLetterSpacing = 1;
// The distance one character takes along a mask line, used to decide how often the text repeats.
constexpr int kMaskCell = kMaskFontSize + kMaskLetterSpacing;
// The pause before a fresh snapshot is reopened for the mask.
constexpr int kMaskDelayMs = 200;

// Draws the text in faint grey along lines rotated 315 degrees from an origin a third of the width
// in. Example: a 1920x1080 image and a 4-letter text give extent 3000*0.7071 = 2121, count
// 2121/(26*5)+1 = 17, step 2121/17+78 = 202 and half step 101. That draws 17 x 32 copies.
void DrawMask(QImage &image, const QString &text)
{
    const int width = image.width();
    const int height = image.height();
    QPainter painter(&image);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(kMaskFontSize);
    font.setWeight(0);
    font.setItalic(false);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kMaskLetterSpacing);
    painter.setFont(font);
    painter.setPen(QColor(118, 130, 135, 70));
    painter.resetTransform();
    painter.translate(width / 3, width / 3);
    painter.rotate(315);
    const int extent = static_cast<int>((width + height) * std::sin(M_PI / 4));
    const int count = extent / (kMaskCell * (text.length() + 1)) + 1;
    const int step = extent / count + kMaskCell * 3;
    const int halfStep = step / 2;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j <= 2 * count - 3; ++j)
            painter.drawText(width - step * i, height - halfStep * j, text);
}

} // namespace

QString GetValidFileName(QString text)
{
    text.replace(QRegExp("[/:*?]{}"), QString());
    // Each listed character, the space included, is removed case-sensitively; all other characters
    // pass unchanged.
    for (const char *bad : {"/", "\\", "}", "{", "*", ":", ">", "<", "|", " "})
        text.remove(QString::fromLatin1(bad), Qt::CaseSensitive);
    return text;
}

bool SavePicture2File(const QString &path, const char *data, int length)
{
    if (!data || length <= 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "save pic data error");
        return false;
    }
    // Every byte must be reported written and the flush must succeed. The close is then checked
    // through error(), so a failure at close also makes the save fail.
    const bool written = file.write(data, length) == length && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "save pic data error");
        return false;
    }
    return true;
}

void addMaskByPath(const QString &path, const QString &text)
{
    QImage image;
    if (!image.load(path)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "load imgfile failed");
        return;
    }
    engine::Wait(kMaskDelayMs);
    DrawMask(image, text);
    QSaveFile out(path);
    // Flushed by hand: commit() keeps a file whose buffered tail failed to write.
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "jpg", 100) || !out.flush() || !out.commit())
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "save masked picture failed: %s", out.errorString().toUtf8().constData());
}

QString GetElidedText(const QFont &font, const QString &text, int width)
{
    QFontMetrics metrics(font);
    // A text narrower than width comes back as is; a text of exactly width already goes through
    // elidedText.
    if (metrics.horizontalAdvance(text) < width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}
