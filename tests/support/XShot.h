#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

// What the X server itself holds for a top-level window, read back with
// GetImage: a window the program never painted reads black there, whatever an
// offscreen render of it shows.
namespace XShot {

namespace detail {
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> own(T* reply) { return Reply<T>(reply, &std::free); }
}  // namespace detail

// The first viewable child of the root whose WM_NAME contains `title`.
inline std::optional<QImage> window(const QString& display, const QString& title)
{
    using detail::own;
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        auto name = own(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (!name) continue;
        const QString text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                               xcb_get_property_value_length(name.get()));
        if (!text.contains(title)) continue;
        auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        if (!geometry || geometry->depth != 24) return std::nullopt;
        auto image = own(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
        if (!image) return std::nullopt;
        const int bytes = xcb_get_image_data_length(image.get());
        if (bytes < geometry->width * geometry->height * 4) return std::nullopt;
        QImage out(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                   QImage::Format_RGB32);
        return out.copy();
    }
    return std::nullopt;
}

// A part of the screen as the server holds it, without the pointer, which the
// server never draws into what GetImage answers.
inline std::optional<QImage> screen(const QString& display, const QRect& part)
{
    using detail::own;
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return std::nullopt;
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (s->root_depth != 24) return std::nullopt;
    auto image = own(xcb_get_image_reply(c,
                                         xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, int16_t(part.x()),
                                                       int16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()), ~0u),
                                         nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < part.width() * part.height() * 4) return std::nullopt;
    return QImage(xcb_get_image_data(image.get()), part.width(), part.height(), part.width() * 4, QImage::Format_RGB32)
        .copy();
}

// Puts the pointer at a point of the screen; true once the server has it there.
inline bool movePointer(const QString& display, const QPoint& at)
{
    using detail::own;
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    auto where = own(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    return where && where->root_x == at.x() && where->root_y == at.y();
}

// The share of pure black pixels.
inline double blackShare(const QImage& image)
{
    qint64 black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) black += (image.pixel(x, y) & 0xFFFFFF) == 0;
    return image.isNull() ? 1.0 : double(black) / (qint64(image.width()) * image.height());
}

}  // namespace XShot
