/*
 * Finds the embedded program's play windows by walking the X window tree below one native window,
 * then judges from the pixels on screen whether each one shows a picture. LeafWindows opens its
 * own XCB connection on each call and collects the viewable windows that have no viewable child.
 * It keeps only those at least kSmallestSide on both sides, as rectangles in root coordinates.
 * CountShown grabs each rectangle from the primary screen and passes it to ShowsPicture, which
 * samples the pixels and counts their colours.
 */
#include "ShownPictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace shownpictures {

namespace {

// The bars over a play window (its title, its buttons) and the program's
// tool bar are windows of their own too, all lower than this; a play window
// of the largest grid is higher and wider.
constexpr int kSmallestSide = 64;

// XCB replies are allocated with malloc and must be released with free. This wrapper frees each
// reply when it leaves scope, on early returns too.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool IsViewable(xcb_connection_t *c, xcb_window_t window)
{
    // A failed request gives a null reply, which counts as not viewable.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// `window`'s rectangle in the root window's coordinates; empty when gone.
QRect OnScreen(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                             &std::free);
    // The geometry's own x and y are relative to the parent, so the origin comes from translating
    // (0,0) into root coordinates instead.
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr), &std::free);
    if (!geometry || !origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

void CollectLeaves(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, int depth, std::vector<QRect> &out)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    bool mappedChild = false;
    // Once depth reaches 32 the loop does not run. The window is then treated as a leaf and
    // recorded if it is large enough.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && depth < 32; ++i) {
        if (!IsViewable(c, children[i]))
            continue;
        mappedChild = true;
        CollectLeaves(c, root, children[i], depth + 1, out);
    }
    // Depth 0 is the starting window itself. It is never reported, even when it has no viewable
    // child.
    if (mappedChild || depth == 0)
        return;
    const QRect rect = OnScreen(c, root, window);
    if (rect.width() >= kSmallestSide && rect.height() >= kSmallestSide)
        out.push_back(rect);
}

} // namespace

std::vector<QRect> LeafWindows(quintptr window)
{
    std::vector<QRect> leaves;
    // On any platform other than xcb, and for a zero id, the result is empty, so CountShown
    // reports 0 windows and 0 pictures.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return leaves;
    // A null display name connects to the display in DISPLAY. The unique_ptr disconnects on every
    // return path.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return leaves;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;
    // If the starting window itself is not viewable, nothing below it is searched.
    if (IsViewable(c.get(), xcb_window_t(window)))
        CollectLeaves(c.get(), root, xcb_window_t(window), 0, leaves);
    return leaves;
}

bool ShowsPicture(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    int total = 0;
    int most = 0;
    // Only every second row and column is sampled, about a quarter of the pixels.
    for (int y = 0; y < pixels.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); x += 2) {
            most = qMax(most, ++counts[line[x]]);
            ++total;
        }
    }
    // Example: a 100×100 grab gives 2500 samples. A black window with a little text has black in
    // about 2400 of them, and 2×2400 is not below 2500, so it is no picture. A picture needs its
    // commonest colour under 1250 samples and at least 32 distinct colours.
    return total > 0 && 2 * most < total && counts.size() >= 32;
}

int CountShown(quintptr window, int *windows)
{
    const std::vector<QRect> leaves = LeafWindows(window);
    if (windows)
        *windows = int(leaves.size());
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    int shown = 0;
    for (const QRect &leaf : leaves)
        if (ShowsPicture(screen->grabWindow(0, leaf.x(), leaf.y(), leaf.width(), leaf.height()).toImage()))
            ++shown;
    return shown;
}

} // namespace shownpictures
