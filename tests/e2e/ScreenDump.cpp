// The screen as the X server holds it, written to standard output as an XWD dump (ZPixmap, the
// root's visual). `xwd -root` composes its dump window by window, and writes a dialog that lies
// wholly inside a main window drawn the same way as black, although the server shows it; one
// GetImage of the root reads what is really on the screen.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// XCB hands out replies allocated with malloc, so they must go back through free and not delete.
struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};

// Writes field number `field` at byte offset field * 4, highest byte first. The value 100 in field
// 0 becomes 00 00 00 64 in hexadecimal; field 24 fills bytes 96 to 99, the last of the header.
void putBigEndian(std::array<unsigned char, 100> &header, int field, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        header[field * 4 + byte] = static_cast<unsigned char>(value >> (24 - 8 * byte));
}

// Visuals are grouped by depth, so each depth is searched for the root's visual id. The result
// points into the connection's setup data and is valid only until the disconnect.
const xcb_visualtype_t *visualOf(const xcb_screen_t &screen) {
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// Storage size can differ from depth: a depth of 24 is commonly kept in 32 bits per pixel. Returns
// 0 for a depth the server does not list, which the caller turns down.
int bitsPerPixel(const xcb_setup_t &setup, std::uint8_t depth) {
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(&setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

int main() {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure; the error shows only through this call.
    if (xcb_connection_has_error(connection)) {
        std::fputs("no X server\n", stderr);
        return 1;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // The first screen of the server is dumped, whichever one the display name prefers.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    const xcb_visualtype_t *visual = visualOf(*screen);
    const int bits = bitsPerPixel(*setup, screen->root_depth);
    if (!visual || (bits != 24 && bits != 32)) {
        std::fputs("the screen is not true colour\n", stderr);
        return 1;
    }
    // Asks for the whole root in one request, with all bits of the plane mask set so that no
    // colour plane is dropped.
    const std::unique_ptr<xcb_get_image_reply_t, FreeDeleter> image(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, ~0U),
        nullptr));
    if (!image) {
        std::fputs("the screen could not be read\n", stderr);
        xcb_disconnect(connection);
        return 1;
    }
    const int length = xcb_get_image_data_length(image.get());
    const std::uint32_t width = screen->width_in_pixels;
    const std::uint32_t height = screen->height_in_pixels;
    // Taken from the data received, so that any padding at the end of a line is counted. A screen
    // of 1920 by 1080 at 32 bits gives 8294400 / 1080 = 7680 bytes. A height of 0 would divide by
    // zero.
    const std::uint32_t bytesPerLine = height ? static_cast<std::uint32_t>(length) / height : 0;

    std::array<unsigned char, 100> header{};
    // The order is fixed by the XWD format: 25 fields of 4 bytes make the 100 bytes named in the
    // first one. The header size leaves no room for a window name and the colour count is 0, so
    // the pixels follow directly.
    const std::array<std::uint32_t, 25> fields{
        100, 7, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root_depth, width, height, 0,
        setup->image_byte_order, setup->bitmap_format_scanline_unit, setup->bitmap_format_bit_order,
        setup->bitmap_format_scanline_pad, static_cast<std::uint32_t>(bits), bytesPerLine, visual->_class,
        visual->red_mask, visual->green_mask, visual->blue_mask, visual->bits_per_rgb_value, 0, 0,
        width, height, 0, 0, 0};
    for (int field = 0; field < 25; ++field)
        putBigEndian(header, field, fields[field]);
    std::fwrite(header.data(), 1, header.size(), stdout);
    // Pixels go out as the server sent them; only the header is big-endian, and its byte order
    // field tells a reader how to take the pixels.
    std::fwrite(xcb_get_image_data(image.get()), 1, static_cast<std::size_t>(length), stdout);
    xcb_disconnect(connection);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
