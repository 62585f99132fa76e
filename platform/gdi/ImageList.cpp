/*
 * Keeps each image list as a heap object whose address is its handle, recorded in a process-wide
 * set so that every function taking a list can turn away a handle it never made. A list holds two
 * strips of equal size, one for colour and one for the monochrome masks, and grows them through
 * reserve, which doubles the capacity and copies the filled cells over. Adding, replacing and
 * removing images move cells by blitting within those strips. Drawing combines a cell's mask and
 * image on the target device context. Only the registry set is guarded by a mutex; a list's own
 * fields are read and written without a lock.
 */
#include "platform/gdi/ImageList.h"
#include "platform/base/NeverDestroyed.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/MemoryDC.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

// The list keeps its images side by side in one colour bitmap, and their masks in one monochrome
// bitmap of the same size (black where the image shows).
struct IMAGELIST {
    // Cell size in pixels; image i sits at x = i * cx in both strips.
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // Cells in use and cells the strips have room for; reserve keeps count <= capacity.
    int count = 0;
    int capacity = 0;
    // Colour filled behind masked images when a draw asks for CLR_DEFAULT; CLR_NONE makes such
    // draws transparent.
    COLORREF background = CLR_NONE;
    HBITMAP images = nullptr;
    HBITMAP masks = nullptr;

    // Both strips belong to the list and are deleted with it.
    ~IMAGELIST()
    {
        DeleteObject(images);
        DeleteObject(masks);
    }
    // Only lists made with ILC_MASK use the mask strip when drawing, though the mask strip is kept
    // for every list.
    bool hasMask() const { return flags & ILC_MASK; }
};

namespace {

// Guards g_lists only; the mutex is released before the caller touches the list it found.
std::mutex g_listsMutex;
NeverDestroyed<std::unordered_set<HIMAGELIST>> g_lists;

// A null handle fails before the set is searched.
bool isList(HIMAGELIST list)
{
    std::lock_guard lock(g_listsMutex);
    return list && g_lists->count(list);
}

// Precondition: `list` is valid. Grows to max(needed, twice the capacity), e.g. capacity 4 and
// needed 5 give 8 cells, so adding one image at a time copies the strips only now and then.
bool reserve(HIMAGELIST list, int needed)
{
    if (needed <= list->capacity)
        return true;
    int capacity = std::max(needed, list->capacity * 2);
    HBITMAP images = CreateBitmap(capacity * list->cx, list->cy, 1, 32, nullptr);
    HBITMAP masks = CreateBitmap(capacity * list->cx, list->cy, 1, 1, nullptr);
    // On failure both new strips are released and the list keeps its old strips and capacity.
    if (!images || !masks) {
        DeleteObject(images);
        DeleteObject(masks);
        return false;
    }
    // Only the first `count` cells are copied; the first reserve from ImageList_Create has no
    // strips yet and copies nothing.
    if (list->images) {
        fln::gdi::MemoryDC from(nullptr, list->images), to(nullptr, images);
        BitBlt(to, 0, 0, list->count * list->cx, list->cy, from, 0, 0, SRCCOPY);
        fln::gdi::MemoryDC fromMask(nullptr, list->masks), toMask(nullptr, masks);
        BitBlt(toMask, 0, 0, list->count * list->cx, list->cy, fromMask, 0, 0, SRCCOPY);
        DeleteObject(list->images);
        DeleteObject(list->masks);
    }
    list->images = images;
    list->masks = masks;
    list->capacity = capacity;
    return true;
}

} // namespace

// The last argument is ignored. An initial size of 0 still reserves one cell so the strips exist.
// The list joins the registry only after its strips are made; until release, the unique_ptr frees
// it on any early return.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int)
{
    if (cx <= 0 || cy <= 0 || initial < 0)
        return nullptr;
    auto list = std::make_unique<IMAGELIST>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    if (!reserve(list.get(), std::max(initial, 1)))
        return nullptr;
    std::lock_guard lock(g_listsMutex);
    g_lists->insert(list.get());
    return list.release();
}

