#pragma once

#include <QString>

#include <functional>

class QWidget;

// Pages of the gallery register themselves from their own source files:
//   static const GalleryPageRegistrar reg("Buttons", 20, [](QWidget* parent) { ... });
// Pages appear ordered by `order`, then by title.
using GalleryPageFactory = std::function<QWidget*(QWidget* parent)>;

struct GalleryPageInfo {
    QString title;
    int order;
    GalleryPageFactory factory;
};

struct GalleryPageRegistrar {
    GalleryPageRegistrar(const char* title, int order, GalleryPageFactory factory);
};

QList<GalleryPageInfo> GalleryPages();
