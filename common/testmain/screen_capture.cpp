// Reads the pixels of the display itself. The toolkit's screen device
// context keeps what it read the first time it was used as a blit source,
// so a second screenshot in the same process would show the first one's
// screen again; the X server's own copy is always the current one.
// (The X headers come last: their macros clash with the test framework's
// names.)
#include "../tests/gui_test_util.h"

#include <wx/image.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gui_test {

namespace {
// The bits of `mask` as a shift and a width, for one colour channel.
int channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while ((mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  const unsigned long value = (pixel >> shift) & mask;
  return int(value * 255 / mask);
}
}  // namespace

bool save_screen_rect(const wxRect& r, const wxString& file) {
  if (r.width <= 0 || r.height <= 0) return false;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  XSync(d, False);
  const Window root = DefaultRootWindow(d);
  XWindowAttributes root_at;
  XGetWindowAttributes(d, root, &root_at);
  // Only the part that lies on the screen can be read.
  const wxRect on_screen = r.Intersect(wxRect(0, 0, root_at.width, root_at.height));
  bool saved = false;
  if (on_screen.width > 0 && on_screen.height > 0) {
    XImage* img = XGetImage(d, root, on_screen.x, on_screen.y, unsigned(on_screen.width),
                            unsigned(on_screen.height), AllPlanes, ZPixmap);
    if (img != nullptr) {
      wxImage out(on_screen.width, on_screen.height);
      for (int y = 0; y < on_screen.height; ++y)
        for (int x = 0; x < on_screen.width; ++x) {
          const unsigned long p = XGetPixel(img, x, y);
          out.SetRGB(x, y, static_cast<unsigned char>(channel(p, img->red_mask)),
                     static_cast<unsigned char>(channel(p, img->green_mask)),
                     static_cast<unsigned char>(channel(p, img->blue_mask)));
        }
      XDestroyImage(img);
      saved = out.SaveFile(file, wxBITMAP_TYPE_PNG);
    }
  }
  XCloseDisplay(d);
  return saved;
}

wxColour screen_pixel(const wxPoint& at) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return wxColour();
  XSync(d, False);
  const Window root = DefaultRootWindow(d);
  XWindowAttributes root_at;
  XGetWindowAttributes(d, root, &root_at);
  wxColour c;
  if (at.x >= 0 && at.y >= 0 && at.x < root_at.width && at.y < root_at.height) {
    XImage* img = XGetImage(d, root, at.x, at.y, 1, 1, AllPlanes, ZPixmap);
    if (img != nullptr) {
      const unsigned long p = XGetPixel(img, 0, 0);
      c.Set(static_cast<unsigned char>(channel(p, img->red_mask)),
            static_cast<unsigned char>(channel(p, img->green_mask)),
            static_cast<unsigned char>(channel(p, img->blue_mask)));
      XDestroyImage(img);
    }
  }
  XCloseDisplay(d);
  return c;
}

}  // namespace gui_test
