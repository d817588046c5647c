/*
 * Collects gallery pages from registrar objects into one process-wide list and returns a copy
 * sorted by order, then title.
 */
#include "GalleryPage.h"

#include <QList>

#include <algorithm>

namespace {
QList<GalleryPageInfo>& Pages()
{
    // Function-local static, so registrars' static initializers in other source files find the
    // list built whatever order those initializers run in.
    static QList<GalleryPageInfo> s_pages;
    return s_pages;
}
}  // namespace

GalleryPageRegistrar::GalleryPageRegistrar(const char* title, int order, GalleryPageFactory factory)
{
    Pages().append({QString::fromUtf8(title), order, std::move(factory)});
}

QList<GalleryPageInfo> GalleryPages()
{
    QList<GalleryPageInfo> pages = Pages();
    std::stable_sort(pages.begin(), pages.end(), [](const GalleryPageInfo& a, const GalleryPageInfo& b) {
        return a.order != b.order ? a.order < b.order : a.title < b.title;
    });
    return pages;
}