// The handle leaves the set before it is deleted, so a second destroy of the same handle returns
// FALSE instead of deleting again.
BOOL ImageList_Destroy(HIMAGELIST list)
{
    {
        std::lock_guard lock(g_listsMutex);
        if (!list || !g_lists->erase(list))
            return FALSE;
    }
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) { return isList(list) ? list->count : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (!isList(list) || !cx || !cy)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    BITMAP bm {};
    if (!isList(list) || !GetObjectW(image, sizeof bm, &bm))
        return -1;
    // The number of images is the width divided by cx, rounded down: a 50-pixel-wide bitmap with
    // cx 16 adds 3 cells and its last 2 columns are dropped. Only the top cy rows are copied; the
    // height is not checked.
    int added = bm.bmWidth / list->cx;
    if (added <= 0 || !reserve(list, list->count + added))
        return -1;
    int first = list->count;
    {
        fln::gdi::MemoryDC from(nullptr, image), to(nullptr, list->images);
        BitBlt(to, first * list->cx, 0, added * list->cx, list->cy, from, 0, 0, SRCCOPY);
    }
    {
        fln::gdi::MemoryDC toMask(nullptr, list->masks);
        // Without a mask the new cells' masks are made black, so every pixel of those images
        // shows.
        if (mask) {
            fln::gdi::MemoryDC fromMask(nullptr, mask);
            BitBlt(toMask, first * list->cx, 0, added * list->cx, list->cy, fromMask, 0, 0, SRCCOPY);
        } else {
            PatBlt(toMask, first * list->cx, 0, added * list->cx, list->cy, BLACKNESS);
        }
    }
    list->count += added;
    return first;
}

