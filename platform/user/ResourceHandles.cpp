// Menus, accelerator tables, bitmaps, icons and cursors made from resources and image files.

#include "platform/user/ResourceHandles.h"

#include "platform/base/ErrorCodes.h"
#include "platform/base/NeverDestroyed.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/SysColors.h"
#include "platform/res/Templates.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

using fln::res::MenuTemplateItem;

namespace {

using Bytes = std::span<const BYTE>;

// Sets the thread's last error and returns a null handle of the asked type, so that a failure path
// can report its code and return in one statement.
template<typename Handle>
Handle Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// The bytes of a resource; nothing (with the last error set) when it is missing.
std::optional<Bytes> FindData(HINSTANCE instance, LPCWSTR name, LPCWSTR type)
{
    // A failed lookup returns without setting an error here, so the caller sees whatever
    // FindResourceW left.
    HRSRC found = FindResourceW(instance, name, type);
    if (!found)
        return std::nullopt;
    // The load and the lock are chained; only a null result from the lock is checked, and it is
    // reported as ERROR_RESOURCE_DATA_NOT_FOUND.
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
    if (!data) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    // The span's length comes from SizeofResource, and every reader below checks its offsets
    // against that length.
    return Bytes(data, SizeofResource(instance, found));
}

// True only when no instance is given and the name is an integer id inside the inclusive range.
// For example, a null instance with id 32512 and the range 32512 to 32517 gives true, while a
// string name or a non-null instance gives false.
bool IsSystemName(HINSTANCE instance, LPCWSTR name, ULONG_PTR first, ULONG_PTR last)
{
    auto id = reinterpret_cast<ULONG_PTR>(name);
    return !instance && IS_INTRESOURCE(name) && id >= first && id <= last;
}

// ---- menus

bool AppendMenuItems(HMENU menu, const std::vector<MenuTemplateItem>& items, bool extended)
{
    // Of the classic template's option bits, only these state and layout bits reach AppendMenuW;
    // the rest, such as the popup and end-of-level bits, are rebuilt from the decoded fields or
    // dropped.
    constexpr UINT kKeptOptions = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP;
    // Items are added in template order, and each popup's children are built by recursion before
    // the popup itself is attached to its parent.
    for (const MenuTemplateItem& item : items) {
        HMENU popup = nullptr;
        if (item.isPopup) {
            popup = CreatePopupMenu();
            // When the children cannot be added, the half-built popup is destroyed here, because
            // it is not yet attached to any menu that could own it.
            if (!popup || !AppendMenuItems(popup, item.children, extended)) {
                DestroyMenu(popup);
                return false;
            }
        }
        // The text is copied into a CString because MENUITEMINFOW takes a writable buffer.
        CString text = item.text;
        BOOL added = FALSE;
        if (extended) {
            MENUITEMINFOW info {};
            info.cbSize = sizeof info;
            // The submenu bit is set only for popups and the string bit only for non-empty text,
            // so separators and text-less items carry no string.
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | (popup ? MIIM_SUBMENU : 0) | (text.IsEmpty() ? 0 : MIIM_STRING);
            info.fType = item.type;
            info.fState = item.state;
            info.wID = item.id;
            info.hSubMenu = popup;
            info.dwTypeData = text.GetBuffer();
            // Inserting by position at the current item count appends the item at the end.
            added = InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
            text.ReleaseBuffer();
        } else if (item.isSeparator) {
            added = AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            // For a popup, the id argument carries the submenu handle instead of the command id.
            UINT flags = (item.options & kKeptOptions) | (popup ? MF_POPUP : MF_STRING);
            added = AppendMenuW(menu, flags, popup ? reinterpret_cast<UINT_PTR>(popup) : item.id, text);
        }
        // Only the popup made for this item is destroyed here; the items already appended stay in
        // the menu, which the caller destroys.
        if (!added) {
            DestroyMenu(popup);
            return false;
        }
    }
    return true;
}

// Both a template that does not decode and one whose items cannot be added are reported as
// ERROR_RESOURCE_DATA_NOT_FOUND.
HMENU MenuFromTemplate(const void* data, std::size_t size)
{
    auto decoded = fln::res::DecodeMenuTemplate(data, size);
    if (!decoded)
        return Fail<HMENU>(ERROR_RESOURCE_DATA_NOT_FOUND);
    HMENU menu = CreateMenu();
    if (!AppendMenuItems(menu, decoded->items, decoded->extended)) {
        // Destroying the top menu also removes the popups that are already attached to it.
        DestroyMenu(menu);
        return Fail<HMENU>(ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    return menu;
}

// ---- packed device-independent bitmaps

WORD Word(Bytes data, std::size_t at) { return WORD(data[at] | data[at + 1] << 8); }
// Little-endian. For example, the bytes 01 02 03 04 read as 0x04030201.
DWORD Dword(Bytes data, std::size_t at) { return Word(data, at) | DWORD(Word(data, at + 2)) << 16; }

// A packed DIB checked against its length: header, colour table (or bit-field masks), rows.
struct PackedDib {
    // A rebuilt copy of the image: a 40-byte header, then the colour table, then the rows.
    std::vector<BYTE> bytes;
    // Both ParsePackedDib and DibFromSurface set this to the header size.
    std::size_t tableOffset = 0;
    // The number of RGBQUAD entries that are kept; pixel() treats any index at or above it as out
    // of range.
    std::size_t colours = 0;
    // Equals tableOffset plus colours times four, so the rows follow the table directly.
    std::size_t bitsOffset = 0;
    // The bytes per row, rounded up to a multiple of four.
    std::size_t stride = 0;
    // DecodeIconDib uses this length to find the mask that follows the colour rows.
    std::size_t sourceLength = 0; // the bytes it took in the data it was read from

    // Reinterprets the start of bytes, so bytes must hold at least a whole header before this is
    // called.
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    const BITMAPINFOHEADER& header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()); }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    int width() const { return header().biWidth; }
    // A negative biHeight marks top-down rows; the magnitude is the row count.
    int height() const { return std::abs(header().biHeight); }
    int bitCount() const { return header().biBitCount; }
    RGBQUAD* table() { return reinterpret_cast<RGBQUAD*>(bytes.data() + tableOffset); }
    const RGBQUAD* table() const { return reinterpret_cast<const RGBQUAD*>(bytes.data() + tableOffset); }
    BYTE* bits() { return bytes.data() + bitsOffset; }
    const BYTE* bits() const { return bytes.data() + bitsOffset; }
    // Rows counted from the top, whichever way they are stored.
    const BYTE* row(int y) const { return bits() + stride * static_cast<std::size_t>(header().biHeight < 0 ? y : height() - 1 - y); }
    // The writable form reuses the const lookup, so there is only one place that computes row
    // positions.
    BYTE* row(int y) { return const_cast<BYTE*>(std::as_const(*this).row(y)); }

    // A palette index for 1, 4 and 8 bits per pixel.
    unsigned index(int x, int y) const
    {
        // The leftmost pixel sits in the high bits of a byte. With 4 bits per pixel and x = 3, bit
        // = 12, so the value is byte 1 shifted right by 8 - 4 - 4 = 0 and masked with 0xF, which
        // is the low nibble.
        unsigned bpp = bitCount();
        unsigned bit = static_cast<unsigned>(x) * bpp;
        return (row(y)[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
    }
    // 0xAARRGGBB; alpha comes only from 32-bit pixels.
    uint32_t pixel(int x, int y) const
    {
        // Stored bytes run blue, green, red (then alpha), so they are reassembled with blue in the
        // low byte.
        const BYTE* r = row(y);
        switch (bitCount()) {
        case 32: return r[4 * x] | r[4 * x + 1] << 8 | r[4 * x + 2] << 16 | uint32_t(r[4 * x + 3]) << 24;
        case 24: return r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16 | 0xFF000000u;
        default: {
            unsigned i = index(x, y);
            // An index beyond the kept table reads as opaque black, so reading a pixel never goes
            // past the table.
            if (i >= colours)
                return 0xFF000000u;
            const RGBQUAD& c = table()[i];
            return c.rgbBlue | c.rgbGreen << 8 | c.rgbRed << 16 | 0xFF000000u;
        }
        }
    }
};

// The values of BI_RGB and BI_BITFIELDS.
constexpr DWORD kBiRgb = 0, kBiBitFields = 3;
// The largest width or height accepted, for both DIBs and PNG files.
constexpr LONG kMaxSide = 16384;

// The DIB at the start of the bytes; heightDivisor 2 reads an icon image (colour rows over mask rows).
std::optional<PackedDib> ParsePackedDib(Bytes data, int heightDivisor = 1)
{
    // The header is copied out with memcpy because resource or file bytes need not be aligned for
    // a direct cast.
    BITMAPINFOHEADER header;
    if (data.size() < sizeof header)
        return std::nullopt;
    std::memcpy(&header, data.data(), sizeof header);
    unsigned bpp = header.biBitCount;
    // The drawing layer takes plain 1-, 4-, 8-, 24- and 32-bit rows; 32-bit bit fields are read
    // when they are the plain layout (the masks follow a 40-byte header, or sit inside a longer one).
    bool knownDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
    bool bitFields = header.biCompression == kBiBitFields;
    if (bitFields) {
        constexpr std::size_t kMasksAt = sizeof header;
        // Bit fields are accepted only for 32 bits per pixel, with room for three masks after the
        // 40-byte header; a longer header must be at least 52 bytes so that the masks lie inside
        // it.
        if (bpp != 32 || data.size() < kMasksAt + 12 || (header.biSize != sizeof header && header.biSize < kMasksAt + 12))
            return std::nullopt;
        // The masks must select red, green and blue exactly as the plain 32-bit layout does, so
        // the rows can be copied unchanged and relabelled BI_RGB further down.
        if (Dword(data, kMasksAt) != 0xFF0000 || Dword(data, kMasksAt + 4) != 0xFF00 || Dword(data, kMasksAt + 8) != 0xFF)
            return std::nullopt;
    }
    // An icon image that declares a height of 64 has 32 colour rows. The sign is kept, so the rows
    // keep their order.
    LONG height = header.biHeight / heightDivisor;
    // The checks reject headers that are too short or too long for the data, other depths and
    // compressions, a width that is not positive or is too large, a height of zero or too large,
    // and tables of more than 256 entries.
    if (header.biSize < sizeof header || header.biSize > data.size() || !knownDepth || (header.biCompression != kBiRgb && !bitFields)
        || header.biWidth <= 0 || header.biWidth > kMaxSide || height == 0 || std::abs(height) > kMaxSide || header.biClrUsed > 256)
        return std::nullopt;
    PackedDib dib;
    // With 8 bits per pixel and biClrUsed 0 there are 256 entries; with 4 bits and biClrUsed 10
    // there are 10. For 24 and 32 bits, any biClrUsed entries are carried along but never used by
    // pixel().
    dib.colours = bpp <= 8 ? (header.biClrUsed ? header.biClrUsed : std::size_t(1) << bpp) : header.biClrUsed;
    // This is where the table starts in the source. After a 40-byte header with bit fields, the 12
    // mask bytes are skipped; with a longer header the masks lie inside it, so the table starts at
    // biSize.
    std::size_t sourceTable = header.biSize + (bitFields && header.biSize == sizeof header ? 12 : 0);
    // Our copy always has the plain 40-byte header, so that BITMAPINFO reads it.
    dib.tableOffset = sizeof header;
    dib.bitsOffset = dib.tableOffset + dib.colours * sizeof(RGBQUAD);
    // For a width of 13 at 1 bit per pixel, (13 + 31) / 32 * 4 = 4 bytes; for a width of 10 at 24
    // bits, (240 + 31) / 32 * 4 = 32 bytes, which is 30 bytes of pixels and 2 of padding.
    dib.stride = (static_cast<std::size_t>(header.biWidth) * bpp + 31) / 32 * 4;
    std::size_t rows = dib.stride * static_cast<std::size_t>(std::abs(height));
    // The whole table and all rows must be present; for an icon this covers only the colour half,
    // and the mask is checked by its caller.
    std::size_t needed = sourceTable + dib.colours * sizeof(RGBQUAD) + rows;
    if (data.size() < needed)
        return std::nullopt;
    dib.sourceLength = needed;
    // The copy drops any header bytes past 40, so the header is rewritten to match: 40 bytes, the
    // divided height, BI_RGB (the masks were checked to be the plain layout) and the true row
    // size.
    header.biSize = sizeof header;
    header.biHeight = height;
    header.biCompression = kBiRgb;
    header.biSizeImage = static_cast<DWORD>(rows);
    dib.bytes.resize(dib.bitsOffset + rows);
    std::memcpy(dib.bytes.data(), &header, sizeof header);
    // The table and rows are contiguous in the source after sourceTable, so one copy takes both.
    std::memcpy(dib.bytes.data() + dib.tableOffset, data.data() + sourceTable, dib.bitsOffset - dib.tableOffset + rows);
    return dib;
}

// pixel() keeps red in bits 16 to 23, whereas a COLORREF keeps red in its low byte. For example,
// 0xFF112233 becomes RGB(0x11, 0x22, 0x33); the alpha byte is dropped.
COLORREF SwapRedBlue(uint32_t bgr) { return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF); }

// Replaces colours (COLORREF to COLORREF) in the colour table, or in the pixels of 24- and 32-bit DIBs.
template<typename Map>
void RemapColours(PackedDib& dib, Map map)
{
    // Each pixel or table entry is passed to the map as a COLORREF, and the result is written back
    // channel by channel.
    auto apply = [&](BYTE& blue, BYTE& green, BYTE& red) {
        COLORREF mapped = map(RGB(red, green, blue));
        red = GetRValue(mapped), green = GetGValue(mapped), blue = GetBValue(mapped);
    };
    // For palette images only the table entries change, so every pixel that uses an entry changes
    // with it.
    if (dib.bitCount() <= 8) {
        for (std::size_t i = 0; i < dib.colours; ++i)
            apply(dib.table()[i].rgbBlue, dib.table()[i].rgbGreen, dib.table()[i].rgbRed);
        return;
    }
    // Other depths are left unchanged.
    if (dib.bitCount() < 24)
        return;
    // A step of 3 or 4 bytes; in 32-bit rows the fourth (alpha) byte is not touched.
    int step = dib.bitCount() / 8;
    for (int y = 0; y < dib.height(); ++y) {
        BYTE* p = dib.row(y);
        for (int x = 0; x < dib.width(); ++x, p += step)
            apply(p[0], p[1], p[2]);
    }
}

void ApplyColourFlags(PackedDib& dib, UINT flags)
{
    // Transparency is applied before the 3D colour mapping, so the mapping sees the window colour
    // already in place.
    if (flags & LR_LOADTRANSPARENT) {
        // The first pixel's colour (its palette entry, for palette images) becomes the window colour.
        COLORREF window = GetSysColor(COLOR_WINDOW);
        if (dib.bitCount() <= 8) {
            // The index read at (0, 0) is that of the top-left pixel, whichever way the rows are
            // stored.
            unsigned i = dib.index(0, 0);
            if (i < dib.colours)
                dib.table()[i] = { GetBValue(window), GetGValue(window), GetRValue(window), 0 };
        } else {
            // Every 24- or 32-bit pixel equal to the top-left one is replaced, not only those that
            // border it.
            COLORREF first = SwapRedBlue(dib.pixel(0, 0));
            RemapColours(dib, [&](COLORREF c) { return c == first ? window : c; });
        }
    }
    // Only these three exact greys are replaced; any other colour passes through unchanged.
    if (flags & LR_LOADMAP3DCOLORS) {
        RemapColours(dib, [](COLORREF c) {
            switch (c) {
            case RGB(128, 128, 128): return GetSysColor(COLOR_3DSHADOW);
            case RGB(192, 192, 192): return GetSysColor(COLOR_3DFACE);
            case RGB(223, 223, 223): return GetSysColor(COLOR_3DLIGHT);
            default: return c;
            }
        });
    }
}

// A bitmap from the DIB: a DIB section, or a device bitmap; scaled when a size is given.
HBITMAP BitmapFromDib(const PackedDib& dib, int cx, int cy, bool section)
{
    // A size of zero or less keeps the DIB's own width or height.
    int width = cx > 0 ? cx : dib.width(), height = cy > 0 ? cy : dib.height();
    // Either a device bitmap is initialised from the rows, or a DIB section is made and the rows
    // are copied into the memory it returns.
    auto make = [&](const PackedDib& source) -> HBITMAP {
        if (!section)
            return CreateDIBitmap(nullptr, &source.header(), CBM_INIT, source.bits(), source.info(), DIB_RGB_COLORS);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, source.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits)
            std::memcpy(bits, source.bits(), source.bytes.size() - source.bitsOffset);
        return bitmap;
    };
    HBITMAP original = make(dib);
    // When the size already matches, or the first bitmap could not be made, no scaling is done.
    if (!original || (width == dib.width() && height == dib.height()))
        return original;
    // The copy keeps the header, table and row order. Its rows serve only as a buffer of the new
    // length, because StretchBlt then covers the whole target.
    PackedDib scaled = dib;
    scaled.header().biWidth = width;
    scaled.header().biHeight = dib.header().biHeight < 0 ? -height : height;
    scaled.stride = (static_cast<std::size_t>(width) * dib.bitCount() + 31) / 32 * 4;
    scaled.bytes.resize(scaled.bitsOffset + scaled.stride * height);
    scaled.header().biSizeImage = static_cast<DWORD>(scaled.stride * height);
    HBITMAP target = make(scaled);
    if (target) {
        fln::gdi::MemoryDC from(nullptr, original), to(nullptr, target);
        // COLORONCOLOR drops or repeats rows and columns instead of blending them, so palette
        // indices stay valid.
        SetStretchBltMode(to, COLORONCOLOR);
        StretchBlt(to, 0, 0, width, height, from, 0, 0, dib.width(), dib.height(), SRCCOPY);
    }
    // The unscaled bitmap is deleted in every case; a null target is returned as it is.
    DeleteObject(original);
    return target;
}

// ---- images with opacity (icons, cursors, PNG files)

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface NewSurface(int width, int height)
{
    // An invalid size or allocation failure shows as an error status, which is turned into a null
    // Surface.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return surface;
}

// The image at the given size, as premultiplied ARGB.
Surface Scaled(cairo_surface_t* source, int width, int height)
{
    // Draws the source onto a new ARGB32 surface; at the same size this serves only to convert the
    // format.
    Surface target = NewSurface(width, height);
    if (!target)
        return nullptr;
    cairo_t* cr = cairo_create(target.get());
    int sourceWidth = cairo_image_surface_get_width(source), sourceHeight = cairo_image_surface_get_height(source);
    // For example, 16 x 16 drawn into 32 x 32 gives scale factors of 2.0 on both axes.
    cairo_scale(cr, double(width) / sourceWidth, double(height) / sourceHeight);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // SOURCE replaces the target pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The flush is needed before the pixels are read directly.
    cairo_surface_flush(target.get());
    return target;
}

// The eight-byte PNG file signature.
bool IsPng(Bytes data) { return data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }

// The size the header chunk declares, which must come first.
std::optional<SIZE> PngSize(Bytes data)
{
    // That is 8 signature bytes, 8 bytes of chunk length and type, and 8 bytes of width and
    // height.
    constexpr std::size_t kHeaderEnd = 8 + 8 + 8;
    if (data.size() < kHeaderEnd || std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // Sides are big-endian; the top bit is masked off, so the value can never be negative.
    auto side = [&](std::size_t at) { return LONG((data[at] & 0x7F) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]); };
    return SIZE { side(16), side(20) };
}

Surface DecodePng(Bytes data)
{
    // A few bytes may declare a picture of gigabytes: take no more than a bitmap may hold.
    auto size = IsPng(data) ? PngSize(data) : std::nullopt;
    // The declared size is checked before any decoding, so an oversized image is rejected before
    // memory is allocated for it.
    if (!size || size->cx > kMaxSide || size->cy > kMaxSide)
        return nullptr;
    struct Reader {
        Bytes rest;
    } reader { data };
    // A read past the end returns READ_ERROR, so a truncated file fails instead of reading beyond
    // the span.
    auto read = [](void* closure, unsigned char* out, unsigned int length) {
        auto& r = *static_cast<Reader*>(closure);
        if (length > r.rest.size())
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r.rest.data(), length);
        r.rest = r.rest.subspan(length);
        return CAIRO_STATUS_SUCCESS;
    };
    Surface surface(cairo_image_surface_create_from_png_stream(read, &reader));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Opaque files come as RGB24 (the top byte unspecified), deep ones as floats: bring every
    // one to ARGB32, which the rest reads.
    if (cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32)
        return surface;
    // Scaling to the image's own size paints the RGB24 or float surface onto an ARGB32 one.
    return Scaled(surface.get(), cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()));
}

