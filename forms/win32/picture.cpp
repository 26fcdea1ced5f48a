/*
 * Turns RCDATA resources into bitmaps and draws them. PictureCache::Get looks each name up once,
 * and Load copies the resource bytes into a stream, decodes them with OleLoadPicture and keeps its
 * own copy of the bitmap and its size. DrawPicture scales that size to the DPI, asks
 * PicturePlacement where it goes inside the box, and copies the bitmap there unchanged or
 * stretched.
 */
#include "forms/win32/picture.h"

#include <ole2.h>
#include <olectl.h>

#include <cstring>

#include "forms/win32/display_scale.h"
#include "forms/win32/wide_text.h"

namespace forms::win32 {

namespace {

// A copy of the resource bytes in movable memory, read through a stream
// that frees it when released.
IStream* StreamOnCopy(const void* bytes, DWORD size) {
  // CreateStreamOnHGlobal needs global memory, which the locked resource bytes are not. The stream
  // (TRUE) frees the copy on its last Release; if the stream cannot be made, the copy is freed
  // here.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return nullptr;
  void* target = GlobalLock(memory);
  std::memcpy(target, bytes, size);
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return nullptr;
  }
  return stream;
}

}  // namespace

RECT PicturePlacement(int picture_width, int picture_height, int box_width, int box_height,
                      bool center, bool proportional) {
  int width = picture_width;
  int height = picture_height;
  // Only a picture larger than the box on some side shrinks, and a smaller one keeps its size. A
  // side of zero or less skips scaling, and with it any division by that side.
  if (proportional && picture_width > 0 && picture_height > 0 &&
      (picture_width > box_width || picture_height > box_height)) {
    // The side that overflows most decides the scale.
    if (static_cast<long long>(box_width) * picture_height <=
        static_cast<long long>(box_height) * picture_width) {
      // Products are widened to long long so that large sizes cannot overflow int. For example,
      // 400x200 in a 100x100 box gives 100*200=20000 <= 100*400=40000, so the width is 100 and the
      // height 200*100/400=50; centred, the result is {0,25,100,75}.
      width = box_width;
      height = static_cast<int>(static_cast<long long>(picture_height) * box_width / picture_width);
    } else {
      height = box_height;
      width = static_cast<int>(static_cast<long long>(picture_width) * box_height / picture_height);
    }
  }
  // A centred picture larger than the box gets a negative offset, so its overflow is split between
  // both sides.
  const int left = center ? (box_width - width) / 2 : 0;
  const int top = center ? (box_height - height) / 2 : 0;
  return RECT{left, top, left + width, top + height};
}

PictureCache::~PictureCache() {
  for (const auto& [name, picture] : pictures_) {
    if (picture.bitmap != nullptr) DeleteObject(picture.bitmap);
  }
}

// Failed loads are stored too, as empty pictures, so a missing resource is looked up only once.
// std::map keeps each returned reference valid as later names are added.
const Picture& PictureCache::Get(const std::string& resource) {
  if (const auto found = pictures_.find(resource); found != pictures_.end()) return found->second;
  return pictures_.emplace(resource, Load(resource)).first->second;
}

Picture PictureCache::Load(const std::string& resource) const {
  Picture picture;
  if (resource.empty()) return picture;
  const std::wstring name = Cp1252ToWide(resource);
  HRSRC found = FindResourceW(instance_, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return picture;
  HGLOBAL loaded = LoadResource(instance_, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(instance_, found);
  if (bytes == nullptr || size == 0) return picture;

  IStream* stream = StreamOnCopy(bytes, size);
  if (stream == nullptr) return picture;
  IPicture* decoded = nullptr;
  const HRESULT result = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                        reinterpret_cast<void**>(&decoded));
  stream->Release();
  if (FAILED(result) || decoded == nullptr) return picture;
  OLE_HANDLE handle = 0;
  if (SUCCEEDED(decoded->get_Handle(&handle))) {
    // Our own copy, so the picture object can go.
    auto* source = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle));
    picture.bitmap = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, 0));
  }
  decoded->Release();
  BITMAP info{};
  if (picture.bitmap != nullptr && GetObjectW(picture.bitmap, sizeof info, &info) != 0) {
    picture.width = info.bmWidth;
    picture.height = info.bmHeight;
  }
  return picture;
}

void DrawPicture(HDC target, const RECT& box, const Picture& picture, bool center,
                 bool proportional, UINT dpi) {
  if (picture.bitmap == nullptr) return;
  const int box_width = box.right - box.left;
  const int box_height = box.bottom - box.top;
  // The box is in pixels already, so the picture's natural size is scaled to the DPI before it is
  // placed.
  const RECT place = PicturePlacement(Scale(picture.width, dpi), Scale(picture.height, dpi),
                                      box_width, box_height, center, proportional);
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ previous = SelectObject(source, picture.bitmap);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // The placed size is compared with the bitmap's unscaled size: only then can the bitmap be
  // copied pixel for pixel.
  if (width == picture.width && height == picture.height) {
    // Natural size: the control's own DC crops whatever lies beyond the box.
    BitBlt(target, box.left + place.left, box.top + place.top, width, height, source, 0, 0,
           SRCCOPY);
  } else {
    // HALFTONE averages source pixels for a smoother result, and the system requires the brush
    // origin to be set after this mode is chosen.
    SetStretchBltMode(target, HALFTONE);
    SetBrushOrgEx(target, 0, 0, nullptr);
    StretchBlt(target, box.left + place.left, box.top + place.top, width, height, source, 0, 0,
               picture.width, picture.height, SRCCOPY);
  }
  // The original object goes back into the memory DC before the DC is deleted, so the cached
  // bitmap is not left selected in it.
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace forms::win32
