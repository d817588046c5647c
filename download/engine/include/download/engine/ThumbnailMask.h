// The diagonal text mask drawn over a download's thumbnail when the task
// asks for a watermark. Needs a QGuiApplication (fonts); any thread.
#pragma once

#include <QImage>
#include <QString>

class ThumbnailMask {
public:
    static constexpr int kPointSize = 25;

    struct Geometry {
        int n = 0;    // columns; rows are max(2n - 2, 1)
        int step = 0; // distance between texts
        int half = 0; // distance between rows
        int rows() const { return n > 1 ? 2 * n - 2 : 1; }
    };
    // The layout for a picture of width x height and a text of textLength
    // characters.
    static Geometry Layout(int width, int height, int textLength);

    // Draws the mask onto the picture.
    static void Draw(QImage &picture, const QString &text);

    // Masks the picture file in place: written beside it and renamed over
    // it, so a failed save leaves the unmasked picture. False when the file
    // cannot be loaded or saved.
    static bool AddMaskByPath(const QString &path, const QString &text);
};