// An icon image stored as a DIB: colour rows, then a 1-bit mask (1: transparent).
Surface DecodeIconDib(Bytes data)
{
    // With a divisor of 2, only the colour half of the declared height is parsed.
    auto colour = ParsePackedDib(data, 2);
    if (!colour)
        return nullptr;
    int width = colour->width(), height = colour->height();
    // The mask has 1 bit per pixel with rows padded to 4 bytes; for a width of 32 or of 16 that is
    // 4 bytes.
    std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    // ParsePackedDib made sure sourceLength does not exceed the data, so this subtraction cannot
    // wrap.
    if (data.size() - colour->sourceLength < maskStride * height)
        return nullptr;
    const BYTE* mask = data.data() + colour->sourceLength;
    // A 32-bit image counts as having alpha when any pixel's top byte is non-zero; an image whose
    // alpha bytes are all zero uses the mask instead.
    bool alpha = false;
    if (colour->bitCount() == 32)
        for (int y = 0; y < height && !alpha; ++y)
            for (int x = 0; x < width && !alpha; ++x)
                alpha = colour->pixel(x, y) >> 24;
    Surface surface = NewSurface(width, height);
    if (!surface)
        return nullptr;
    auto* out = cairo_image_surface_get_data(surface.get());
    int outStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // Mask rows are stored in the same order as the colour rows.
        const BYTE* maskRow = mask + maskStride * (colour->header().biHeight < 0 ? y : height - 1 - y);
        auto* target = reinterpret_cast<uint32_t*>(out + static_cast<std::size_t>(outStride) * y);
        for (int x = 0; x < width; ++x) {
            uint32_t p = colour->pixel(x, y);
            // A mask bit of 1 gives alpha 0; a mask bit of 0 gives 255.
            unsigned a = alpha ? p >> 24 : ((maskRow[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
            // Rounded premultiplication: a channel of 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            auto premultiply = [a](uint32_t c, int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255 << shift; };
            // Cairo's ARGB32 is one native uint32 per pixel, alpha in the top byte, with colours
            // premultiplied.
            target[x] = a << 24 | premultiply(p, 16) | premultiply(p, 8) | premultiply(p, 0);
        }
    }
    // The surface must be marked dirty after direct writes, before cairo reads it again.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Icon and cursor images are told apart by the PNG signature; anything else is taken as a DIB with
// a mask.
Surface DecodeIconImage(Bytes data) { return IsPng(data) ? DecodePng(data) : DecodeIconDib(data); }

// A top-down 32-bit DIB (blue, green, red, opacity, not premultiplied) of the image.
PackedDib DibFromSurface(cairo_surface_t* surface)
{
    // The result has no colour table, so the rows start straight after the header, and each 4-byte
    // pixel needs no row padding.
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    PackedDib dib;
    dib.tableOffset = dib.bitsOffset = sizeof(BITMAPINFOHEADER);
    dib.stride = static_cast<std::size_t>(width) * 4;
    dib.bytes.resize(dib.bitsOffset + dib.stride * height);
    dib.header() = { sizeof(BITMAPINFOHEADER), width, -height, 1, 32, kBiRgb, static_cast<DWORD>(dib.stride * height), 0, 0, 0, 0 };
    const auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(stride) * y);
        auto* target = reinterpret_cast<uint32_t*>(dib.row(y));
        for (int x = 0; x < width; ++x) {
            uint32_t p = source[x];
            unsigned a = p >> 24;
            // Undoes premultiplication with rounding and caps at 255: 100 at alpha 128 gives
            // (25500 + 64) / 128 = 199. Fully transparent pixels become black.
            auto straight = [a](uint32_t c, int shift) { return a ? std::min(255u, (((c >> shift) & 0xFF) * 255 + a / 2) / a) << shift : 0; };
            target[x] = a << 24 | straight(p, 16) | straight(p, 8) | straight(p, 0);
        }
    }
    return dib;
}

HICON IconFromSurface(cairo_surface_t* surface, bool isIcon, POINT hotSpot)
{
    PackedDib colour = DibFromSurface(surface);
    int width = colour.width(), height = colour.height();
    // Mask rows are padded to 2 bytes, as CreateBitmap expects; a width of 13 gives 2 bytes.
    std::size_t maskStride = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    std::vector<BYTE> maskBits(maskStride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((colour.pixel(x, y) >> 24) == 0)
                maskBits[maskStride * y + x / 8] |= BYTE(0x80 >> (x % 8));
    ICONINFO info { isIcon, static_cast<DWORD>(hotSpot.x), static_cast<DWORD>(hotSpot.y), nullptr, nullptr };
    info.hbmMask = CreateBitmap(width, height, 1, 1, maskBits.data());
    // The colour bitmap is a 32-bit DIB section that keeps the straight alpha.
    info.hbmColor = BitmapFromDib(colour, 0, 0, true);
    HICON icon = info.hbmMask && info.hbmColor ? CreateIconIndirect(&info) : nullptr;
    // Both bitmaps are deleted here whether or not an icon was made.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // Any failure is reported as ERROR_NOT_ENOUGH_MEMORY.
    return icon ? icon : Fail<HICON>(ERROR_NOT_ENOUGH_MEMORY);
}

// The icon or cursor size asked for: the given one, the system's with LR_DEFAULTSIZE, or 0 (the image's own).
SIZE RequestedSize(UINT type, int cx, int cy, UINT flags)
{
    // Without LR_DEFAULTSIZE, a zero side stays zero. With it, an icon asked for with cx 0 and cy
    // 48 becomes the system icon width by 48.
    bool cursor = type == IMAGE_CURSOR;
    if (flags & LR_DEFAULTSIZE) {
        cx = cx ? cx : GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    }
    return { cx, cy };
}

// A decoded icon or cursor image brought to the requested size, its hot spot moved along.
HICON MakeIcon(Surface image, bool isIcon, POINT hotSpot, SIZE requested)
{
    // A null image means decoding failed, so the error names the resource data.
    if (!image)
        return Fail<HICON>(ERROR_RESOURCE_DATA_NOT_FOUND);
    int width = cairo_image_surface_get_width(image.get()), height = cairo_image_surface_get_height(image.get());
    int cx = requested.cx ? requested.cx : width, cy = requested.cy ? requested.cy : height;
    if (cx != width || cy != height) {
        // The hot spot scales with the image: (16, 16) on a 32-pixel image grown to 48 becomes
        // (24, 24). The 64-bit product keeps large values from overflowing.
        hotSpot = { LONG(int64_t(hotSpot.x) * cx / width), LONG(int64_t(hotSpot.y) * cy / height) };
        // Assigning the new surface releases the old one.
        image = Scaled(image.get(), cx, cy);
        if (!image)
            return Fail<HICON>(ERROR_NOT_ENOUGH_MEMORY);
    }
    return IconFromSurface(image.get(), isIcon, hotSpot);
}

// The index of the image nearest the requested size (the system icon size when none is), deepest first.
template<typename Entry>
std::size_t NearestImage(const std::vector<Entry>& entries, SIZE requested, bool cursor)
{
    // Callers must pass a non-empty list. Sides that were not asked for fall back to the system
    // metric, so the choice does not depend on the image's own size.
    int cx = requested.cx ? requested.cx : GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    int cy = requested.cy ? requested.cy : GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    // The size difference is compared first, then the negated bit count, so a deeper image wins
    // ties. With a 32 x 32 request, entries 32x32@8, 32x32@32 and 48x48@32 score (0, -8), (0, -32)
    // and (32, -32), so the second is chosen.
    auto distance = [&](const Entry& e) { return std::tuple(std::abs(e.width - cx) + std::abs(e.height - cy), -int(e.bitCount)); };
    auto best = std::min_element(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return distance(a) < distance(b); });
    return static_cast<std::size_t>(best - entries.begin());
}

// Uses two lookups: the group directory picks an image id, and that id is then looked up in the
// image type.
HICON IconFromResource(HINSTANCE instance, LPCWSTR name, UINT type, SIZE requested)
{
    bool cursor = type == IMAGE_CURSOR;
    auto group = FindData(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!group)
        return nullptr;
    auto entries = fln::res::DecodeIconGroup(group->data(), group->size(), cursor);
    // A group that does not decode, or one that lists no images, is reported as missing data.
    if (!entries || entries->empty())
        return Fail<HICON>(ERROR_RESOURCE_DATA_NOT_FOUND);
    const auto& entry = (*entries)[NearestImage(*entries, requested, cursor)];
    auto image = FindData(instance, MAKEINTRESOURCEW(entry.imageId), cursor ? RT_CURSOR : RT_ICON);
    if (!image)
        return nullptr;
    POINT hotSpot {};
    if (cursor) {
        // A cursor image begins with two little-endian WORDs holding the hot spot, followed by the
        // image itself.
        if (image->size() < 4)
            return Fail<HICON>(ERROR_RESOURCE_DATA_NOT_FOUND);
        hotSpot = { (*image)[0] | (*image)[1] << 8, (*image)[2] | (*image)[3] << 8 };
        *image = image->subspan(4);
    }
    return MakeIcon(DecodeIconImage(*image), !cursor, hotSpot, requested);
}

// ---- files

std::optional<std::vector<BYTE>> ReadFile(LPCWSTR name)
{
    // The wide name is converted with WideToUtf8 before the file is opened in binary mode.
    std::ifstream file(WideToUtf8(name), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is expected; only bad() marks a failed read.
    if (file.bad())
        return std::nullopt;
    return bytes;
}

// An icon (.ico) or cursor (.cur) file: a directory of images, each a PNG or a DIB.
HICON IconFromIconFile(Bytes data, UINT type, SIZE requested)
{
    bool cursor = type == IMAGE_CURSOR;
    // The directory header holds a reserved 0, the type (1 for icons, 2 for cursors) and a count,
    // which must not be zero.
    if (data.size() < 6 || Word(data, 0) != 0 || Word(data, 2) != (cursor ? 2 : 1) || Word(data, 4) == 0)
        return Fail<HICON>(ERROR_INVALID_PARAMETER);
    struct Entry {
        int width, height;
        WORD bitCount;
        POINT hotSpot;
        DWORD size, offset;
    };
    std::vector<Entry> entries;
    // Each entry is 16 bytes long, starting at offset 6.
    for (std::size_t i = 0, count = Word(data, 4); i < count; ++i) {
        std::size_t at = 6 + 16 * i;
        if (data.size() < at + 16)
            return Fail<HICON>(ERROR_INVALID_PARAMETER);
        // A width or height byte of 0 means 256. For icons the bit count is read from offset 6;
        // for cursors the WORDs at offsets 4 and 6 are the hot spot, and the bit count is 0, so
        // only the size decides among them.
        Entry e { data[at] ? data[at] : 256, data[at + 1] ? data[at + 1] : 256, cursor ? WORD(0) : Word(data, at + 6),
            cursor ? POINT { Word(data, at + 4), Word(data, at + 6) } : POINT {}, Dword(data, at + 8), Dword(data, at + 12) };
        // The offset is checked first, so the size comparison against the remaining bytes cannot
        // wrap.
        if (e.offset > data.size() || e.size > data.size() - e.offset)
            return Fail<HICON>(ERROR_INVALID_PARAMETER);
        entries.push_back(e);
    }
    // Every entry has passed the bounds check, so the chosen one can be taken as a subspan.
    const Entry& entry = entries[NearestImage(entries, requested, cursor)];
    return MakeIcon(DecodeIconImage(data.subspan(entry.offset, entry.size)), !cursor, entry.hotSpot, requested);
}

// A PNG becomes a top-down 32-bit DIB with straight alpha; anything else must be a BMP with a
// 14-byte file header starting with 'BM'.
std::optional<PackedDib> DibFromFile(Bytes data)
{
    if (IsPng(data)) {
        Surface image = DecodePng(data);
        return image ? std::optional(DibFromSurface(image.get())) : std::nullopt;
    }
    constexpr std::size_t kFileHeader = 14;
    if (data.size() < kFileHeader || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    auto dib = ParsePackedDib(data.subspan(kFileHeader));
    if (!dib)
        return std::nullopt;
    // The file header says where the rows start; the colour table may be followed by a gap.
    std::size_t rowsAt = Dword(data, 10), rows = dib->bytes.size() - dib->bitsOffset;
    if (rowsAt > data.size() || data.size() - rowsAt < rows)
        return std::nullopt;
    // These rows overwrite the ones ParsePackedDib copied from just after the table.
    std::memcpy(dib->bits(), data.data() + rowsAt, rows);
    return dib;
}

HANDLE ImageFromFile(LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    // A null name and an unreadable file both end as ERROR_FILE_NOT_FOUND.
    auto bytes = name ? ReadFile(name) : std::nullopt;
    if (!bytes)
        return Fail<HANDLE>(ERROR_FILE_NOT_FOUND);
    Bytes data(*bytes);
    if (type == IMAGE_BITMAP) {
        auto dib = DibFromFile(data);
        if (!dib)
            return Fail<HANDLE>(ERROR_INVALID_PARAMETER);
        ApplyColourFlags(*dib, flags);
        // The flag test becomes a bool, choosing a DIB section only when LR_CREATEDIBSECTION is
        // given.
        return BitmapFromDib(*dib, cx, cy, flags & LR_CREATEDIBSECTION);
    }
    SIZE requested = RequestedSize(type, cx, cy, flags);
    // A PNG file has no directory, so it is used as it is with a hot spot at (0, 0); it is an icon
    // only for IMAGE_ICON.
    if (IsPng(data))
        return MakeIcon(DecodePng(data), type == IMAGE_ICON, {}, requested);
    return IconFromIconFile(data, type, requested);
}

// ---- images drawn here

// Monochrome 13 x 13 bitmaps, 'X' black.
HBITMAP MonochromeBitmap(const std::vector<const char*>& rows)
{
    // The width is taken from the first row, and every row is read to that width.
    int width = static_cast<int>(std::strlen(rows.front())), height = static_cast<int>(rows.size());
    // Rows are padded to 2 bytes; a width of 13 gives 2 bytes.
    std::size_t stride = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    // Every bit starts at 1 (white); each 'X' clears its bit to black. For x = 9 that is byte 1
    // and mask 0x40.
    std::vector<BYTE> bits(stride * height, 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == 'X')
                bits[stride * y + x / 8] &= BYTE(~(0x80 >> (x % 8)));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

HBITMAP SystemBitmap(LPCWSTR name)
{
    // Names are compared as integer resource ids; only these two ids are drawn, and any other id
    // fails with ERROR_RESOURCE_NAME_NOT_FOUND.
    if (name == OBM_CHECK)
        return MonochromeBitmap({ "             ", "             ", "             ", "          X  ", "         XX  ",
            "   X    XXX  ", "   XX  XXX   ", "   XXXXXX    ", "    XXXX     ", "     XX      ", "             ",
            "             ", "             " });
    if (name == OBM_MNARROW)
        return MonochromeBitmap({ "             ", "             ", "             ", "    X        ", "    XX       ",
            "    XXX      ", "    XXXX     ", "    XXX      ", "    XX       ", "    X        ", "             ",
            "             ", "             " });
    return Fail<HBITMAP>(ERROR_RESOURCE_NAME_NOT_FOUND);
}

void SetColour(cairo_t* cr, COLORREF colour)
{
    // COLORREF channels are brought into the 0 to 1 range that cairo expects.
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
}

// A disc with a dark rim, the face of the error, question and information icons.
void Disc(cairo_t* cr, COLORREF fill, COLORREF rim)
{
    // The radius of 14.5 plus half the 1.5 line width reaches 31.25, so the rim stays inside 32
    // pixels.
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    SetColour(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The standard icons, 32 x 32, drawn with shapes only so that no font decides their look.
HICON SystemIcon(LPCWSTR name, SIZE requested)
{
    // The icon is always drawn at 32 x 32; MakeIcon scales it to the requested size afterwards.
    Surface surface = NewSurface(32, 32);
    if (!surface)
        return Fail<HICON>(ERROR_NOT_ENOUGH_MEMORY);
    cairo_t* cr = cairo_create(surface.get());
    // Round caps give the strokes of the cross and the marks rounded ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (name == IDI_HAND) {
        Disc(cr, RGB(224, 32, 32), RGB(128, 0, 0));
        SetColour(cr, RGB(255, 255, 255));
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 10, 10), cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 10), cairo_line_to(cr, 10, 22);
        cairo_stroke(cr);
    } else if (name == IDI_EXCLAMATION) {
        // A closed triangle, filled and then outlined.
        cairo_move_to(cr, 16, 1.5), cairo_line_to(cr, 30.5, 29), cairo_line_to(cr, 1.5, 29), cairo_close_path(cr);
        SetColour(cr, RGB(255, 224, 0));
        cairo_fill_preserve(cr);
        SetColour(cr, RGB(0, 0, 0));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 16, 10), cairo_line_to(cr, 16, 19);
        cairo_stroke(cr);
        // The dot below the exclamation bar.
        cairo_arc(cr, 16, 24.5, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == IDI_ASTERISK || name == IDI_QUESTION) {
        Disc(cr, RGB(255, 255, 255), RGB(0, 0, 160));
        SetColour(cr, RGB(0, 0, 192));
        cairo_set_line_width(cr, 4);
        if (name == IDI_ASTERISK) {
            // The dot of the information mark; its stem is left as an open path for the stroke
            // after this branch.
            cairo_arc(cr, 16, 8.5, 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_move_to(cr, 16, 14), cairo_line_to(cr, 16, 24);
        } else {
            // A hook from the left of the circle, sweeping over the top and down to the right,
            // which the line then joins to the stem's end.
            cairo_arc(cr, 16, 12, 5, M_PI, 2.3 * M_PI);
            cairo_line_to(cr, 16, 19);
            cairo_stroke(cr);
            cairo_arc(cr, 16, 24.5, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // Strokes the stem path that the information branch leaves open.
        cairo_stroke(cr);
    } else {
        // The application: a window with a blue title bar.
        cairo_rectangle(cr, 3.5, 5.5, 25, 21);
        SetColour(cr, RGB(255, 255, 255));
        cairo_fill_preserve(cr);
        SetColour(cr, RGB(0, 0, 0));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, 4, 6, 24, 5);
        SetColour(cr, RGB(0, 0, 128));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    // The drawn icon has its hot spot at (0, 0) and goes through the same path as decoded images.
    return MakeIcon(std::move(surface), true, {}, requested);
}

// ---- shared handles

using SharedKey = std::tuple<HINSTANCE, std::wstring, ULONG_PTR, UINT, int, int, UINT>;

std::mutex& SharedLock()
{
    // A function-local static is created once on first use, even when several threads call this at
    // the same time.
    static std::mutex lock;
    return lock;
}

std::map<SharedKey, HANDLE>& SharedHandles()
{
    // Maps each key to the handle that LR_SHARED loads hand back.
    static NeverDestroyed<std::map<SharedKey, HANDLE>> handles;
    return *handles;
}

SharedKey KeyOf(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    // An integer id is keyed by its value, with an empty string.
    if (IS_INTRESOURCE(name))
        return { instance, std::wstring(), reinterpret_cast<ULONG_PTR>(name), type, cx, cy, flags };
    std::wstring text = name;
    // String names are upper-cased, so "MyIcon" and "MYICON" share one entry. Sizes and flags are
    // part of the key, so different sizes give separate handles.
    std::transform(text.begin(), text.end(), text.begin(), ::towupper);
    return { instance, text, 0, type, cx, cy, flags };
}

// Whether a shared handle was destroyed by a caller after all; it is then loaded afresh.
bool StillAlive(HANDLE handle, UINT type)
{
    if (type == IMAGE_BITMAP)
        return GetObjectType(handle) == OBJ_BITMAP;
    ICONINFO info {};
    // An icon or cursor is alive while GetIconInfo succeeds; the bitmaps it fills in are deleted,
    // so the check leaves nothing behind.
    if (!GetIconInfo(static_cast<HICON>(handle), &info))
        return false;
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return true;
}

HANDLE LoadUnshared(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type == IMAGE_BITMAP) {
        // Integer ids in this range without an instance are drawn by SystemBitmap instead of being
        // looked up.
        if (IsSystemName(instance, name, 32734, 32767))
            return SystemBitmap(name);
        auto data = FindData(instance, name, RT_BITMAP);
        if (!data)
            return nullptr;
        auto dib = ParsePackedDib(*data);
        if (!dib)
            return Fail<HANDLE>(ERROR_RESOURCE_DATA_NOT_FOUND);
        ApplyColourFlags(*dib, flags);
        return BitmapFromDib(*dib, cx, cy, flags & LR_CREATEDIBSECTION);
    }
    SIZE requested = RequestedSize(type, cx, cy, flags);
    if (type == IMAGE_ICON && IsSystemName(instance, name, 32512, 32517))
        return SystemIcon(name, requested.cx ? requested : SIZE { 32, 32 });
    if (type == IMAGE_CURSOR && IsSystemName(instance, name, 32512, 32651))
        return LoadCursorW(nullptr, name);
    return IconFromResource(instance, name, type, requested);
}

} // namespace

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    auto data = FindData(instance, name, RT_MENU);
    // A missing resource returns null with the error FindData left.
    return data ? MenuFromTemplate(data->data(), data->size()) : nullptr;
}

HMENU LoadMenuIndirectW(const void* menuTemplate)
{
    // The caller vouches for a whole template; the bound only keeps a damaged one from running on.
    constexpr std::size_t kLongestTemplate = 1 << 20;
    if (!menuTemplate)
        return Fail<HMENU>(ERROR_INVALID_PARAMETER);
    // The template is read with a 1 MiB bound on its size.
    return MenuFromTemplate(menuTemplate, kLongestTemplate);
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    auto data = FindData(instance, name, RT_ACCELERATOR);
    if (!data)
        return nullptr;
    auto decoded = fln::res::DecodeAcceleratorTable(data->data(), data->size());
    // An empty table is refused in the same way as one that does not decode.
    if (!decoded || decoded->empty())
        return Fail<HACCEL>(ERROR_RESOURCE_DATA_NOT_FOUND);
    std::vector<ACCEL> table;
    for (const auto& entry : *decoded)
        table.push_back({ entry.flags, entry.key, entry.command });
    return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    // Not shared and not resized: every call makes a new bitmap at the resource's own size.
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // Shared at the system icon size, so repeated calls with the same name and instance return one
    // handle.
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    // Only the three image types are accepted; negative sizes and a null name are refused.
    if (type > IMAGE_CURSOR || cx < 0 || cy < 0 || !name)
        return Fail<HANDLE>(ERROR_INVALID_PARAMETER);
    // Images loaded from files are never cached, even when LR_SHARED is given.
    if (flags & LR_LOADFROMFILE)
        return ImageFromFile(name, type, cx, cy, flags);
    if (!(flags & LR_SHARED))
        return LoadUnshared(instance, name, type, cx, cy, flags);
    SharedKey key = KeyOf(instance, name, type, cx, cy, flags);
    // The lock is held while loading, so two threads asking for the same key end up with one
    // handle.
    std::lock_guard guard(SharedLock());
    auto found = SharedHandles().find(key);
    // A cached handle that a caller destroyed is loaded again, and its entry is replaced.
    if (found != SharedHandles().end() && StillAlive(found->second, type))
        return found->second;
    HANDLE loaded = LoadUnshared(instance, name, type, cx, cy, flags);
    // Failed loads are not cached, so a later call tries again.
    if (loaded)
        SharedHandles().insert_or_assign(key, loaded);
    return loaded;
}

HCURSOR fln::user::LoadResourceCursor(HINSTANCE instance, LPCWSTR name)
{
    // Shared and at the system cursor size, like LoadIconW.
    return static_cast<HCURSOR>(LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}