// The mask and the copy are temporaries: ImageList_Add copies them into the strips and they are
// deleted afterwards. Returns the first new index, or -1.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
    BITMAP bm {};
    if (!isList(list) || !GetObjectW(image, sizeof bm, &bm))
        return -1;
    // Mask: white where the image has the mask colour. Image: those pixels made black.
    HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    HBITMAP copy = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, nullptr);
    {
        fln::gdi::MemoryDC source(nullptr, image), maskDC(nullptr, mask), copyDC(nullptr, copy);
        // In a colour-to-monochrome blit, pixels equal to the source's background colour become
        // white and all others black, which yields the mask.
        SetBkColor(source, maskColor);
        BitBlt(maskDC, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
        BitBlt(copyDC, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
        // These colours make the monochrome mask read as white and black in the colour copy, so
        // the raster operation below sees whole channels set or clear.
        SetTextColor(copyDC, RGB(0, 0, 0));
        SetBkColor(copyDC, RGB(255, 255, 255));
        BitBlt(copyDC, 0, 0, bm.bmWidth, bm.bmHeight, maskDC, 0, 0, 0x00220326); // D & ~S
    }
    int first = ImageList_Add(list, copy, mask);
    DeleteObject(mask);
    DeleteObject(copy);
    return first;
}

// An index of -1 appends a cell; any other index in range overwrites that cell. The cell is
// cleared to black before the icon's image is drawn into it, and its mask is drawn into the mask
// strip separately.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    if (!isList(list) || index < -1 || index >= list->count)
        return -1;
    if (index == -1) {
        if (!reserve(list, list->count + 1))
            return -1;
        index = list->count++;
    }
    {
        fln::gdi::MemoryDC images(nullptr, list->images);
        RECT cell { index * list->cx, 0, (index + 1) * list->cx, list->cy };
        FillRect(images, &cell, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DrawIconEx(images, cell.left, 0, icon, list->cx, list->cy, 0, nullptr, DI_IMAGE);
        fln::gdi::MemoryDC masks(nullptr, list->masks);
        DrawIconEx(masks, cell.left, 0, icon, list->cx, list->cy, 0, nullptr, DI_MASK);
    }
    return index;
}

// Index -1 empties the list without shrinking the strips. Otherwise the later cells shift left by
// one: with count 5, removing 1 gives after = 3, so cells 2..4 move to 1..3. Capacity is
// unchanged, and the last old cell stays in the strip outside `count`.
BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    if (!isList(list) || index < -1 || index >= list->count)
        return FALSE;
    if (index == -1) {
        list->count = 0;
        return TRUE;
    }
    int after = list->count - index - 1;
    if (after > 0) {
        fln::gdi::MemoryDC images(nullptr, list->images), masks(nullptr, list->masks);
        BitBlt(images, index * list->cx, 0, after * list->cx, list->cy, images, (index + 1) * list->cx, 0, SRCCOPY);
        BitBlt(masks, index * list->cx, 0, after * list->cx, list->cy, masks, (index + 1) * list->cx, 0, SRCCOPY);
    }
    --list->count;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    if (!isList(list))
        return CLR_NONE;
    // Returns the previous background colour.
    return std::exchange(list->background, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return isList(list) ? list->background : CLR_NONE; }

// A cx or cy of 0 means the list's cell size. The foreground colour argument is ignored. ILD_MASK
// draws only the mask and returns at once.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int cx, int cy, COLORREF background, COLORREF, UINT style)
{
    if (!isList(list) || index < 0 || index >= list->count)
        return FALSE;
    if (cx == 0)
        cx = list->cx;
    if (cy == 0)
        cy = list->cy;
    int sx = index * list->cx;
    fln::gdi::MemoryDC images(nullptr, list->images), masks(nullptr, list->masks);
    if (style & ILD_MASK) {
        BitBlt(dc, x, y, cx, cy, masks, sx, 0, SRCCOPY);
        return TRUE;
    }
    // CLR_DEFAULT falls back to the list's own background.
    COLORREF fill = background == CLR_DEFAULT ? list->background : background;
    // A transparent draw needs a mask; without ILC_MASK the style flag has no effect.
    bool transparent = list->hasMask() && ((style & ILD_TRANSPARENT) || fill == CLR_NONE);
    // Black text and white background make the monochrome mask blit as black and white on the
    // target; both colours are restored before returning.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    if (transparent) {
        // AND with the mask keeps the target where the mask is white and blackens where the image
        // shows; OR then adds the image, whose masked-out pixels are black.
        BitBlt(dc, x, y, cx, cy, masks, sx, 0, SRCAND);
        BitBlt(dc, x, y, cx, cy, images, sx, 0, SRCPAINT);
    } else if (list->hasMask() && fill != CLR_NONE) {
        RECT cell { x, y, x + cx, y + cy };
        FillSolidRect(dc, &cell, fill);
        BitBlt(dc, x, y, cx, cy, masks, sx, 0, SRCAND);
        BitBlt(dc, x, y, cx, cy, images, sx, 0, SRCPAINT);
    } else {
        BitBlt(dc, x, y, cx, cy, images, sx, 0, SRCCOPY);
    }
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    return TRUE;
}

// Uses the cell size and the list's own background.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

// The flags argument is ignored. The cell's image and mask are copied into fresh bitmaps, and the
// temporaries are deleted once CreateIconIndirect has returned.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    if (!isList(list) || index < 0 || index >= list->count)
        return nullptr;
    HBITMAP color = CreateBitmap(list->cx, list->cy, 1, 32, nullptr);
    HBITMAP mask = CreateBitmap(list->cx, list->cy, 1, 1, nullptr);
    {
        fln::gdi::MemoryDC images(nullptr, list->images), masks(nullptr, list->masks), colorDC(nullptr, color), maskDC(nullptr, mask);
        BitBlt(colorDC, 0, 0, list->cx, list->cy, images, index * list->cx, 0, SRCCOPY);
        BitBlt(maskDC, 0, 0, list->cx, list->cy, masks, index * list->cx, 0, SRCCOPY);
    }
    // TRUE asks for an icon rather than a cursor.
    ICONINFO info { TRUE, 0, 0, mask, color };
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}
